#include "internal/process/look_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace ferrowind::internal::process {
namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace

Expected<std::string> LookPath(const std::string& name, const std::string& searchPath) {
  if (name.find('/') != std::string::npos) {
    if (isExecutableFile(name)) return name;
    return Fail("command \"" + name + "\" is not an executable file");
  }
  if (!name.empty()) {
    size_t begin = 0;
    while (begin <= searchPath.size()) {
      size_t end = searchPath.find(':', begin);
      if (end == std::string::npos) end = searchPath.size();
      std::string dir = searchPath.substr(begin, end - begin);
      begin = end + 1;
      // An empty or relative entry names the working directory (or one below it), which
      // anybody may have filled: a program there must never run in place of the system's.
      if (!dir.starts_with('/')) continue;
      std::string candidate = dir + "/" + name;
      if (isExecutableFile(candidate)) return candidate;
    }
  }
  return Fail("command \"" + name + "\" not found on PATH");
}

Expected<std::string> LookPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return Fail("command \"" + name + "\" not found on PATH");
  return LookPath(name, path);
}

}  // namespace ferrowind::internal::process
