// NativePlugins: the bundle's native Linux plugins, shared libraries built against the Linux
// plugin API, loaded after the host's built-in plugins. When the bundle lists any, the API
// library beside the executable (libflutter_linux_gtk.so) is loaded first, by its path, so
// that the plugins' dependency on that soname resolves to it and never to another copy in
// the bundle; it starts GTK and lends the plugins the host's messenger, textures and
// window. Then each plugin's registration function is called with a registrar of its own.
// A plugin the host serves itself is skipped, and a library that cannot be loaded or has no
// registration function, a registration that throws, a plugins.list line that cannot be
// used and a plugin's handler put over one of the host's channels are reported; each with
// one line, and the host goes on. With FERROWIND_DEBUG_PLUGINS=1 a line names each plugin
// before its registration function runs, so that a crash inside it can be traced.
//
// A bundle without native plugins loads nothing: neither the API library nor GTK.
//
// Thread safety: main thread only, inside the run sequence. Libraries are never unloaded:
// handlers and GLib sources of theirs may run until the process ends.
#pragma once

#include <functional>
#include <string>

#include "plugin/binary_messenger.h"

struct GLFWwindow;

namespace ferrowind {

class TextureRegistry;

namespace linux_plugin_api {
class PluginHost;
}  // namespace linux_plugin_api

struct nativePluginServices {
  plugin::BinaryMessenger& messenger;  // the host's; lives until the process ends
  // Whether the host has a handler on a channel now (one a plugin would replace).
  std::function<bool(const std::string& channel)> hostServes;
  TextureRegistry& textures;           // likewise
  GLFWwindow* window;                  // the main window
  std::string execDir;                 // where the bundle is
  std::string assetsPath, icuDataPath, aotLibraryPath;
};

class NativePlugins {
 public:
  // Loads the bundle's native plugins (possibly none).
  explicit NativePlugins(const nativePluginServices& services);
  // Drops every handler and texture of the plugins; the engine must still run.
  ~NativePlugins();
  NativePlugins(const NativePlugins&) = delete;
  NativePlugins& operator=(const NativePlugins&) = delete;

 private:
  linux_plugin_api::PluginHost* host = nullptr;  // the library's; null without plugins
};

}  // namespace ferrowind
