// Pointer input: presents the mouse to the engine as one pointer device. GLFW's cursor-enter,
// cursor-position, mouse-button and scroll callbacks on the main window become the engine's
// pointer events: add and remove as the pointer enters and leaves, hover and move motion,
// down and up with the set of buttons held, and scroll signals. Positions are converted from
// screen coordinates into framebuffer pixels with the window manager's
// pixelsPerScreenCoordinate; a wheel's offsets become scroll deltas in physical pixels, the
// engine's unit, through the pixel ratio, so that a notch scrolls as far at every scale.
//
// The state machine works on a windowManager and plain positions and returns the events to
// send, so that it runs without a window; the GLFW callbacks read the cursor position, run
// it on the process-wide window manager and hand each event to the engine record reached
// through the window's user pointer, ignoring the results.
//
// Thread safety: none; everything here runs on the main thread, like the window manager
// whose pointer fields it reads and writes.
#pragma once

#include <GLFW/glfw3.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "embedder/embedder.h"
#include "src/window/window_manager.h"

namespace ferrowind {

using PointerEvents = std::vector<embedder::PointerEvent>;

// The engine's button bit for GLFW button number `button`: 0 (left) primary 1, 1 (right)
// secondary 2, 2 (middle) 4, any other n up to GLFW's last button 1 << n. None for a number
// GLFW never reports.
std::optional<int64_t> pointerButtonBit(int button);

// A positioned event of `phase` at (x, y) in screen coordinates, without signal, carrying the
// buttons now held.
embedder::PointerEvent pointerEventAt(const windowManager& manager, int32_t phase, double x,
                                      double y);

// Positioned events with presence bookkeeping: an add first when the pointer is not added,
// nothing for an add when it is, a hover before a remove; updates pointerCurrentlyAdded.
PointerEvents pointerEvents(windowManager& manager, int32_t phase, double x, double y);

// A scroll signal at (x, y) with the current phase and buttons; deltas as given.
embedder::PointerEvent scrollPointerEvent(const windowManager& manager, double x, double y,
                                          double deltaX, double deltaY);

// The scroll signal of a wheel's GLFW offsets at (x, y): each delta is offset ×
// −scrollAmount × the pixel ratio of the last metrics.
embedder::PointerEvent wheelScrollEvent(const windowManager& manager, double x, double y,
                                        double xoffset, double yoffset, double scrollAmount);

// The pointer entered (add; phase hover unless a button is held) or left (hover and remove
// unless a button is held: a drag that leaves the window keeps the pointer) at (x, y).
PointerEvents cursorEnterEvents(windowManager& manager, bool entered, double x, double y);

// Press (1) and release (0) of the button with `bit` at (x, y); any other action gives
// nothing. A press of a button already held and a release of one not held change nothing:
// GLFW can report either (for example a release whose press went to another window), and
// letting them through would send a second down or leave a phantom button held.
PointerEvents buttonPhaseEvents(windowManager& manager, int action, int64_t bit, double x,
                                double y);

// GLFW adapters over the state machine on the process-wide window manager; each does nothing
// before startWindowManager has made it. Main thread.
void sendPointerEvent(GLFWwindow* window, int32_t phase, double x, double y);
void sendPointerEventScroll(GLFWwindow* window, double deltaX, double deltaY);
void sendPointerEventWheel(GLFWwindow* window, double xoffset, double yoffset);
void glfwCursorEnterCallback(GLFWwindow* window, int entered);
void glfwCursorPosCallback(GLFWwindow* window, double x, double y);
void glfwMouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers);
void handleButtonPhase(GLFWwindow* window, int action, int64_t buttonBit);

// Main thread; installs cursor-enter, cursor-position, mouse-button and scroll callbacks, in
// this order. A scroll offset becomes a delta of offset × −scrollAmount × pixel ratio.
void installPointerCallbacks(GLFWwindow* window, double scrollAmount);

}  // namespace ferrowind
