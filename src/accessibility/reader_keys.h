// The key path's first step while an assistive technology listens for keys: every key
// press, repeat (a press again, as X reports it) and release of the main window is offered
// to the key event listeners registered through ATK, as a KeyEventRecord read from the X
// server (keysym and modifier state through XKB, the server's time). A key a listener
// consumes goes no further. With no listener registered nothing is read and nothing waits.
//
// Thread safety: main thread only (GLFW's key callback; GLFW's X display).
#pragma once

namespace ferrowind::accessibility {

// GLFW's key callback values (the scan code is the X keycode); true when a listener
// consumed the key.
bool offerKeyToScreenReader(int scancode, int action, int modifiers);

}  // namespace ferrowind::accessibility
