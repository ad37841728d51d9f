// The application's own choices: the option list the entry point starts from (initial window
// size 1366 by 768 and the four application plugins, in a fixed order), and the start-up
// hooks that each add one plugin.
//
// The list is built by an explicit call from main, not by static initialisers, so its order
// never depends on the order in which the linker lays out files.
//
// Thread safety: main thread, during start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "src/startup/option.h"

namespace ferrowind::cmd {

// Initial dimensions, then the file picker, image picker, preferences and URL launcher
// plugins. A plugin record lives until the process ends.
std::vector<Option> options();

// The build-time VM argument setting split at every ";"; empty pieces stay (";;" gives
// three empty texts, an empty setting one).
std::vector<std::string> splitVMArguments(std::string_view setting);

// The start-up hooks of the imported plugins; each appends one AddPlugin option.
void importImagePickerPlugin(std::vector<Option>& options);
void importSharedPreferencesPlugin(std::vector<Option>& options);
void importUrlLauncherPlugin(std::vector<Option>& options);
// The plugins of today's applications that the host serves itself (window control, screens,
// the generated file chooser and URL launcher APIs), after the four above.
void importDesktopPlugins(std::vector<Option>& options);

}  // namespace ferrowind::cmd
