// Application: the host application record and its run operation, the spine of the host.
// Run takes GLib's main context for the main loop, opens the input method and a GLFW
// session, creates the windows, wires the engine record, the messenger, the texture registry
// and the event loop together, starts the engine, performs the post-start wiring (locale,
// plugins, window manager, input callbacks) and turns the main loop until the main window is
// asked to close. The owners of those resources are declared in acquisition order, so they
// are released in reverse on every way out: engine shutdown, engine-pointer box, resource
// window, main window, GLFW, input method, GLib's context.
//
// NewApplication and Run (the free function) are the entry operations: the default
// configuration, then the caller's options, then the built-in plugins.
//
// Thread safety: NewApplication, Run and Application::Run must be called on the process's
// main thread (GLFW and the engine's platform task runner require it), once.
#pragma once

#include <memory>
#include <vector>

#include "embedder/embedder.h"
#include "internal/errors/failure.h"
#include "src/startup/config.h"
#include "src/startup/locale.h"
#include "src/startup/option.h"
#include "src/startup/plugin_interfaces.h"

struct GLFWwindow;

namespace ferrowind {

class portalSettings;
class accessibilityFeatures;

class Application {
 public:
  explicit Application(::ferrowind::config c);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Returns when the main window was closed (no error) or start-up failed. An engine that
  // refuses to start ends the process with status 1 instead.
  internal::Expected<void> Run();

  ::ferrowind::config config;  // read-only once built
  // Set by Run. The engine record is shared with the messenger and lives until the process
  // ends; the window pointers are null again once Run has returned.
  std::shared_ptr<embedder::FlutterEngine> engine;
  GLFWwindow* window = nullptr;
  GLFWwindow* resourceWindow = nullptr;  // null when it could not be created

 private:
  // The user's preferred locales, found once before the engine starts (its locale
  // resolution reads a copy); never empty. Main thread.
  std::vector<LocaleCodes> preferredLocales;

  // The steps after the engine has started; the first error stops them.
  internal::Expected<void> wireAfterStart(plugin::BinaryMessenger& hostMessenger,
                                          TextureRegistry* registry);

  // Follows the desktop's appearance settings from start-up on; main thread.
  std::unique_ptr<portalSettings> desktopSettings;
  // Made once the engine runs; told of the screen reader and of the portal's settings.
  std::unique_ptr<accessibilityFeatures> a11yFeatures;
};

// The default configuration with `options` applied, then the built-in plugins.
std::unique_ptr<Application> NewApplication(std::vector<Option> options);

// NewApplication(options)->Run().
internal::Expected<void> Run(std::vector<Option> options);

}  // namespace ferrowind
