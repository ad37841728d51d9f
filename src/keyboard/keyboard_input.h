// Keyboard input of the main window: GLFW's key callback hands every key event first to the
// text-input plugin (editing keys, Enter, Escape) and then, with the same arguments, to the
// raw key event plugin; the character callback hands typed characters to the text-input
// plugin. Both act on the process-wide built-in plugins.
//
// Thread safety: main thread only, like every GLFW callback.
#pragma once

struct GLFWwindow;

namespace ferrowind {

// Installs the key callback, then the character callback, on `window`. They stay installed
// until the window is destroyed. Main thread.
void installKeyboardCallbacks(GLFWwindow* window);

}  // namespace ferrowind
