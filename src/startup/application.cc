#include "src/startup/application.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

#include "internal/execpath/path.h"
#include "internal/keepalive/keep_until_exit.h"
#include "internal/logline/log_line.h"
#include "internal/process/dialog_children.h"
#include "internal/tasker/tasker.h"
#include "src/accessibility/screen_reader_support.h"
#include "src/startup/application_identity.h"
#include "src/startup/default_plugins.h"
#include "src/startup/engine_switches.h"
#include "src/startup/engine_wiring.h"
#include "src/startup/first_frame_show.h"
#include "src/loop/event_loop.h"
#include "src/loop/glib_main_context.h"
#include "src/startup/glfw_session.h"
#include "src/window/input_callbacks.h"
#include "src/window/desktop_scale_watch.h"
#include "src/window/main_window_visibility.h"
#include "src/keyboard/keyboard_input.h"
#include "src/textinput/key_bindings_linux.h"
#include "src/textinput/input_method_session.h"
#include "src/textinput/key_bindings_mac.h"
#include "src/startup/locale.h"
#include "src/loop/main_loop.h"
#include "src/startup/main_window.h"
#include "src/startup/native_plugins.h"
#include "src/loop/messenger.h"
#include "src/startup/locale_resolution.h"
#include "src/startup/post_start.h"
#include "src/services/accessibility_features.h"
#include "src/services/portal_settings.h"
#include "src/services/settings.h"
#include "src/services/texture_registry.h"
#include "src/loop/vsync_waiter.h"
#include "src/loop/wakeup_counter.h"
#include "src/window/randr_refresh_rates.h"
#include "src/window/window_monitor.h"
#include "src/window/window_manager.h"

namespace ferrowind {
namespace {

// The window manager's debounced refreshes are handed over here. Its debouncer's last timer
// may still fire after the run has ended and then blocks in Do for good, so the queue lives
// until the process ends.
internal::Tasker* glfwDebouceTasker = nullptr;

// The engine-pointer box: the engine callbacks' user data and the main window's user
// pointer lead through it to the engine record. Released (emptied, and unhooked from the
// window) after the engine has been shut down.
class engineBox {
 public:
  engineBox(embedder::FlutterEngine* record, GLFWwindow* window) : record(record), window(window) {
    glfwSetWindowUserPointer(window, &this->record);
  }
  ~engineBox() {
    glfwSetWindowUserPointer(window, nullptr);
    record = nullptr;
  }
  engineBox(const engineBox&) = delete;
  engineBox& operator=(const engineBox&) = delete;

  void* address() { return &record; }

 private:
  embedder::FlutterEngine* record;
  GLFWwindow* const window;
};

// Publishes the windows in the application record for the length of the run.
class publishedWindows {
 public:
  publishedWindows(Application& app, const mainWindows& windows) : app(app) {
    app.window = windows.window.get();
    app.resourceWindow = windows.resourceWindow.get();
  }
  ~publishedWindows() {
    // The desktop's scale watch outlives the windows: it must not reach them any more.
    if (app.scaleWatch != nullptr) app.scaleWatch->changed = nullptr;
    app.scaleWatch = nullptr;
    app.window = app.resourceWindow = nullptr;
  }
  publishedWindows(const publishedWindows&) = delete;
  publishedWindows& operator=(const publishedWindows&) = delete;

