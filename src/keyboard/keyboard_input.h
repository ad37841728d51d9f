// Keyboard input of the main window. GLFW's key and character callbacks feed the key path
// (key_path.h: the screen reader's key event listeners, then the input method, then key data
// and the raw key event, then, for keys the application leaves alone, the host's own editing
// and the key's characters), built over the process-wide text-input, keyboard-state and raw
// key event plugins. The focus callback tells the text-input plugin when the window gains or
// loses focus, and has the keyboard-state plugin release the held keys when it loses it.
//
// Thread safety: main thread only, like every GLFW callback.
#pragma once

struct GLFWwindow;

namespace ferrowind {

// Reads the keyboard layout, then installs the key callback, the character callback and
// the focus callback on `window`. They stay installed until the window is destroyed. Main
// thread.
void installKeyboardCallbacks(GLFWwindow* window);

// GLFW has processed the window events of one wait: a character after this belongs to no key
// press. Main thread, after each of the main loop's event waits.
void keyEventsProcessed();

// The engine is about to restart the application: keys still waiting for its answers are
// dropped (nothing is edited for them). After the plugins have forgotten the application's
// state (the key data record first). Main thread.
void keysEngineRestarted();
// The engine is shutting down: keys still waiting are dropped. Main thread.
void keysEngineShutDown();

}  // namespace ferrowind
