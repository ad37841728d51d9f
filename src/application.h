// Application: the host application record and its run operation, the spine of the host. Run
// initialises GLFW, opens the main window and a hidden resource window sharing its OpenGL
// context, builds the engine record, the messenger, the texture registry and the event loop,
// starts the engine, wires the locale, plugins, window metrics and input, then runs the main
// loop until the main window is asked to close, and tears everything down in reverse order
// on every way out.
//
// NewApplication and Run (the free function) are the entry operations: the default
// configuration, then the caller's options, then the six built-in plugins.
//
// Thread safety: NewApplication, Run and Application::Run must be called on the process's
// main thread (GLFW and the engine's platform task runner require it), once.
#pragma once

#include <memory>
#include <vector>

#include "embedder/embedder.h"
#include "internal/errors/failure.h"
#include "src/config.h"
#include "src/option.h"

struct GLFWwindow;

namespace ferrowind {

class Application {
 public:
  explicit Application(::ferrowind::config c) : config(std::move(c)) {}
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Returns when the main window was closed (no error) or start-up failed. An engine that
  // refuses to start ends the process with status 1 instead.
  internal::Expected<void> Run();

  ::ferrowind::config config;  // read-only once built
  // Set by Run; the window pointers are null again once Run has returned.
  std::unique_ptr<embedder::FlutterEngine> engine;
  GLFWwindow* window = nullptr;
  GLFWwindow* resourceWindow = nullptr;  // null when it could not be created
};

// The default configuration with `options` applied, then the six built-in plugins.
std::unique_ptr<Application> NewApplication(std::vector<Option> options);

// NewApplication(options)->Run().
internal::Expected<void> Run(std::vector<Option> options);

// The resource window: hidden, undecorated, 1 by 1, sharing `window`'s context. On failure
// the two hints stay set and the GLFW error is wrapped as "error creating the resource
// window". Main thread.
internal::Expected<GLFWwindow*> createResourceWindow(GLFWwindow* window);

}  // namespace ferrowind
