/*
 * Ties GLFW's init and terminate to one session object and publishes that session's wait through a
 * global pointer, which wake-ups from other threads read under a shared lock.
 */
#include "src/startup/glfw_session.h"

#include <GLFW/glfw3.h>

#include <mutex>
#include <shared_mutex>
#include <string>

#include "src/startup/x_error_handler.h"

namespace ferrowind {
namespace {

// Never destroyed: a late wake-up may come from a thread that outlives the main function.
std::shared_mutex& glfwLifeLock = *new std::shared_mutex;
windowEventWait* liveWait = nullptr;  // guarded by glfwLifeLock; the open session's

}  // namespace

internal::Failure glfwFailure() {
  const char* description = nullptr;
  int code = glfwGetError(&description);
  if (description != nullptr) return internal::Failure(description);
  return internal::Failure("GLFW error " + std::to_string(code));
}

internal::Expected<std::unique_ptr<GLFWSession>> GLFWSession::Open() {
  if (!glfwInit()) return internal::Wrapped("glfw init", glfwFailure());
  installXErrorHandlerForGLFW();
  auto eventWait = newDefaultEventWait();
  if (!eventWait) {
    // No session exists yet whose destructor would terminate GLFW.
    glfwTerminate();
    return std::unexpected(eventWait.error());
  }
  std::unique_ptr<GLFWSession> session(new GLFWSession(std::move(*eventWait)));
  std::unique_lock lock(glfwLifeLock);
  liveWait = session->eventWait.get();
  return session;
}

GLFWSession::~GLFWSession() {
  {
    // The exclusive lock waits out any wake-up still inside Wake; later ones find null.
    std::unique_lock lock(glfwLifeLock);
    liveWait = nullptr;
  }
  // Reset by hand, because members are destroyed only after this body, which would be after
  // glfwTerminate.
  eventWait.reset();
  glfwTerminate();
}

void wakeMainLoop() {
  // Held across Wake, so the wait cannot be destroyed meanwhile.
  std::shared_lock lock(glfwLifeLock);
  if (liveWait != nullptr) liveWait->Wake();
}

}  // namespace ferrowind
