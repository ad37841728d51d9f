#include "src/startup/native_plugins.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/elfsymbols/exported_functions.h"
#include "internal/keepalive/keep_until_exit.h"
#include "internal/logline/log_line.h"
#include "linux_plugin_api/src/host_bridge.h"
#include "src/accessibility/atk_bus.h"
#include "src/services/texture_registry.h"
#include "src/startup/native_plugin_list.h"
#include "src/startup/x_error_handler.h"

// GLFW's X11 native access, declared here rather than through glfw3native.h, which would pull
// in the RandR and Xinerama headers for this one function.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace ferrowind {
namespace {

constexpr const char* kAPILibrary = "libflutter_linux_gtk.so";

// The plugins' textures on the host's registry. Pixel frames are copied into a buffer of the
// texture's own, reused from frame to frame: the plugin's pixels are only lent until its next
// call, and the registry uploads the buffer before asking again.
class registryTextures final : public linux_plugin_api::HostTextures {
 public:
  explicit registryTextures(TextureRegistry& registry) : registry(registry) {}

  internal::Expected<void> RegisterPixelTexture(int64_t id, PixelSource source) override {
    auto frame = std::make_shared<PixelBuffer>();
    return toVoid(registry.NewTexture(
        [source = std::move(source), frame](size_t width, size_t height)
            -> std::pair<bool, std::shared_ptr<const PixelBuffer>> {
          uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
          const uint8_t* pixels = nullptr;
          if (!source(w, h, pixels) || pixels == nullptr) return {false, nullptr};
          // 2^32 x 2^32 x 4 would overflow the byte count; no texture is that large.
          if (w == 0 || h == 0 || uint64_t{w} * h > (uint64_t{1} << 40)) return {false, nullptr};
          frame->Width = w;
          frame->Height = h;
          frame->Pix.assign(pixels, pixels + uint64_t{w} * h * 4);
          return {true, frame};
        },
        id));
  }

  internal::Expected<void> RegisterGLTexture(int64_t id, GLSource source) override {
    return toVoid(registry.NewGLTexture(
        [source = std::move(source)](size_t width,
                                     size_t height) -> std::optional<embedder::FlutterOpenGLTexture> {
          uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
          uint32_t target = 0, name = 0;
          if (!source(w, h, target, name)) return std::nullopt;
          return embedder::FlutterOpenGLTexture{
              .Target = target, .Name = name, .Format = internal::opengl::kRGBA8};
        },
        id));
  }

  internal::Expected<void> MarkFrameAvailable(int64_t id) override {
    return registry.MarkTextureFrameAvailable(id);
  }
  internal::Expected<void> Unregister(int64_t id) override {
    return registry.UnregisterTexture(id);
  }

 private:
  static internal::Expected<void> toVoid(const internal::Expected<int64_t>& registered) {
    if (!registered) return std::unexpected(registered.error());
    return {};
  }

  TextureRegistry& registry;
};

// The host's messenger as the plugins see it: a handler a plugin puts on a channel the host
// answers replaces the host's (plugins may mean to), so it is said once, naming both.
class watchedMessenger final : public plugin::BinaryMessenger {
 public:
  watchedMessenger(plugin::BinaryMessenger& host, std::function<bool(const std::string&)> hostServes)
      : host(host), hostServes(std::move(hostServes)) {}

  // Main thread: the plugin whose registration runs, named in the lines.
  void registering(std::string plugin) {
    std::lock_guard lock(mu);
    current = std::move(plugin);
  }

  internal::Expected<void> Send(const std::string& channel, const internal::Bytes& message) override {
    return host.Send(channel, message);
  }
  internal::Expected<internal::Bytes> SendWithReply(const std::string& channel,
                                                    const internal::Bytes& message) override {
    return host.SendWithReply(channel, message);
  }
  internal::Expected<void> SendWithReplyCallback(
      const std::string& channel, const internal::Bytes& message,
      std::function<void(internal::Bytes reply)> onReply) override {
    return host.SendWithReplyCallback(channel, message, std::move(onReply));
  }
  void SetChannelHandler(const std::string& channel, plugin::ChannelHandlerFunc handler) override {
    {
      std::lock_guard lock(mu);
      if (!handler) {
        plugins.erase(channel);
      } else if (plugins.insert(channel).second && hostServes && hostServes(channel)) {
        internal::logLine("ferrowind: native plugin " + (current.empty() ? "(after its registration)" : current) +
                          " replaces the host's handler of channel " + channel);
      }
    }
    host.SetChannelHandler(channel, std::move(handler));
  }

