#include "src/application.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "internal/execpath/path.h"
#include "internal/logline/log_line.h"
#include "internal/opengl/opengl.h"
#include "internal/tasker/tasker.h"
#include "src/default_plugins.h"
#include "src/event_loop.h"
#include "src/keyboard_input.h"
#include "src/locale.h"
#include "src/messenger.h"
#include "src/pointer_input.h"
#include "src/post_start.h"
#include "src/texture_registry.h"
#include "src/window_manager.h"

namespace ferrowind {
namespace {

// GLFW's description of its last error on this thread.
internal::Failure glfwFailure() {
  const char* description = nullptr;
  int code = glfwGetError(&description);
  if (description != nullptr) return internal::Failure(description);
  return internal::Failure("GLFW error " + std::to_string(code));
}

// Teardown actions registered while resources are acquired; run in reverse order when the
// run operation returns, whichever way it returns.
class Teardown {
 public:
  Teardown() = default;
  Teardown(const Teardown&) = delete;
  Teardown& operator=(const Teardown&) = delete;
  ~Teardown() {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)();
  }
  void Register(std::function<void()> action) { actions.push_back(std::move(action)); }

 private:
  std::vector<std::function<void()>> actions;
};

// Reply senders, handler tasks, engine threads and the debouncer's timer wake the main loop
// from other threads, some of them after the loop has ended; glfwPostEmptyEvent must then not
// race glfwTerminate.
std::shared_mutex glfwLifeLock;
bool glfwAlive = false;  // guarded by glfwLifeLock

// Any thread.
void wakeMainLoop() {
  std::shared_lock lock(glfwLifeLock);
  if (glfwAlive) glfwPostEmptyEvent();
}

// The window manager's debounced refreshes are handed over here. Its debouncer's last timer
// may still fire after the run has ended and then blocks in Do for good, so the queue lives
// until the process ends.
internal::Tasker* glfwDebouceTasker = nullptr;

[[noreturn]] void exitOnEngineResult(embedder::Result result) {
  const char* meaning = "unknown result code";
  switch (result) {
    case kInvalidLibraryVersion:
      meaning = "invalid library version";
      break;
    case kInvalidArguments:
      meaning = "invalid arguments";
      break;
    case kInternalInconsistency:
      meaning = "internal inconsistency";
      break;
    default:
      break;
  }
  internal::logLine("ferrowind: engine.Run() returned result code " + std::to_string(result) +
                    " (" + meaning + ")");
  // At once, without teardown: the engine's threads may still use the windows and contexts.
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<Application> NewApplication(std::vector<Option> options) {
  options.push_back(AddPlugin(&defaultNavigationPlugin));
  options.push_back(AddPlugin(&defaultPlatformPlugin));
  options.push_back(AddPlugin(&defaultTextinputPlugin));
  options.push_back(AddPlugin(&defaultLifecyclePlugin));
  options.push_back(AddPlugin(&defaultKeyeventsPlugin));
  options.push_back(AddPlugin(&defaultAccessibilityPlugin));
  ::ferrowind::config c = defaultApplicationConfig;
  for (const Option& option : options) option(c);
  return std::make_unique<Application>(std::move(c));
}

internal::Expected<void> Run(std::vector<Option> options) {
  return NewApplication(std::move(options))->Run();
}

internal::Expected<GLFWwindow*> createResourceWindow(GLFWwindow* window) {
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* resource = glfwCreateWindow(1, 1, "", nullptr, window);
  if (resource == nullptr)
    return internal::Wrapped("error creating the resource window", glfwFailure());
  glfwDefaultWindowHints();
  return resource;
}

internal::Expected<void> Application::Run() {
  // Everything the teardown refers to is declared before it, so it is still alive while the
  // teardown runs (the engine is shut down before any of it is destroyed).
  std::unique_ptr<messenger> hostMessenger;
  std::unique_ptr<TextureRegistry> textureRegistry;
  std::unique_ptr<EventLoop> eventLoop;
  embedder::FlutterEngine* engineBox = nullptr;  // the engine-pointer box
  Teardown teardown;

  // The caller is the process's main thread: GLFW and the engine's platform task runner
  // need every call of this operation and of the loop on it.
  if (!glfwInit()) return internal::Wrapped("glfw init", glfwFailure());
  {
    std::unique_lock lock(glfwLifeLock);
    glfwAlive = true;
  }
  teardown.Register([] {
    {
      std::unique_lock lock(glfwLifeLock);
      glfwAlive = false;
    }
    glfwTerminate();
  });

  GLFWmonitor* monitor = nullptr;
  switch (config.windowMode) {
    case windowMode::Decorated:
      break;
    case windowMode::Undecorated:
      glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
      break;
    case windowMode::Fullscreen: {
      monitor = glfwGetPrimaryMonitor();
      const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
      if (mode == nullptr) {
        return internal::Wrapped("no primary monitor for a full-screen window", glfwFailure());
      }
      config.windowInitialDimensions.width = mode->width;
      config.windowInitialDimensions.height = mode->height;
      glfwWindowHint(GLFW_RED_BITS, mode->redBits);
      glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
      glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
      glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
      break;
    }
    case windowMode::Maximized:
      glfwWindowHint(GLFW_MAXIMIZED, GLFW_TRUE);
      break;
    case windowMode::UndecoratedMaximized:
      glfwWindowHint(GLFW_MAXIMIZED, GLFW_TRUE);
      glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
      break;
    default:
      return internal::Fail("invalid window mode flutter.windowMode");
  }

  internal::opengl::GLFWWindowHint();
  const bool placed = config.windowInitialLocation.xpos != 0;
  if (placed) glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  if (config.windowAlwaysOnTop) glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
  if (config.windowTransparent) glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, GLFW_TRUE);

  // GLFW takes int sizes; larger ones could only wrap around.
  const auto& dims = config.windowInitialDimensions;
  if (dims.width > INT32_MAX || dims.height > INT32_MAX) {
    return internal::Fail("creating glfw window: initial size " + std::to_string(dims.width) +
                          " x " + std::to_string(dims.height) + " is too large");
  }
  window = glfwCreateWindow(static_cast<int>(dims.width), static_cast<int>(dims.height),
                            "Loading..", monitor, nullptr);
  if (window == nullptr) return internal::Wrapped("creating glfw window", glfwFailure());
  teardown.Register([this] {
    glfwDestroyWindow(window);
    window = nullptr;
  });
  glfwDefaultWindowHints();

  if (placed) {
    glfwSetWindowPos(window, static_cast<int>(config.windowInitialLocation.xpos),
                     static_cast<int>(config.windowInitialLocation.ypos));
    glfwShowWindow(window);
  }

  if (auto resource = createResourceWindow(window)) {
    resourceWindow = *resource;
    teardown.Register([this] {
      glfwDestroyWindow(resourceWindow);
      resourceWindow = nullptr;
    });
  } else {
    internal::logLine("ferrowind: WARNING " + resource.error().text());
  }

  if (config.windowIconProvider) {
    auto images = config.windowIconProvider();
    if (!images) return internal::Wrapped("getting images from icon provider", images.error());
    std::vector<GLFWimage> icons;
    for (Image& image : *images) {
      // A malformed image from a provider must not make GLFW read past its pixels.
      if (image.width <= 0 || image.height <= 0 ||
          image.pixels.size() / 4 / static_cast<size_t>(image.width) <
              static_cast<size_t>(image.height)) {
        return internal::Fail(
            "getting images from icon provider: image pixels do not match its size");
      }
      icons.push_back(GLFWimage{image.width, image.height, image.pixels.data()});
    }
    if (!icons.empty()) glfwSetWindowIcon(window, static_cast<int>(icons.size()), icons.data());
  }

  const auto& limits = config.windowDimensionLimits;
  if (limits.minWidth != 0) {
    glfwSetWindowSizeLimits(window, static_cast<int>(limits.minWidth),
                            static_cast<int>(limits.minHeight), static_cast<int>(limits.maxWidth),
                            static_cast<int>(limits.maxHeight));
  }

  engine = embedder::NewFlutterEngine();
  embedder::FlutterEngine* eng = engine.get();
  hostMessenger = newMessenger(eng, wakeMainLoop);
  textureRegistry = newTextureRegistry(eng, window);
  eventLoop =
      newEventLoop(wakeMainLoop, [eng](const FlutterTask& task) { return eng->RunTask(task); });

  auto execPath = internal::ExecPath();
  if (!execPath)
    return internal::Wrapped("failed to resolve path for executable", execPath.error());
  const std::string execDir = internal::DirOf(*execPath);
  eng->AssetsPath =
      config.flutterAssetsPath.empty() ? execDir + "/flutter_assets" : config.flutterAssetsPath;
  eng->IcuDataPath = config.icuDataPath.empty() ? execDir + "/icudtl.dat" : config.icuDataPath;

  GLFWwindow* const mainWindow = window;
  GLFWwindow* const resource = resourceWindow;
  eng->GLMakeCurrent = [mainWindow] {
    glfwMakeContextCurrent(mainWindow);
    return true;
  };
  eng->GLClearCurrent = [] {
    glfwMakeContextCurrent(nullptr);
    return true;
  };
  eng->GLPresent = [mainWindow] {
    glfwSwapBuffers(mainWindow);
    return true;
  };
  eng->GLFboCallback = [] { return int32_t{0}; };
  // Engine's resource-loading thread.
  eng->GLMakeResourceCurrent = [resource] {
    if (resource == nullptr) return false;
    glfwMakeContextCurrent(resource);
    return true;
  };
  // Any engine thread.
  eng->GLProcResolver = [](const std::string& name) {
    return reinterpret_cast<void*>(glfwGetProcAddress(name.c_str()));
  };
  TextureRegistry* registry = textureRegistry.get();
  eng->GLExternalTextureFrameCallback = [registry](int64_t id, size_t w, size_t h) {
    return registry->handleExternalTexture(id, w, h);
  };
  EventLoop* loop = eventLoop.get();
  eng->TaskRunnerRunOnCurrentThread = [loop] { return loop->RunOnCurrentThread(); };
  eng->TaskRunnerPostTask = [loop](FlutterTask task, uint64_t target) {
    loop->PostTask(task, target);
  };
  messenger* msgr = hostMessenger.get();
  eng->PlatfromMessage = [msgr](std::shared_ptr<embedder::PlatformMessage> message) {
    msgr->handlePlatformMessage(std::move(message));
  };

  defaultTextinputPlugin.keyboardLayout = config.keyboardLayout;

  engineBox = eng;
  teardown.Register([this, &engineBox] {
    if (window != nullptr) glfwSetWindowUserPointer(window, nullptr);
    engineBox = nullptr;
  });
  glfwSetWindowUserPointer(window, &engineBox);

  if (embedder::Result result = eng->Run(&engineBox, config.vmArguments); result != kSuccess) {
    exitOnEngineResult(result);
  }

  LocaleCodes locale = chooseSystemLocale(detectSystemLocales());
  if (embedder::Result r = eng->UpdateSystemLocale(locale.language, locale.country, locale.script);
      r != kSuccess) {
    internal::logLine("ferrowind: engine.UpdateSystemLocale() returned result code " +
                      std::to_string(r));
  }
  if (auto r = initPlugins(config.plugins, *hostMessenger, window, registry); !r) {
    // The engine runs already: stop it before the box and the windows go away.
    eng->Shutdown();
    return std::unexpected(r.error());
  }
  // The initial-route hook joins here once the navigation handler exists.
  if (glfwDebouceTasker == nullptr) {
    glfwDebouceTasker = new internal::Tasker(wakeMainLoop);
  }
  startWindowManager(window, config.forcePixelRatio, glfwDebouceTasker);
  installKeyboardCallbacks(window);
  // The iconify callback joins here once its handler exists.
  installPointerCallbacks(window, config.scrollAmount);

  teardown.Register([eng] { eng->Shutdown(); });

  while (!glfwWindowShouldClose(window)) {
    eventLoop->WaitForEvents([](double timeout) { glfwWaitEventsTimeout(timeout); });
    glfwDebouceTasker->ExecuteTasks();
    if (defaultPlatformPlugin.glfwTasker) defaultPlatformPlugin.glfwTasker->ExecuteTasks();
    hostMessenger->engineTasker().ExecuteTasks();
    textureRegistry->engineTasker().ExecuteTasks();
  }

  internal::logLine("ferrowind: closing application");
  return {};
}

}  // namespace ferrowind