 private:
  Application& app;
};

// Where the main window's content area is on the screen, for the accessibility bus. Main
// thread (GLFW).
accessibility::WindowPlacement placementOf(GLFWwindow* window) {
  accessibility::WindowPlacement p;
  std::tie(p.x, p.y) = mainWindowPosition(window);
  glfwGetWindowSize(window, &p.width, &p.height);
  int framebufferWidth = 0, framebufferHeight = 0;
  glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
  if (p.width > 0 && framebufferWidth > 0) {
    p.pixelsPerUnit = static_cast<double>(framebufferWidth) / p.width;
  }
  return p;
}

// The name readers list the application under: the executable's file name.
std::string applicationName() {
  auto path = internal::ExecPath();
  if (!path) return "ferrowind";
  const size_t slash = path->rfind('/');
  return slash == std::string::npos ? *path : path->substr(slash + 1);
}

// Connects the accessibility channel's announcements, the window's title and focus and the
// text field's edits to the screen reader support for the length of the run.
class readerNotices {
 public:
  readerNotices(accessibility::ScreenReaderSupport& reader, GLFWwindow* window) {
    reader.WindowTitleChanged(kInitialWindowTitle);
    reader.WindowFocusChanged(glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE);
    defaultAccessibilityPlugin.announce = [&reader](const std::string& text) {
      reader.Announce(text);
    };
    defaultPlatformPlugin.titleChanged = [&reader](const std::string& title) {
      reader.WindowTitleChanged(title);
    };
    defaultAccessibilityPlugin.windowFocusChanged = [&reader](bool focused) {
      reader.WindowFocusChanged(focused);
    };
    defaultTextinputPlugin.editingChanged = [&reader](const std::string& text, int64_t base,
                                                      int64_t extent) {
      reader.TextEdited(text, static_cast<int32_t>(base), static_cast<int32_t>(extent));
    };
  }
  ~readerNotices() {
    defaultTextinputPlugin.editingChanged = nullptr;
    defaultAccessibilityPlugin.announce = nullptr;
    defaultPlatformPlugin.titleChanged = nullptr;
    defaultAccessibilityPlugin.windowFocusChanged = nullptr;
  }
  readerNotices(const readerNotices&) = delete;
  readerNotices& operator=(const readerNotices&) = delete;
};

// Writes the printed lines still queued when the run ends, once the engine has shut down and
// no more can come.
class printedLinesFlush {
 public:
  explicit printedLinesFlush(internal::Tasker& printed) : printed(printed) {}
  ~printedLinesFlush() { printed.ExecuteTasks(); }
  printedLinesFlush(const printedLinesFlush&) = delete;
  printedLinesFlush& operator=(const printedLinesFlush&) = delete;

 private:
  internal::Tasker& printed;
};

// Frames at the rate of the window's monitor for the length of the run: the exact RandR
// rates reach the monitor descriptions (and so the displays announced), every refresh of
// the window tells the vsync waiter the rate of the monitor holding most of it, and a mode
// change refreshes the window. Without RandR (another window system, an old server) the
// rates GLFW gives stand.
class refreshRateFollowing {
 public:
  refreshRateFollowing(GLFWwindow* window, vsyncWaiter& vsync) {
    auto opened = randrRefreshRates::Open(nullptr, [window] {
      if (windowManager* manager = mainWindowManager()) manager->glfwRefreshCallback(window);
    });
    if (opened) {
      rates = std::move(*opened);
      useExactRefreshRates([r = rates.get()](FlutterEngineDisplayId id) { return r->RateOf(id); });
    } else {
      internal::logLine("ferrowind: exact refresh rates unavailable: " + opened.error().text());
    }
    onMainWindowRefreshed([&vsync](const WindowGeometry& geometry, const MonitorLayout& monitors) {
      const std::optional<size_t> shown = monitorHoldingMostOf(monitors, geometry);
      vsync.SetRefreshRate(shown ? refreshRateOf(monitors.Monitors[*shown]) : 0);
    });
  }
  ~refreshRateFollowing() {
    onMainWindowRefreshed(nullptr);
    useExactRefreshRates(nullptr);
  }
  refreshRateFollowing(const refreshRateFollowing&) = delete;
  refreshRateFollowing& operator=(const refreshRateFollowing&) = delete;