 private:
  plugin::BinaryMessenger& host;
  const std::function<bool(const std::string&)> hostServes;
  std::mutex mu;
  std::string current;          // guarded by mu
  std::set<std::string> plugins;  // guarded by mu; channels with a plugin's handler
};

// Loads the API library by its path and starts its plugin host.
internal::Expected<linux_plugin_api::PluginHost*> startAPILibrary(
    const std::string& path, const linux_plugin_api::HostServices& services) {
  // Global, so that its symbols also serve plugins loaded later that name the soname only.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) return internal::Fail(dlerror());
  auto start = reinterpret_cast<linux_plugin_api::StartPluginHostFunc>(
      dlsym(library, linux_plugin_api::kStartPluginHost));
  if (start == nullptr) {
    return internal::Fail(path + " has no " + linux_plugin_api::kStartPluginHost);
  }
  std::string error;
  linux_plugin_api::PluginHost* host = start(&services, &error);
  if (host == nullptr) return internal::Fail(error);
  return host;
}

// Finds, loads and registers one plugin.
internal::Expected<void> loadPlugin(linux_plugin_api::PluginHost& host,
                                    const nativePluginEntry& entry,
                                    const std::string& function) {
  void* library = dlopen(entry.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return internal::Fail(dlerror());
  auto registerWithRegistrar =
      reinterpret_cast<void (*)(void*)>(dlsym(library, function.c_str()));
  if (registerWithRegistrar == nullptr) return internal::Fail(dlerror());
  // The registry's key: the class, or for a library found in lib/ its function's stem.
  constexpr std::string_view suffix = "_register_with_registrar";
  const std::string key = entry.pluginClass.empty()
                              ? function.substr(0, function.size() - suffix.size())
                              : entry.pluginClass;
  // The plugin's own code: an exception out of it would end the host.
  try {
    host.RegisterPlugin(key, registerWithRegistrar);
  } catch (const std::exception& e) {
    return internal::Fail(std::string("its registration threw: ") + e.what());
  } catch (...) {
    return internal::Fail("its registration threw an exception that is no std::exception");
  }
  return {};
}

bool debugPlugins() {
  const char* value = std::getenv("FERROWIND_DEBUG_PLUGINS");
  return value != nullptr && std::string_view(value) == "1";
}

std::string relativeName(const std::string& library, const std::string& execDir) {
  const std::string prefix = execDir + "/";
  return library.compare(0, prefix.size(), prefix) == 0 ? library.substr(prefix.size()) : library;
}

}  // namespace

NativePlugins::NativePlugins(const nativePluginServices& services) {
  auto list = findNativePlugins(services.execDir);
  if (!list) {
    internal::logLine("ferrowind: native plugins not loaded: " + list.error().text());
    return;
  }
  for (const std::string& skipped : list->skipped) {
    internal::logLine("ferrowind: " + skipped + "; line skipped");
  }

  // What each library would be entered through, decided from its file before anything is
  // loaded: a plugin the host serves itself is never loaded at all.
  struct planned {
    nativePluginEntry entry;
    std::string function;
  };
  std::vector<planned> plan;
  for (const nativePluginEntry& entry : list->entries) {
    const std::string name = relativeName(entry.library, services.execDir);
    if (auto served = servedByHost(entry.pluginClass, "")) {
      internal::logLine("ferrowind: native plugin " + *served + " (" + name +
                        ") skipped: the host serves it itself");
      continue;
    }
    auto exported = internal::ExportedFunctions(entry.library);
    auto function = exported ? registrationFunction(*exported, entry.pluginClass)
                             : internal::Expected<std::string>(std::unexpected(exported.error()));
    if (!function) {
      internal::logLine("ferrowind: native plugin " + name + " not loaded: " +
                        function.error().text());
      continue;
    }
    if (auto served = servedByHost(entry.pluginClass, *function)) {
      internal::logLine("ferrowind: native plugin " + *served + " (" + name +
                        ") skipped: the host serves it itself");
      continue;
    }
    plan.push_back({entry, std::move(*function)});
  }
  if (plan.empty()) return;

  // The plugins' GLib sources may still reach it after the run: it stays until exit.
  auto textures = std::make_shared<registryTextures>(services.textures);
  internal::keepUntilExit(textures);
  // Lent to the plugins, whose handlers may outlive the run: kept until exit too.
  auto lent = std::make_shared<watchedMessenger>(services.messenger, services.hostServes);
  internal::keepUntilExit(lent);
  const linux_plugin_api::HostServices hostServices{
      .messenger = lent.get(),
      .textures = textures.get(),
      .installAccessibilityUtility = [] { accessibility::installHostUtility(); },
      .x11Window = services.window != nullptr ? glfwGetX11Window(services.window) : 0,
      .assetsPath = services.assetsPath,
      .icuDataPath = services.icuDataPath,
      .aotLibraryPath = services.aotLibraryPath,
  };
  const std::string apiPath = services.execDir + "/" + kAPILibrary;
  auto started = startAPILibrary(apiPath, hostServices);
  if (!started) {
    internal::logLine("ferrowind: native plugins not loaded: " + apiPath + ": " +
                      started.error().text());
    return;
  }
  host = *started;
  // GTK's start put GDK's X error handler over the host's; the host's goes back on top and
  // passes GDK's own display on to it.
  installXErrorHandlerForGLFW();
  const bool debug = debugPlugins();
  for (const planned& p : plan) {
    const std::string name = relativeName(p.entry.library, services.execDir);
    const std::string named = p.entry.pluginClass.empty() ? name : p.entry.pluginClass + " (" + name + ")";
    if (debug) internal::logLine("ferrowind: registering native plugin " + named + " (" + p.function + ")");
    lent->registering(named);
    if (auto loaded = loadPlugin(*host, p.entry, p.function); !loaded) {
      internal::logLine("ferrowind: native plugin " + named + " not loaded: " + loaded.error().text());
    }
  }
  lent->registering("");
}

NativePlugins::~NativePlugins() {
  if (host != nullptr) host->Shutdown();
}

}  // namespace ferrowind
