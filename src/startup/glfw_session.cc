#include "src/startup/glfw_session.h"

#include <GLFW/glfw3.h>

#include <mutex>
#include <shared_mutex>
#include <string>

namespace ferrowind {
namespace {

// Never destroyed: a late wake-up may come from a thread that outlives the main function.
std::shared_mutex& glfwLifeLock = *new std::shared_mutex;
bool glfwAlive = false;  // guarded by glfwLifeLock

}  // namespace

internal::Failure glfwFailure() {
  const char* description = nullptr;
  int code = glfwGetError(&description);
  if (description != nullptr) return internal::Failure(description);
  return internal::Failure("GLFW error " + std::to_string(code));
}

internal::Expected<std::unique_ptr<GLFWSession>> GLFWSession::Open() {
  if (!glfwInit()) return internal::Wrapped("glfw init", glfwFailure());
  std::unique_lock lock(glfwLifeLock);
  glfwAlive = true;
  return std::unique_ptr<GLFWSession>(new GLFWSession);
}

GLFWSession::~GLFWSession() {
  {
    std::unique_lock lock(glfwLifeLock);
    glfwAlive = false;
  }
  glfwTerminate();
}

void wakeMainLoop() {
  std::shared_lock lock(glfwLifeLock);
  if (glfwAlive) glfwPostEmptyEvent();
}

}  // namespace ferrowind
