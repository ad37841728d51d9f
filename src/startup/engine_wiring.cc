#include "src/startup/engine_wiring.h"

#include <GLFW/glfw3.h>

#include <string>

#include "internal/bundle/bundle_layout.h"
#include "internal/execpath/path.h"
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
  engine.GLMakeCurrent = [window] {
    glfwMakeContextCurrent(window);
    return true;
  };
  engine.GLClearCurrent = [] {
    glfwMakeContextCurrent(nullptr);
    return true;
  };
  engine.GLPresent = [window] {
    glfwSwapBuffers(window);
    return true;
  };
  engine.GLFboCallback = [] { return int32_t{0}; };
  // Engine's resource-loading thread.
  engine.GLMakeResourceCurrent = [resource] {
    if (resource == nullptr) return false;
    glfwMakeContextCurrent(resource);
    return true;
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
  engine.SemanticsNodeUpdate = [reader = to.screenReader](const embedder::SemanticsNode& node) {
    if (reader != nullptr) reader->OnNode(node);
  };
  engine.SemanticsCustomActionUpdate =
      [reader = to.screenReader](const embedder::SemanticsCustomAction& action) {
        if (reader != nullptr) reader->OnCustomAction(action);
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
