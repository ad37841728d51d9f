// Who shows the main window first. The host shows it with the application's first frame
// (startup/first_frame_show.h), unless the application has shown or hidden it itself before
// that (window control's show and hide): then the application's choice stands. Either way
// the lifecycle hears when the window is on screen.
//
// Thread safety: main thread only (GLFW); the flag belongs to the main thread.
#pragma once

#include <optional>
#include <utility>

struct GLFWwindow;

namespace ferrowind {

// The application shows the window: GLFW shows it, the lifecycle hears of it, and the host no
// longer shows it on its own.
void showMainWindowForApplication(GLFWwindow* window);
// The application hides the window: GLFW hides it, and the host no longer shows it on its own.
void hideMainWindowForApplication(GLFWwindow* window);

// The host's own first show, at `position` (screen coordinates) when given: nothing when the
// application has already chosen; otherwise GLFW shows it and the lifecycle hears of it.
void showMainWindowForHost(GLFWwindow* window, std::optional<std::pair<int, int>> position);

}  // namespace ferrowind
