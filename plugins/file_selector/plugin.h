// FileSelectorApiPlugin: the generated API of the current file_selector package on Linux,
// the channel "dev.flutter.pigeon.file_selector_linux.FileSelectorApi.showFileChooser":
// open one or many files, choose a directory or a place to save, answered with the chosen
// absolute paths, [] when the user cancelled.
//
// The chooser is the desktop portal's FileChooser when a portal runs (and, for a directory,
// is new enough to choose one), parented to the main window; otherwise zenity attached to
// the main window, run on a worker so that the main thread never waits for the user. A portal request that cannot be made falls back to zenity.
//
// Errors, as the package words them: "Bad Arguments" ("Unable to create dialog from
// arguments") for a request that cannot be read; "Dialog Error" when neither chooser can be
// shown (the text says why).
//
// Thread safety: InitPlugin and InitPluginGLFW run once on the main thread during start-up;
// requests and the portal's answers run on the main thread, zenity on a worker.
#pragma once

#include <string>

#include "src/startup/plugin_interfaces.h"

namespace ferrowind::file_selector {

class FileSelectorApiPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*file_selector_linux.FileSelectorApiPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;

 private:
  plugin::BinaryMessenger* messenger = nullptr;
};

}  // namespace ferrowind::file_selector
