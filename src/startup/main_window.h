// The host's two GLFW windows and how they are made from the configuration: the main window
// (mode, OpenGL context hints, placement, always-on-top, transparency, icon, size limits)
// and the hidden 1 by 1 resource window whose context shares the main window's objects, for
// the engine's resource loading.
//
// Each window is owned by a `WindowHandle`, which destroys it with glfwDestroyWindow; in
// `mainWindows` the resource window is destroyed before the main window.
//
// Thread safety: main thread only (every operation calls GLFW), inside an open GLFWSession.
#pragma once

#include <memory>

#include "internal/errors/failure.h"
#include "src/startup/config.h"

struct GLFWwindow;

namespace ferrowind {

struct glfwWindowDeleter {
  void operator()(GLFWwindow* window) const;
};
using WindowHandle = std::unique_ptr<GLFWwindow, glfwWindowDeleter>;

struct mainWindows {
  WindowHandle window;
  WindowHandle resourceWindow;  // null when it could not be created
};

// The title the window has until the application sets its own.
inline constexpr const char* kInitialWindowTitle = "Loading..";

// Creates the main window from `c`, then the resource window, then sets the icon and the
// size limits. With `showWithFirstFrame` the window is created hidden (and placed), for the
// caller to show once the first frame is in it; a window that starts hidden stays hidden
// either way. In full-screen mode the primary monitor's video mode size is written back
// into `c.windowInitialDimensions`. A resource window that cannot be made is only a warning
// ("ferrowind: WARNING ..."). Errors: "invalid window mode flutter.windowMode",
// "creating glfw window: ...", "getting images from icon provider: ...".
internal::Expected<mainWindows> createWindows(config& c, bool showWithFirstFrame = false);

// The resource window: hidden, undecorated, 1 by 1, sharing `window`'s context. On failure
// the two hints stay set and the GLFW error is wrapped as "error creating the resource
// window".
internal::Expected<GLFWwindow*> createResourceWindow(GLFWwindow* window);

}  // namespace ferrowind
