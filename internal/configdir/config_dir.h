// The user's configuration directory: where a desktop application keeps the user's settings.
//
// Each platform has its own rule. Both rules are plain functions of the environment values
// they read, so that both are compiled and checked on every platform; UserConfigDir applies
// the rule of the platform the host is built for to the process's environment.
//
// Thread safety: the rule functions are pure. UserConfigDir reads the environment and may
// be called from any thread, as long as no thread changes the environment meanwhile.
#pragma once

#include <string>
#include <string_view>

#include "internal/errors/failure.h"

namespace ferrowind::internal {

// macOS: `home` + "/Library/Application Support"; an empty `home` fails with
// "$HOME is not defined".
Expected<std::string> userConfigDirDarwin(std::string_view home);

// Linux and other XDG desktops: `xdgConfigHome` when it is an absolute path (the base-directory
// rule says a relative one is to be ignored), else `home` + "/.config"; when neither is usable
// fails with "neither $XDG_CONFIG_HOME nor $HOME are defined".
Expected<std::string> userConfigDirXdg(std::string_view xdgConfigHome, std::string_view home);

// The rule of the build's platform applied to HOME (and XDG_CONFIG_HOME) of this process; an
// unset variable counts as empty.
Expected<std::string> UserConfigDir();

}  // namespace ferrowind::internal
