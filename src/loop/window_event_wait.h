// windowEventWait: how the main loop sleeps until a window event or a wake-up arrives, and
// how other threads wake it. The host has one, owned by its GLFW session; every hand-over to
// the main thread wakes it through `Wake` (the host's guarded `wakeMainLoop`).
//
// Two kinds, one chosen per platform; both work wherever GLFW runs on X11, so both are
// tested there:
//   - GLFW's own wait (glfwWaitEvents, glfwPostEmptyEvent): the only one GLFW offers on every
//     window system, so the one used where the host has no cheaper route.
//   - The X11 wait: sleeps in ppoll on the X connection and an eventfd of its own, and asks
//     GLFW to process window events only when the X server has sent some. A turn woken by a
//     hand-over alone (a reply, an engine task) then makes four system calls (Xlib's flush
//     and read, the ppoll, the eventfd's read), where GLFW's wait makes ten: it reads its
//     wake-up pipe twice, its joystick watch, and the X connection six times. At over a
//     microsecond each, that was most of what an awaited channel call waited for.
//
// Thread safety: made after glfwInit and destroyed before glfwTerminate, on the main thread;
// `Wait` from the main thread only (it runs GLFW's event processing and window callbacks);
// `Wake` from any thread while the object lives.
#pragma once

#include <memory>
#include <optional>

#include "internal/errors/failure.h"

namespace ferrowind {

class windowEventWait {
 public:
  virtual ~windowEventWait() = default;

  // Sleeps until a window event or a wake-up comes, or `timeoutSeconds` (none: no time-out)
  // has passed, then processes the window events that have come (GLFW runs the window
  // callbacks). Returns at once when a wake-up is pending or Xlib already holds events. Main
  // thread.
  virtual void Wait(std::optional<double> timeoutSeconds) = 0;

  // Ends the current or next `Wait`. Wake-ups made before that `Wait` are not lost; several
  // may end just one `Wait`. Any thread.
  virtual void Wake() = 0;
};

// GLFW's own wait. Main thread, after glfwInit.
std::unique_ptr<windowEventWait> newGLFWEventWait();

// The X11 wait, on GLFW's X connection. Main thread, after glfwInit with GLFW's X11 back end.
// Error: "cannot make the main loop's wake-up" wrapping the system's reason.
internal::Expected<std::unique_ptr<windowEventWait>> newX11EventWait();

// The wait the platform's build uses: the X11 wait on X11, GLFW's own elsewhere.
internal::Expected<std::unique_ptr<windowEventWait>> newDefaultEventWait();

}  // namespace ferrowind
