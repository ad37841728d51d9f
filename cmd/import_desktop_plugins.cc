/*
 * Appends one option per desktop plugin, all pointing at records that are built on the first call
 * and shared by later ones.
 */
#include "cmd/icon_provider.h"
#include "cmd/options.h"
#include "plugins/file_selector/plugin.h"
#include "plugins/screen_retriever/plugin.h"
#include "plugins/url_launcher_linux/plugin.h"
#include "plugins/window_manager/plugin.h"

namespace ferrowind::cmd {

void importDesktopPlugins(std::vector<Option>& options) {
  // Static because each option is given only the record's address and is used after this function
  // returns; a second call would append the same four again.
  static window_manager::WindowManagerPlugin windowManager(decodePNG);
  static screen_retriever::ScreenRetrieverPlugin screenRetriever;
  static file_selector::FileSelectorApiPlugin fileSelector;
  static url_launcher_linux::UrlLauncherApiPlugin urlLauncher;
  for (Plugin* plugin : std::initializer_list<Plugin*>{&windowManager, &screenRetriever,
                                                       &fileSelector, &urlLauncher}) {
    options.push_back(AddPlugin(plugin));
  }
}

}  // namespace ferrowind::cmd
