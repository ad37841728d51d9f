#include "internal/execpath/path.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ferrowind::internal {
namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Filled once before main by captureStartup; read-only afterwards.
std::string startupPathValue;
std::string startupCwdValue;
int startupCwdErrno = 0;

void captureStartup(int argc, char** argv, char**) {
  // AT_EXECFN is the path given to execve, which is what "started through" means; argv[0]
  // is only a fallback, since a shell may put a bare name there.
  if (const auto* fn = reinterpret_cast<const char*>(getauxval(AT_EXECFN)); fn != nullptr) {
    startupPathValue = fn;
  } else if (argc > 0 && argv != nullptr && argv[0] != nullptr) {
    startupPathValue = argv[0];
  }
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) != nullptr) {
    startupCwdValue = buf;
  } else {
    startupCwdErrno = errno;
  }
}

// glibc calls .init_array entries with argc, argv and envp before main runs, so the values
// are those of the moment the process started.
[[gnu::used, gnu::section(".init_array")]] void (*captureStartupEntry)(int, char**,
                                                                       char**) = &captureStartup;

std::mutex execPathMutex;
std::string execPath;  // guarded by execPathMutex; empty until ExecPath succeeds

}  // namespace

Expected<std::string> AbsoluteStartupPath(const std::string& startupPath,
                                          const Expected<std::string>& startupCwd) {
  if (startupPath.empty()) return Fail("cannot find executable path");
  if (startupPath.front() == '/') return startupPath;
  if (!startupCwd) return Fail(startupCwd.error());
  std::string rel = startupPath;
  if (rel.size() > 2 && rel.starts_with("./")) rel.erase(0, 2);
  return *startupCwd + "/" + rel;
}

Expected<std::string> StartupPath() {
  Expected<std::string> cwd = startupCwdErrno == 0 ? Expected<std::string>(startupCwdValue)
                                                   : Fail("getwd: " + errnoText(startupCwdErrno));
  return AbsoluteStartupPath(startupPathValue, cwd);
}

Expected<std::string> EvalSymlinks(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return Fail("lstat " + path + ": " + errnoText(errno));
  std::string out(resolved);
  std::free(resolved);
  return out;
}

Expected<std::string> ExecPath() {
  std::lock_guard lock(execPathMutex);
  if (!execPath.empty()) return execPath;
  auto start = StartupPath();
  if (!start) return start;
  auto resolved = EvalSymlinks(*start);
  if (!resolved) return resolved;
  execPath = *resolved;
  return execPath;
}

std::string DirOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace ferrowind::internal
