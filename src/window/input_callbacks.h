// installInputCallbacks: the one place where the main window's GLFW input callbacks are
// installed, in the order the run sequence gives them: key and character (text input and
// key events), iconify (lifecycle), then the pointer callbacks (cursor enter, cursor
// position, mouse button, scroll).
//
// Thread safety: main thread, once, after the window manager has been started.
#pragma once

#include "src/startup/config.h"

struct GLFWwindow;

namespace ferrowind {

void installInputCallbacks(GLFWwindow* window, const config& c);

}  // namespace ferrowind
