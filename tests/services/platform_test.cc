// The platform handler's GLFW side that the application cannot choose end to end: the pop
// behaviours (no option sets them) and a handler left waiting when the main loop ends. The test
// thread plays the main loop: it drains the handler's queue while the handler runs on a thread
// of its own, as the channel would run it.
#include "src/services/platform.h"
#include "internal/opengl/opengl.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace ferrowind {
namespace {

using plugin::ChannelValue;
using plugin::RawJson;

class PlatformWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(glfwInit());
    window = internal::opengl::createWindow(320, 200, "platform test", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    platform.window = window;
    platform.glfwTasker = std::make_unique<internal::Tasker>([this] {
      queued++;
      glfwPostEmptyEvent();
    });
    // Let the window manager take the window before anything asks it to change.
    waitUntil([&] { return glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_TRUE; });
  }
  void TearDown() override {
    if (window != nullptr) glfwDestroyWindow(window);
    glfwTerminate();
  }

  // Runs `handler` on a thread of its own while this thread turns like the main loop.
  internal::Expected<ChannelValue> callOnHandlerTask(
      std::function<internal::Expected<ChannelValue>()> handler) {
    auto result = std::async(std::launch::async, std::move(handler));
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      glfwWaitEventsTimeout(0.025);
      platform.glfwTasker->ExecuteTasks();
    }
    return result.get();
  }

  // Main loop turns until `done` holds or two seconds have passed.
  static bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      glfwWaitEventsTimeout(0.025);
    }
    return true;
  }

  platformPlugin platform;
  GLFWwindow* window = nullptr;
  std::atomic<int> queued{0};
};

struct PopCase {
  const char* name;
  popBehavior behavior;
  std::function<bool(GLFWwindow*)> applied;
};

void PrintTo(const PopCase& c, std::ostream* os) { *os << c.name; }

class PopBehaviorTable : public PlatformWindowTest, public testing::WithParamInterface<PopCase> {};

TEST_P(PopBehaviorTable, AppliesTheBehaviourOnTheMainThreadAndAnswersNull) {
  const PopCase& c = GetParam();
  platform.popBehavior = c.behavior;
  ASSERT_FALSE(c.applied(window));
  auto reply =
      callOnHandlerTask([&] { return platform.handleSystemNavigatorPop(RawJson{"null"}); });
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  EXPECT_TRUE(reply->IsNull());
  EXPECT_EQ(queued.load(), 1);
  // The window manager acts on an iconify request in its own time.
  EXPECT_TRUE(waitUntil([&] { return c.applied(window); }));
}

INSTANTIATE_TEST_SUITE_P(
    Pop, PopBehaviorTable,
    testing::Values(
        PopCase{"Hide", PopBehaviorHide,
                [](GLFWwindow* w) { return glfwGetWindowAttrib(w, GLFW_VISIBLE) == GLFW_FALSE; }},
        PopCase{"Iconify", PopBehaviorIconify,
                [](GLFWwindow* w) { return glfwGetWindowAttrib(w, GLFW_ICONIFIED) == GLFW_TRUE; }},
        PopCase{"Close", PopBehaviorClose,
                [](GLFWwindow* w) { return glfwWindowShouldClose(w) == GLFW_TRUE; }}),
    [](const testing::TestParamInfo<PopCase>& info) { return info.param.name; });

TEST_F(PlatformWindowTest, PopWithoutBehaviourLeavesTheWindowAlone) {
  auto reply = callOnHandlerTask([&] { return platform.handleSystemNavigatorPop(RawJson{}); });
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  EXPECT_TRUE(reply->IsNull());
  EXPECT_EQ(queued.load(), 0);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_VISIBLE), GLFW_TRUE);
  EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_ICONIFIED), GLFW_FALSE);
  EXPECT_FALSE(glfwWindowShouldClose(window));
}

TEST_F(PlatformWindowTest, PopWithAnUnknownBehaviourFailsNamingTheSettingsType) {
  platform.popBehavior = static_cast<popBehavior>(7);
  auto reply = callOnHandlerTask([&] { return platform.handleSystemNavigatorPop(RawJson{}); });
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().text(),
            "unknown pop behavior flutter.popBehavior not implemented by platform handler");
  EXPECT_EQ(queued.load(), 0);
}

// The main loop ends while a title request waits for its GLFW job: the handler is released
// with an error, its job never runs, and the hooks do not run either.
TEST_F(PlatformWindowTest, HandlerWaitingWhenTheMainLoopEndsIsReleasedWithAnError) {
  std::atomic<int> hookRuns{0};
  platform.flutterInitialized.push_back([&] { hookRuns++; });
  auto reply = std::async(std::launch::async, [&] {
    return platform.handleWindowSetTitle(RawJson{R"({"label":"never shown"})"});
  });
  while (queued.load() == 0) std::this_thread::yield();
  platform.glfwTasker->Close();
  ASSERT_EQ(reply.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  auto result = reply.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "main loop has ended");
  EXPECT_EQ(hookRuns.load(), 0);

  // A handler that starts afterwards is answered at once.
  auto late = platform.handleClipboardGetData(RawJson{R"("text/plain")"});
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().text(), "main loop has ended");
}

}  // namespace
}  // namespace ferrowind
