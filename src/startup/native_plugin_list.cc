#include "src/startup/native_plugin_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace ferrowind {
namespace {

constexpr std::string_view kRegisterSuffix = "_register_with_registrar";

// The classes whose channels the host answers with its own built-in plugins; loading their
// native part as well would put two handlers on one channel.
constexpr std::string_view kServedByHost[] = {
    "WindowManagerPlugin", "ScreenRetrieverLinuxPlugin", "FileSelectorPlugin",
    "UrlLauncherPlugin",   "DesktopDropPlugin",
};

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool hasParentPart(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string snakeCase(std::string_view camel) {
  std::string out;
  for (size_t i = 0; i < camel.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(camel[i]);
    if (std::isupper(c) && i > 0) out.push_back('_');
    out.push_back(static_cast<char>(std::tolower(c)));
  }
  return out;
}

nativePluginList parsePluginsList(std::string_view text, const std::string& execDir) {
  nativePluginList list;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream fields(line);
    std::string library, pluginClass, extra;
    if (!(fields >> library) || library.front() == '#') continue;
    const std::string where = "plugins.list line " + std::to_string(number) + ": ";
    if (!(fields >> pluginClass) || (fields >> extra)) {
      list.skipped.push_back(where + "expected a library file and a plugin class name");
      continue;
    }
    if (library.front() == '/') {
      list.skipped.push_back(where + "the library path " + library +
                             " is absolute; it must lie inside the bundle");
      continue;
    }
    if (hasParentPart(library)) {
      list.skipped.push_back(where + "the library path " + library +
                             " has a \"..\" part; it must lie inside the bundle");
      continue;
    }
    list.entries.push_back({execDir + "/" + library, std::move(pluginClass)});
  }
  return list;
}

internal::Expected<nativePluginList> findNativePlugins(const std::string& execDir) {
  namespace fs = std::filesystem;
  const std::string listPath = execDir + "/plugins.list";
  std::error_code ec;
  if (fs::exists(listPath, ec)) {
    std::ifstream in(listPath);
    if (!in) return internal::Fail("cannot read " + listPath);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parsePluginsList(text, execDir);
  }

  std::vector<nativePluginEntry> entries;
  const fs::path lib = fs::path(execDir) / "lib";
  if (!fs::is_directory(lib, ec)) return nativePluginList{};
  for (const auto& file : fs::directory_iterator(lib, ec)) {
    const std::string name = file.path().filename().string();
    if (endsWith(name, "_plugin.so") && !file.is_directory(ec)) {
      entries.push_back({file.path().string(), ""});
    }
  }
  if (ec) return internal::Fail("cannot list " + lib.string() + ": " + ec.message());
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.library < b.library; });
  return nativePluginList{std::move(entries), {}};
}

internal::Expected<std::string> registrationFunction(const std::vector<std::string>& exported,
                                                     const std::string& pluginClass) {
  if (!pluginClass.empty()) {
    const std::string named = snakeCase(pluginClass) + std::string(kRegisterSuffix);
    if (std::find(exported.begin(), exported.end(), named) != exported.end()) return named;
  }
  std::vector<std::string> candidates;
  std::copy_if(exported.begin(), exported.end(), std::back_inserter(candidates),
               [](const std::string& name) { return endsWith(name, kRegisterSuffix); });
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty()) return internal::Fail("no *_register_with_registrar function");
  std::string names;
  for (const auto& c : candidates) names += (names.empty() ? "" : ", ") + c;
  return internal::Fail("several registration functions (" + names + ")");
}

std::optional<std::string> servedByHost(const std::string& pluginClass,
                                        const std::string& function) {
  for (std::string_view served : kServedByHost) {
    if (pluginClass == served ||
        (pluginClass.empty() && function == snakeCase(served) + std::string(kRegisterSuffix))) {
      return std::string(served);
    }
  }
  return std::nullopt;
}

}  // namespace ferrowind
