/*
 * Puts together the option list that start-up begins from, and cuts the VM argument text into
 * pieces.
 */
#include "cmd/options.h"

#include "plugins/file_picker/plugin.h"

namespace ferrowind::cmd {

std::vector<std::string> splitVMArguments(std::string_view setting) {
  std::vector<std::string> pieces;
  while (true) {
    auto semicolon = setting.find(';');
    // With no semicolon left, npos makes substr take the whole rest, so "a;b;" yields "a", "b" and
    // a last empty piece.
    pieces.emplace_back(setting.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return pieces;
    setting.remove_prefix(semicolon + 1);
  }
}

std::vector<Option> options() {
  static file_picker::FilePickerPlugin filePicker;
  std::vector<Option> list{
      WindowInitialDimensions(1366, 768),
      AddPlugin(&filePicker),
  };
  importImagePickerPlugin(list);
  importSharedPreferencesPlugin(list);
  importUrlLauncherPlugin(list);
  importDesktopPlugins(list);
  return list;
}

}  // namespace ferrowind::cmd