 private:
  std::unique_ptr<randrRefreshRates> rates;
};

// Closes the file dialogs still open when the run ends, so that none stays on screen after
// the window (internal/process/dialog_children.h).
class dialogsEndGuard {
 public:
  dialogsEndGuard() = default;
  ~dialogsEndGuard() { internal::process::DialogChildren::Instance().EndAll(); }
  dialogsEndGuard(const dialogsEndGuard&) = delete;
  dialogsEndGuard& operator=(const dialogsEndGuard&) = delete;
};

nativePluginServices nativePluginServicesOf(const embedder::FlutterEngine& engine,
                                           messenger& hostMessenger,
                                           TextureRegistry& textures, GLFWwindow* window) {
  const std::string execDir = internal::DirOf(internal::ExecPath().value_or("."));
  return {.messenger = hostMessenger,
          .hostServes = [&hostMessenger](const std::string& channel) {
            return hostMessenger.HasChannelHandler(channel);
          },
          .textures = textures,
          .window = window,
          .execDir = execDir,
          .assetsPath = engine.AssetsPath,
          .icuDataPath = engine.IcuDataPath,
          .aotLibraryPath = execDir + "/libapp.so"};
}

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

Application::Application(::ferrowind::config c) : config(std::move(c)) {}
Application::~Application() = default;

std::unique_ptr<Application> NewApplication(std::vector<Option> options) {
  options.push_back(AddPlugin(&defaultNavigationPlugin));
  options.push_back(AddPlugin(&defaultPlatformPlugin));
  options.push_back(AddPlugin(&defaultTextinputPlugin));
  options.push_back(AddPlugin(&defaultLifecyclePlugin));
  options.push_back(AddPlugin(&defaultKeyeventsPlugin));
  options.push_back(AddPlugin(&defaultAccessibilityPlugin));
  options.push_back(AddPlugin(&defaultKeyboardStatePlugin));
  options.push_back(AddPlugin(&defaultMouseCursorPlugin));
  options.push_back(AddPlugin(&defaultFileDropPlugin));
  ::ferrowind::config c = defaultApplicationConfig;
  for (const Option& option : options) option(c);
  applyKeyBindingsOverride(c, std::getenv("FERROWIND_KEY_BINDINGS"));
  if (c.applicationID.empty()) c.applicationID = defaultApplicationID(applicationName());
  return std::make_unique<Application>(std::move(c));
}

internal::Expected<void> Run(std::vector<Option> options) {
  return NewApplication(std::move(options))->Run();
}

internal::Expected<void> Application::Run() {
  // The plugin build wrapper asks a bundle for its id (plugins compile it in): the host says
  // it and opens nothing.
  if (const char* ask = std::getenv("FERROWIND_PRINT_APPLICATION_ID"); ask != nullptr && *ask) {
    internal::logLine(config.applicationID);
    return {};
  }
  // The engine writes the VM service's address with stdio: on a pipe (the Flutter tool's)
  // it would otherwise wait in a buffer until the process ends, and the tool never attaches.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Declaration order is teardown order, reversed: GLib's context, input method, GLFW,
  // windows, box, engine shutdown. GLib's context is the main thread's before anything
  // attaches a source to it; its wake-ups reach the loop once GLFW runs (until then they
  // are dropped, and the first turn finds the work anyway). The input method comes before
  // GLFW, which picks its own X input method when it starts.
  auto glib = GLibMainContext::Open(wakeMainLoop);
  if (!glib) return std::unexpected(glib.error());
  applicationIdentity identity(config.applicationID);
  inputMethodSession inputMethods(defaultTextinputPlugin);
  auto session = GLFWSession::Open();
  if (!session) return std::unexpected(session.error());
  // Before the window, whose size follows it; on GLFW's display ($DISPLAY, as GLFW's own).
  std::unique_ptr<desktopScaleWatch> desktopScale;
  if (auto opened = desktopScaleWatch::Open(nullptr)) {
    desktopScale = std::move(*opened);
    scaleWatch = desktopScale.get();
    windowSizedForScale = desktopScale->scale();
  } else {
    internal::logLine("ferrowind: cannot follow the desktop's scale: " + opened.error().text());
  }
  std::optional<double> sizeScale;
  if (desktopScale) sizeScale = windowSizedForScale.value_or(1.0);
  // With an engine that says when its first frame is out, the window waits for it: no blank
  // window first. Older engines keep the window shown from the start.
  const bool showWithFirstFrame = embedder::EngineHasNextFrameCallback();
  auto windows = createWindows(config, showWithFirstFrame, sizeScale);
  if (!windows) return std::unexpected(windows.error());
  windowLimits = windows->sizeLimits;
  publishedWindows published(*this, *windows);

  // Handler threads and reply jobs may reach these after the run: they stay until exit.
  engine = embedder::NewFlutterEngine();
  auto hostMessenger = newMessenger(engine, wakeMainLoop);
  auto textureRegistry = newTextureRegistry(engine.get(), window, wakeMainLoop);
  internal::keepUntilExit(engine);
  internal::keepUntilExit(hostMessenger);
  internal::keepUntilExit(textureRegistry);
  embedder::FlutterEngine* eng = engine.get();
  auto eventLoop = std::make_shared<EventLoop>(
      wakeMainLoop, [eng](const FlutterTask& task) { return eng->RunTask(task); });
  auto printed = std::make_shared<internal::Tasker>(wakeMainLoop);
  // Engine threads may still hand over a baton while the run ends.
  auto vsync = std::make_shared<vsyncWaiter>(
      wakeMainLoop, [eng](intptr_t baton, uint64_t start, uint64_t target) {
        return eng->OnVsync(baton, start, target);
      });
  internal::keepUntilExit(vsync);
  // Before the window manager starts, whose first refresh announces the displays.
  refreshRateFollowing refreshRates(window, *vsync);

  // Before the engine starts, since its semantics callbacks lead here; released after the
  // engine has been shut down.
  accessibility::ScreenReaderSupport screenReader(
      *engine, applicationName(), [w = window] { return placementOf(w); });
  readerNotices notices(screenReader, window);

  preferredLocales = chooseSystemLocales(detectSystemLocales());
  if (auto wired = wireEngine(*engine, config,
                              {.window = window,
                               .resourceWindow = resourceWindow,
                               .eventLoop = eventLoop,
                               .textureRegistry = textureRegistry,
                               .hostMessenger = hostMessenger.get(),
                               .screenReader = &screenReader,
                               .printed = printed,
                               .vsync = vsync,
                               .preferredLocales = preferredLocales});
      !wired) {
    return wired;
  }
  defaultTextinputPlugin.keyboardLayout = config.keyboardLayout;
  const bool linuxBindings = config.textEditingBindings == TextEditingBindingSet::Linux;
  defaultTextinputPlugin.keyBinding = linuxBindings ? linuxKeyBinding : macKeyBinding;
  defaultTextinputPlugin.commandModifier =
      linuxBindings ? linuxCommandModifier : macCommandModifier;

  std::vector<std::string> switches = environmentSwitches(
      [](const char* name) { return std::getenv(name); },
      [](const std::string& line) { internal::logLine(line); });
  switches.insert(switches.end(), config.engineSwitches.begin(), config.engineSwitches.end());

  engineBox box(eng, window);
  if (embedder::Result result = engine->Run(box.address(), config.vmArguments, switches);
      result != kSuccess) {
    exitOnEngineResult(result);
  }
  // Destroyed after the engine's shutdown, which lets go of the callback's address.
  std::optional<std::pair<int, int>> placement;
  if (config.windowInitialLocation.xpos != 0) {
    placement.emplace(static_cast<int>(config.windowInitialLocation.xpos),
                      static_cast<int>(config.windowInitialLocation.ypos));
  }
  firstFrameShow firstFrame([w = window, placement] { showMainWindowForHost(w, placement); });
  // Runs after the engine's shutdown: the answers of the dialogs it closes go nowhere.
  dialogsEndGuard dialogs;
  // Also after it: what the application printed last is still written.
  printedLinesFlush flushPrinted(*printed);
  engineShutdownGuard shutdown(*engine, *hostMessenger, vsync.get());
  a11yFeatures = std::make_unique<accessibilityFeatures>(*engine);
  screenReader.enabledChanged = [features = a11yFeatures.get()](bool on) {
    features->ScreenReaderRunning(on);
  };
  // Before the first message to the application, so that an application that waits for
  // the host to be up already finds semantics on when a reader runs.
  screenReader.Start();

  if (auto wired = wireAfterStart(*hostMessenger, textureRegistry.get()); !wired) return wired;
  // After the built-in plugins, which take precedence; its handlers are dropped while the
  // engine still runs.
  const NativePlugins nativePlugins(nativePluginServicesOf(*engine, *hostMessenger,
                                                           *textureRegistry, window));
  inputMethods.Attach();
  // Once the lifecycle can hear of it.
  if (showWithFirstFrame && !config.windowStartHidden) firstFrame.Arm(*engine);

  const std::unique_ptr<WakeupCounter> wakeups = wakeupCounterFromEnvironment();
  const mainLoopTurn turn(
      *eventLoop,
      [&glfw = **session](std::optional<double> timeoutSeconds) {
        glfw.WaitEvents(timeoutSeconds);
        keyEventsProcessed();
      },
      {&vsync->answers(), glfwDebouceTasker, defaultPlatformPlugin.glfwTasker.get(),
       &hostMessenger->engineTasker(), &textureRegistry->engineTasker(), printed.get()},
      wakeups.get(), glib->get());
  while (!glfwWindowShouldClose(window)) turn.Run();
  // No answer will come for them now.
  keysEngineShutDown();
  // Before the engine shuts down, which the application then hears of no more.
  defaultLifecyclePlugin.windowClosed();
  // Nothing drains the platform handler's queue nor answers its questions any more: release
  // its waiting handlers.
  defaultPlatformPlugin.mainLoopEnded();

  internal::logLine("ferrowind: closing application");
  return {};
}

internal::Expected<void> Application::wireAfterStart(plugin::BinaryMessenger& hostMessenger,
                                                     TextureRegistry* registry) {
  const LocaleCodes& locale = preferredLocales.front();
  if (embedder::Result r = engine->UpdateSystemLocale(engineLocales(preferredLocales));
      r != kSuccess) {
    internal::logLine("ferrowind: engine.UpdateSystemLocale() returned result code " +
                      std::to_string(r));
  }
  // Before the first window metrics, so that the first frame already uses them; the
  // desktop's own settings follow when it has answered, and whenever they change.
  auto publish = [&hostMessenger](const userSettings& settings) {
    if (auto sent = sendSettings(hostMessenger, settings); !sent) {
      internal::logLine("ferrowind: " + sent.error().text());
    }
  };
  const userSettings settings = currentSettings(locale);
  publish(settings);
  desktopSettings = portalSettings::Start(
      settings, publish, [features = a11yFeatures.get()](const portalAppearance& appearance) {
        features->PortalChanged(appearance);
      });
  if (auto r = initPlugins(config.plugins, hostMessenger, window, registry); !r) return r;

  addInitialRouteHook(defaultPlatformPlugin, defaultNavigationPlugin, hostMessenger);

  if (glfwDebouceTasker == nullptr) glfwDebouceTasker = new internal::Tasker(wakeMainLoop);
  startWindowManager(window, config.forcePixelRatio, glfwDebouceTasker, windowSizedForScale);
  mainWindowManager()->sizeLimits = windowLimits;
  if (scaleWatch != nullptr) {
    scaleWatch->changed = [w = window](std::optional<double> scale) {
      mainWindowManager()->desktopScaleChanged(w, scale);
    };
    // A change taken in since the window was made.
    if (scaleWatch->scale() != windowSizedForScale) {
      mainWindowManager()->desktopScaleChanged(window, scaleWatch->scale());
    }
  }

  installInputCallbacks(window, config);
  return {};
}

}  // namespace ferrowind
