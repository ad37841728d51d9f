#include "src/startup/engine_wiring.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>

#include "internal/bundle/bundle_layout.h"
#include "internal/execpath/path.h"
#include "internal/logline/log_line.h"
#include "src/keyboard/keyboard_input.h"
#include "src/startup/plugin_interfaces.h"
#include "src/startup/printed_lines.h"
#include "src/window/glx_vblank.h"
#include "src/window/largest_window.h"
#include "src/startup/default_plugins.h"
#include "src/startup/locale_resolution.h"

namespace ferrowind {

internal::Expected<void> wireEngine(embedder::FlutterEngine& engine, const config& c,
                                    const engineConnections& to) {
  auto execPath = internal::ExecPath();
  if (!execPath)
    return internal::Wrapped("failed to resolve path for executable", execPath.error());
  const std::string execDir = internal::DirOf(*execPath);
  const internal::BundlePaths bundle = internal::bundlePathsIn(execDir);
  engine.AssetsPath = c.flutterAssetsPath.empty() ? bundle.assets : c.flutterAssetsPath;
  engine.IcuDataPath = c.icuDataPath.empty() ? bundle.icuData : c.icuDataPath;

  GLFWwindow* const window = to.window;
  GLFWwindow* const resource = to.resourceWindow;
  // The engine acts on the answers (no current context: no frame), so they say what GLFW
  // did rather than that it was asked.
  // Main thread. Said once each time it starts failing, not for every frame it costs.
  // The swap interval belongs to the context: set once, the first time it is current. 0: a
  // swap never waits for the vblank (README, "Frames at the monitor's rate").
  engine.GLMakeCurrent = [window, failing = false, intervalSet = false]() mutable {
    glfwMakeContextCurrent(window);
    const bool current = glfwGetCurrentContext() == window;
    if (!current && !failing) {
      const char* why = nullptr;
      glfwGetError(&why);
      internal::logLine(std::string("ferrowind: cannot make the window's OpenGL context current") +
                        (why != nullptr ? std::string(": ") + why : std::string()) +
                        "; frames are not drawn meanwhile");
    }
    failing = !current;
    if (current && !intervalSet) {
      glfwSwapInterval(0);
      learnGLWindowBound();
      // The window may already be past it (its initial size, or a request before the first
      // frame), and a frame of that size cannot be presented.
      int width = 0, height = 0;
      glfwGetWindowSize(window, &width, &height);
      const int largest = largestWindowSide();
      if (width > largest || height > largest) {
        glfwSetWindowSize(window, std::min(width, largest), std::min(height, largest));
      }
      intervalSet = true;
    }
    return current;
  };
  engine.GLClearCurrent = [] {
    glfwMakeContextCurrent(nullptr);
    return glfwGetCurrentContext() == nullptr;
  };
  engine.GLPresent = [window, registry = to.textureRegistry, vsync = to.vsync,
                      vblank = std::make_shared<glxVblank>(window)] {
    glfwSwapBuffers(window);
    registry->framePresented();
    if (vsync) vsync->Swapped([&vblank] { return vblank->Read(); });
    return true;
  };
  engine.GLFboCallback = [] { return int32_t{0}; };
  // Engine's resource-loading thread.
  engine.GLMakeResourceCurrent = [resource] {
    if (resource == nullptr) return false;
    glfwMakeContextCurrent(resource);
    return glfwGetCurrentContext() == resource;
  };
  // Any engine thread.
  engine.GLProcResolver = [](const std::string& name) {
    return reinterpret_cast<void*>(glfwGetProcAddress(name.c_str()));
  };
  engine.GLExternalTextureFrameCallback = [registry = to.textureRegistry](int64_t id, size_t w,
                                                                          size_t h) {
    return registry->handleExternalTexture(id, w, h);
  };
  engine.TaskRunnerRunOnCurrentThread = [loop = to.eventLoop] {
    return loop->RunOnCurrentThread();
  };
  engine.TaskRunnerPostTask = [loop = to.eventLoop](FlutterTask task, uint64_t target) {
    loop->PostTask(task, target);
  };
  engine.PlatfromMessage =
      [m = to.hostMessenger](std::shared_ptr<embedder::PlatformMessage> message) {
        m->handlePlatformMessage(std::move(message));
      };
  if (to.vsync) {
    // An engine thread; the answer comes from the main loop's turn.
    engine.VsyncRequest = [vsync = to.vsync](intptr_t baton) { vsync->Request(baton); };
  }
  engine.SemanticsNodeUpdate = [reader = to.screenReader](const embedder::SemanticsNode& node) {
    if (reader != nullptr) reader->OnNode(node);
  };
  engine.SemanticsCustomActionUpdate =
      [reader = to.screenReader](const embedder::SemanticsCustomAction& action) {
        if (reader != nullptr) reader->OnCustomAction(action);
      };
  // The engine's UI thread: the line is written on the main thread, in one write, so that it
  // never lands inside another.
  engine.LogMessage = [printed = to.printed](std::string tag, std::string message) {
    printed->Post([text = printedLines(tag, message)] { internal::logText(text); });
  };
  engine.PreEngineRestart = [plugins = c.plugins, reader = to.screenReader] {
    for (Plugin* plugin : plugins) plugin->engineRestarted();
    // After the key data record has started afresh: keys held back are taken into it.
    keysEngineRestarted();
    if (reader != nullptr) reader->EngineRestarted();
  };
  engine.ViewFocusChangeRequest = [window](bool focused, int32_t direction) {
    defaultLifecyclePlugin.focusChangeRequested(window, focused, direction);
  };
  // Any engine thread: the copy never changes while the engine runs.
  engine.ResolveLocale = [preferred = to.preferredLocales](
                             const std::vector<embedder::Locale>& supported) {
    return resolveLocale(preferred, supported);
  };
  return {};
}

}  // namespace ferrowind
