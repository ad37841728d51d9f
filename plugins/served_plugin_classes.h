// The native plugin classes whose channels the host serves itself. A Linux plugin library of
// one of these classes needs a GTK window this host does not have, and would only compete
// with the host for the same channels: whoever loads an application's native plugins skips
// these.
//
// Thread safety: constant data.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace ferrowind::plugins {

inline constexpr std::array<std::string_view, 5> kHostServedPluginClasses = {
    "WindowManagerPlugin",         // window_manager
    "ScreenRetrieverLinuxPlugin",  // screen_retriever
    "FileSelectorPlugin",          // file_selector_linux
    "UrlLauncherPlugin",           // url_launcher_linux
    "DesktopDropPlugin",           // desktop_drop (src/window/file_drop.h)
};

inline bool HostServesPluginClass(std::string_view className) {
  return std::find(kHostServedPluginClasses.begin(), kHostServedPluginClasses.end(), className) !=
         kHostServedPluginClasses.end();
}

}  // namespace ferrowind::plugins
