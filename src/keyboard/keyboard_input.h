// Keyboard input of the main window: GLFW's key callback hands every key event first to the
// input method (through the text-input plugin), then, unless the input method consumed it, to
// the text-input plugin's editing step (editing keys, Enter, Escape), and then, with the same
// arguments, to the raw key event plugin; the character callback hands typed characters to
// the text-input plugin; the focus callback tells it when the window gains or loses focus.
// All act on the process-wide built-in plugins.
//
// Thread safety: main thread only, like every GLFW callback.
#pragma once

struct GLFWwindow;

namespace ferrowind {

// Installs the key callback, the character callback and the focus callback on `window`. They stay installed
// until the window is destroyed. Main thread.
void installKeyboardCallbacks(GLFWwindow* window);

}  // namespace ferrowind
