// GLFWSession: GLFW's lifetime for one run of the host (glfwInit when it opens, glfwTerminate
// when it is destroyed), and `wakeMainLoop`, the one way any thread makes the main loop turn.
//
// Reply queues, handler tasks, engine threads and the debouncer's timer wake the main loop
// from other threads, some of them after the loop has ended; glfwPostEmptyEvent must then
// not race glfwTerminate. Every hand-over queue to the main thread is therefore made with
// `wakeMainLoop`, never with glfwPostEmptyEvent itself.
//
// Thread safety: `Open` and the destructor on the main thread only. `wakeMainLoop` from any
// thread at any time; a process-wide reader/writer lock guards the alive flag, taken shared
// by every wake-up and exclusively when a session opens or closes.
#pragma once

#include <memory>

#include "internal/errors/failure.h"

namespace ferrowind {

class GLFWSession {
 public:
  // glfwInit. Error: "glfw init" wrapping GLFW's reason.
  static internal::Expected<std::unique_ptr<GLFWSession>> Open();
  // Ends the wake-ups first, then calls glfwTerminate.
  ~GLFWSession();
  GLFWSession(const GLFWSession&) = delete;
  GLFWSession& operator=(const GLFWSession&) = delete;

 private:
  GLFWSession() = default;
};

// glfwPostEmptyEvent while a session is open; nothing otherwise. Any thread.
void wakeMainLoop();

// GLFW's description of its last error on this thread. Main thread.
internal::Failure glfwFailure();

}  // namespace ferrowind
