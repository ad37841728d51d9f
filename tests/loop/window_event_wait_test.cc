// Both kinds of the main loop's wait, on a real X server: wake-ups from another thread end
// it, window events run their callbacks, and events that Xlib has already read off the
// connection (which ppoll can no longer see) are not left waiting. A wait that wrongly
// sleeps hangs the test until the runner's time-out; where that would otherwise happen, a
// late wake-up ends the wait and the missing callback fails the test.
#include "src/loop/window_event_wait.h"
#include "internal/opengl/opengl.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

// Last: Xlib defines macros (None, Bool, Success) that would rewrite names in the headers above.
#include <X11/Xlib.h>

extern "C" Display* glfwGetX11Display(void);

namespace ferrowind {
namespace {

struct waitKind {
  std::string name;
  std::function<std::unique_ptr<windowEventWait>()> make;
};

const waitKind waitKinds[] = {
    {"GLFW", [] { return newGLFWEventWait(); }},
    {"X11",
     [] {
       auto made = newX11EventWait();
       return made ? std::move(*made) : nullptr;
     }},
};

void PrintTo(const waitKind& kind, std::ostream* out) { *out << kind.name; }

std::atomic<int> resizes{0};

class WindowEventWaitTest : public testing::TestWithParam<waitKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(glfwInit());
    // No OpenGL context: the waits need none, and the driver GLFW would load for one is
    // unloaded again at glfwTerminate, leaving its allocations for the leak checker.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    window = internal::opengl::createWindow(320, 200, "event wait test", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    resizes = 0;
    glfwSetWindowSizeCallback(window, [](GLFWwindow*, int, int) { resizes++; });
    eventWait = GetParam().make();
    ASSERT_NE(eventWait, nullptr);
    // The window's own start-up events (map, expose) are handled before each case.
    for (int i = 0; i < 5; ++i) eventWait->Wait(0.02);
  }
  void TearDown() override {
    eventWait.reset();
    if (window != nullptr) glfwDestroyWindow(window);
    glfwTerminate();
  }

  GLFWwindow* window = nullptr;
  std::unique_ptr<windowEventWait> eventWait;
};

TEST_P(WindowEventWaitTest, TimeOutsAndWakeUpsEndTheWait) {
  eventWait->Wait(0.01);  // nothing comes: the time-out ends it

  eventWait->Wake();  // made before the wait: not lost
  eventWait->Wait(std::nullopt);

  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    eventWait->Wake();
  });
  eventWait->Wait(std::nullopt);
  waker.join();
}

TEST_P(WindowEventWaitTest, WindowEventsRunTheirCallbacks) {
  glfwSetWindowSize(window, 400, 260);
  for (int i = 0; i < 100 && resizes == 0; ++i) eventWait->Wait(0.1);
  EXPECT_GT(resizes, 0);
}

TEST_P(WindowEventWaitTest, EventsXlibHasAlreadyReadAreHandledAtOnce) {
  glfwSetWindowSize(window, 420, 280);
  // The server's answer to the sync comes after the resize's event, so Xlib has read that
  // event off the connection into its queue by the time XSync returns.
  XSync(glfwGetX11Display(), False);
  ASSERT_GT(XEventsQueued(glfwGetX11Display(), QueuedAlready), 0);

  std::mutex mu;
  std::condition_variable doneCh;
  bool done = false;  // guarded by mu
  std::thread lateWaker([&] {
    std::unique_lock lock(mu);
    if (!doneCh.wait_for(lock, std::chrono::seconds(2), [&] { return done; })) eventWait->Wake();
  });
  eventWait->Wait(std::nullopt);
  EXPECT_GT(resizes, 0);
  {
    std::lock_guard lock(mu);
    done = true;
  }
  doneCh.notify_one();
  lateWaker.join();
}

INSTANTIATE_TEST_SUITE_P(Kinds, WindowEventWaitTest, testing::ValuesIn(waitKinds),
                         [](const testing::TestParamInfo<waitKind>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace ferrowind
