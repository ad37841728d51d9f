// GLFWSession: GLFW's lifetime for one run of the host (glfwInit when it opens, glfwTerminate
// when it is destroyed), the main loop's wait for window events (`WaitEvents`, the
// platform's windowEventWait), and `wakeMainLoop`, the one way any thread makes the main loop
// turn.
//
// Reply queues, handler tasks, engine threads and the debouncer's timer wake the main loop
// from other threads, some of them after the loop has ended; a wake-up must then not race
// glfwTerminate nor find the wait gone. Every hand-over queue to the main thread is
// therefore made with `wakeMainLoop`, never with the wait's own wake-up or glfwPostEmptyEvent.
//
// Thread safety: `Open`, `WaitEvents` and the destructor on the main thread only.
// `wakeMainLoop` from any thread at any time; a process-wide reader/writer lock guards the
// open session's wait, taken shared by every wake-up and exclusively when a session opens or
// closes.
#pragma once

#include <memory>
#include <optional>

#include "internal/errors/failure.h"
#include "src/loop/window_event_wait.h"

namespace ferrowind {

class GLFWSession {
 public:
  // glfwInit, then the platform's event wait. Errors: "glfw init" wrapping GLFW's reason;
  // the wait's own (see newDefaultEventWait).
  static internal::Expected<std::unique_ptr<GLFWSession>> Open();
  // Ends the wake-ups first, then calls glfwTerminate.
  ~GLFWSession();
  GLFWSession(const GLFWSession&) = delete;
  GLFWSession& operator=(const GLFWSession&) = delete;

  // Sleeps until a window event or a wake-up, or for at most `timeoutSeconds`, and processes
  // the window events (see windowEventWait::Wait). Main thread.
  void WaitEvents(std::optional<double> timeoutSeconds) { eventWait->Wait(timeoutSeconds); }

 private:
  explicit GLFWSession(std::unique_ptr<windowEventWait> eventWait)
      : eventWait(std::move(eventWait)) {}

  std::unique_ptr<windowEventWait> eventWait;  // never null
};

// Wakes the open session's wait; nothing when no session is open. Any thread.
void wakeMainLoop();

// GLFW's description of its last error on this thread. Main thread.
internal::Failure glfwFailure();

}  // namespace ferrowind
