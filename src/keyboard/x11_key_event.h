// The X terms of a GLFW key event, for an input method: GLFW's scan code on X11 is the X
// keycode; the keysym is the one at the key's current level (shift, caps lock, num lock,
// level three and the layout group read from XKB); the state carries the modifiers GLFW
// reported (as they were before the event) plus XKB's lock, level-three and group bits.
//
// Thread safety: main thread only (it uses GLFW's X display connection).
#pragma once

#include "src/textinput/input_method.h"

typedef struct _XDisplay Display;

namespace ferrowind {

// `display` may be null (no X display): the keysym is then 0 and only the GLFW modifiers
// make up the state.
xKeyEvent xKeyEventOf(Display* display, int xKeycode, int glfwModifiers, bool release);

// The GLFW modifier bits of an X modifier state (shift, control, alt as Mod1, super as Mod4),
// and back: the X core masks of the GLFW bits that GLFW reads from X.
int glfwModifiersOf(uint32_t xState);
uint32_t xModifiersOfGlfw(int glfwModifiers);

}  // namespace ferrowind
