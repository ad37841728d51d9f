#include "src/startup/application.h"

#include <GLFW/glfw3.h>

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
#include "src/startup/engine_wiring.h"
#include "src/loop/event_loop.h"
#include "src/loop/glib_main_context.h"
#include "src/startup/glfw_session.h"
#include "src/window/input_callbacks.h"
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
#include "src/loop/wakeup_counter.h"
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
  ~publishedWindows() { app.window = app.resourceWindow = nullptr; }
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
  auto windows = createWindows(config);
  if (!windows) return std::unexpected(windows.error());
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
                               .preferredLocales = preferredLocales});
      !wired) {
    return wired;
  }
  defaultTextinputPlugin.keyboardLayout = config.keyboardLayout;
  const bool linuxBindings = config.textEditingBindings == TextEditingBindingSet::Linux;
  defaultTextinputPlugin.keyBinding = linuxBindings ? linuxKeyBinding : macKeyBinding;
  defaultTextinputPlugin.commandModifier =
      linuxBindings ? linuxCommandModifier : macCommandModifier;

  engineBox box(eng, window);
  if (embedder::Result result = engine->Run(box.address(), config.vmArguments);
      result != kSuccess) {
    exitOnEngineResult(result);
  }
  // Runs after the engine's shutdown: the answers of the dialogs it closes go nowhere.
  dialogsEndGuard dialogs;
  engineShutdownGuard shutdown(*engine, *hostMessenger);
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

  const std::unique_ptr<WakeupCounter> wakeups = wakeupCounterFromEnvironment();
  const mainLoopTurn turn(
      *eventLoop,
      [&glfw = **session](std::optional<double> timeoutSeconds) {
        glfw.WaitEvents(timeoutSeconds);
        keyEventsProcessed();
      },
      {glfwDebouceTasker, defaultPlatformPlugin.glfwTasker.get(), &hostMessenger->engineTasker(),
       &textureRegistry->engineTasker()},
      wakeups.get(), glib->get());
  while (!glfwWindowShouldClose(window)) turn.Run();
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
  if (embedder::Result r = engine->UpdateLocales(engineLocales(preferredLocales));
      r != kSuccess) {
    internal::logLine("ferrowind: engine.UpdateLocales() returned result code " +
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

  addInitialRouteHook(defaultPlatformPlugin, hostMessenger);

  if (glfwDebouceTasker == nullptr) glfwDebouceTasker = new internal::Tasker(wakeMainLoop);
  startWindowManager(window, config.forcePixelRatio, glfwDebouceTasker);

  installInputCallbacks(window, config);
  return {};
}

}  // namespace ferrowind
