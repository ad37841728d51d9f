// The bridge between the host and the Linux plugin API library (libflutter_linux_gtk.so):
// what the host lends the library (its messenger, its external textures, its main window
// and its accessibility utility) and what the library offers back (registering one plugin,
// and shutting every plugin's handlers down). It is the one place where the library meets
// the host's C++; the API's own files reach the host only through it.
//
// The host opens the library with dlopen, so that a host without native plugins never loads
// it (nor GTK), and finds `kStartPluginHost` there. Both sides are built by the same
// compiler and standard library, so the interfaces are plain C++ classes called through
// their virtual tables: the library needs no symbol of the host.
//
// Thread safety: every operation on both sides runs on the main thread, except what
// plugin::BinaryMessenger itself allows from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "internal/errors/failure.h"
#include "plugin/binary_messenger.h"

namespace ferrowind::linux_plugin_api {

// The host's external textures as the library uses them. The sources run on the thread of
// the engine's frame request (the main thread in this host), the GL one with the main
// window's OpenGL context current; `width` and `height` arrive holding the size the engine
// asks for and leave holding the frame's.
class HostTextures {
 public:
  virtual ~HostTextures() = default;

  // Points `pixels` at width x height RGBA pixels that stay valid until the next call.
  using PixelSource =
      std::function<bool(uint32_t& width, uint32_t& height, const uint8_t*& pixels)>;
  // Names an OpenGL texture (its target and name) holding the frame.
  using GLSource =
      std::function<bool(uint32_t& width, uint32_t& height, uint32_t& target, uint32_t& name)>;

  // Each enters a texture under `id` (the plugin's texture object's address, which plugins
  // send to the application as the id) and tells the engine.
  virtual internal::Expected<void> RegisterPixelTexture(int64_t id, PixelSource source) = 0;
  virtual internal::Expected<void> RegisterGLTexture(int64_t id, GLSource source) = 0;
  virtual internal::Expected<void> MarkFrameAvailable(int64_t id) = 0;
  virtual internal::Expected<void> Unregister(int64_t id) = 0;
};

struct HostServices {
  plugin::BinaryMessenger* messenger = nullptr;  // lives until the process ends
  HostTextures* textures = nullptr;              // lives until the process ends
  // Makes the host's ATK utility the process's, so that GTK does not install its own.
  std::function<void()> installAccessibilityUtility;
  unsigned long x11Window = 0;  // the main window's X window id; 0 when there is none
  // The project the engine runs.
  std::string assetsPath, icuDataPath, aotLibraryPath;
};

class PluginHost {
 public:
  virtual ~PluginHost() = default;

  // Calls `registerWithRegistrar` (a plugin's `<name>_register_with_registrar`) with a new
  // registrar for the plugin keyed `pluginClass`.
  virtual void RegisterPlugin(const std::string& pluginClass,
                              void (*registerWithRegistrar)(void* registrar)) = 0;

  // The engine is about to stop: every channel handler and texture of the plugins is
  // dropped, which releases what the plugins gave them. Plugins' code stays loaded.
  virtual void Shutdown() = 0;
};

// The library's entry point: initialises GTK and the objects plugins reach (engine, view,
// registry) over `services`. On failure returns null and sets `error`.
using StartPluginHostFunc = PluginHost* (*)(const HostServices* services, std::string* error);
inline constexpr const char* kStartPluginHost = "ferrowind_start_plugin_host";

}  // namespace ferrowind::linux_plugin_api
