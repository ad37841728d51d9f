// When the main window first appears: with the engine's first frame, or after the wait
// without one, once either way; against the stand-in engine, whose callback after the next
// frame runs in a platform task. The test's thread plays the main thread: it runs the
// engine's tasks once due and iterates GLib's default context, which holds the timeout.
#include "src/startup/first_frame_show.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/temp_bundle.h"

namespace ferrowind {
namespace {

using namespace std::chrono_literals;

class FirstFrameShowTest : public ::testing::Test {
 protected:
  void start(const std::string& scenario) {
    bundle.exportEnvironment(scenario);
    engine = embedder::NewFlutterEngine();
    box = engine.get();
    const auto mainThread = std::this_thread::get_id();
    engine->GLMakeCurrent = engine->GLClearCurrent = engine->GLPresent = [] { return true; };
    engine->GLMakeResourceCurrent = [] { return false; };
    engine->GLFboCallback = [] { return 0; };
    engine->TaskRunnerRunOnCurrentThread = [mainThread] {
      return std::this_thread::get_id() == mainThread;
    };
    engine->TaskRunnerPostTask = [this](FlutterTask task, uint64_t target) {
      std::lock_guard lock(mu);
      tasks.push_back({task, target});
    };
    engine->PlatfromMessage = [](std::shared_ptr<embedder::PlatformMessage>) {};
    engine->AssetsPath = bundle.assets();
    engine->IcuDataPath = bundle.icu();
    ASSERT_EQ(engine->Run(&box, {}), kSuccess);
  }

  void TearDown() override {
    if (engine) engine->Shutdown();
  }

  // Plays the main loop for `length`: due engine tasks, then GLib's ready sources.
  void turnFor(std::chrono::milliseconds length) {
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
      std::vector<FlutterTask> due;
      {
        std::lock_guard lock(mu);
        const uint64_t now = embedder::FlutterEngineGetCurrentTime();
        std::stable_sort(tasks.begin(), tasks.end(),
                         [](auto& a, auto& b) { return a.second < b.second; });
        auto later = std::find_if(tasks.begin(), tasks.end(),
                                  [now](auto& t) { return t.second > now; });
        for (auto it = tasks.begin(); it != later; ++it) due.push_back(it->first);
        tasks.erase(tasks.begin(), later);
      }
      for (const FlutterTask& t : due) EXPECT_EQ(engine->RunTask(t), kSuccess);
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(1ms);
    }
  }

  size_t frames() { return bundle.events("frame").size(); }

  testsupport::TempBundle bundle;
  std::unique_ptr<embedder::FlutterEngine> engine;
  embedder::FlutterEngine* box = nullptr;
  std::mutex mu;  // guards tasks
  std::vector<std::pair<FlutterTask, uint64_t>> tasks;
};

TEST_F(FirstFrameShowTest, ShownOnceWithTheFirstFrame) {
  start("sleep 500\nframe\nframe\n");
  std::vector<size_t> framesWhenShown;
  firstFrameShow show([&] { framesWhenShown.push_back(frames()); }, 60s);
  show.Arm(*engine);
  turnFor(50ms);
  EXPECT_TRUE(framesWhenShown.empty());
  turnFor(1000ms);
  ASSERT_EQ(frames(), 2u);
  // After the first frame was presented, and not again for the second.
  ASSERT_EQ(framesWhenShown.size(), 1u);
  EXPECT_GE(framesWhenShown[0], 1u);
}

TEST_F(FirstFrameShowTest, ShownAfterTheWaitWithoutAFrameAndNotAgainWhenOneComes) {
  start("sleep 1500\nframe\n");
  int shown = 0;
  firstFrameShow show([&] { ++shown; }, 300ms);
  show.Arm(*engine);
  turnFor(50ms);
  EXPECT_EQ(shown, 0);
  turnFor(600ms);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(frames(), 0u);
  turnFor(1500ms);
  EXPECT_EQ(frames(), 1u);
  EXPECT_EQ(shown, 1);
}

TEST_F(FirstFrameShowTest, AnEngineWithoutTheCallbackShowsAtOnce) {
  start("sleep 0\n");
  engine->setNextFrameCallback = nullptr;
  int shown = 0;
  firstFrameShow show([&] { ++shown; }, 60s);
  show.Arm(*engine);
  EXPECT_EQ(shown, 1);
}

TEST_F(FirstFrameShowTest, NothingIsShownOnceItIsGone) {
  start("sleep 100\nframe\n");
  int shown = 0;
  {
    firstFrameShow show([&] { ++shown; }, 50ms);
    show.Arm(*engine);
  }
  turnFor(500ms);
  EXPECT_EQ(frames(), 1u);
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace ferrowind
