// Small readings of the X server that the window and screen plugins share: 32-bit window
// properties (the window manager's state and frame, which come as lists of atoms or
// cardinals), and the pointer's position on the screen.
//
// Thread safety: main thread only when `display` is GLFW's connection; with a connection of
// its own, the thread that owns it.
#pragma once

#include <utility>
#include <vector>

struct _XDisplay;

namespace ferrowind::desktop_x11 {

// The items of a property of 32-bit items of `type` (longs on the client side); empty when
// it is absent or of another format.
std::vector<long> cardinalProperty(struct _XDisplay* display, unsigned long window,
                                   unsigned long property, unsigned long type);

// The pointer's position on the root window, in screen coordinates.
std::pair<int, int> pointerOnRoot(struct _XDisplay* display);

}  // namespace ferrowind::desktop_x11
