/*
 * Builds the configuration path from environment values by string work alone; the file system is
 * never consulted, so the directory returned may not exist.
 */
#include "internal/configdir/config_dir.h"

#include <cstdlib>

namespace ferrowind::internal {

namespace {

std::string_view environmentValue(const char* name) {
  // getenv gives null for an unset variable, and a string_view must not be built from null. The
  // view borrows the environment's storage, so the rules copy what they return.
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

Expected<std::string> userConfigDirDarwin(std::string_view home) {
  if (home.empty()) return Fail("$HOME is not defined");
  return std::string(home) + "/Library/Application Support";
}

Expected<std::string> userConfigDirXdg(std::string_view xdgConfigHome, std::string_view home) {
  if (xdgConfigHome.starts_with('/')) return std::string(xdgConfigHome);
  if (home.empty()) return Fail("neither $XDG_CONFIG_HOME nor $HOME are defined");
  return std::string(home) + "/.config";
}

Expected<std::string> UserConfigDir() {
#if defined(__APPLE__)
  return userConfigDirDarwin(environmentValue("HOME"));
#else
  return userConfigDirXdg(environmentValue("XDG_CONFIG_HOME"), environmentValue("HOME"));
#endif
}

}  // namespace ferrowind::internal
