// Keyboard input of the main window. GLFW's key callback hands every key event, in this
// order, to the screen reader's key event listeners, if any (a key they consume, with its
// characters, goes no further); to the input method (through the text-input plugin); unless the input method
// consumed it, to the text-input plugin's editing step (editing keys, Enter, Escape; its Cut,
// Copy, Paste and Select All shortcuts see the key the layout names, so that on AZERTY Select
// All is the key that types 'a'); then, consumed or not, to the keyboard-state plugin's key
// data step (one key data event, or the empty event, for the engine) and to the raw key event
// plugin, which sends GLFW's own values unchanged. The character callback hands typed
// characters to the text-input plugin; the focus callback tells it when the window gains or
// loses focus, and has the keyboard-state plugin release the held keys when it loses it.
// All act on the process-wide built-in plugins.
//
// Thread safety: main thread only, like every GLFW callback.
#pragma once

struct GLFWwindow;

namespace ferrowind {

// Reads the keyboard layout, then installs the key callback, the character callback and
// the focus callback on `window`. They stay installed until the window is destroyed. Main
// thread.
void installKeyboardCallbacks(GLFWwindow* window);

}  // namespace ferrowind
