// GLFW's X11 handles of its connection and of a window, for the plugins that speak to the
// X server or name the window to another program. Declared here rather than through
// glfw3native.h, which would also pull in the Xrandr headers and Xlib's macros.
//
// Thread safety: main thread only, like every GLFW call.
#pragma once

// Xlib's types by their own declarations, so that Xlib's macros (None, Success, ...) stay
// out of the files that include this one.
struct GLFWwindow;
struct _XDisplay;

extern "C" struct _XDisplay* glfwGetX11Display(void);
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);
