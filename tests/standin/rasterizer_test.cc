// The engine's render side as the stand-in plays it: the GL context around start and shutdown,
// the resource loader's thread, frames that need a current context, the callback after the
// next present, the render runner's tasks, and textures whose image outlives the host's call.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/standin/test_host.h"

namespace ferrowind::standin::testing {
namespace {

TEST(RasterizerTest, ContextIsCurrentDuringRunAndShutdownOnTheCallersThread) {
  TestHost host("sleep 0\n");
  ASSERT_EQ(host.Run(), kSuccess);
  // Set up inside the call, with the GL functions looked up there.
  EXPECT_EQ(host.make_current_here.load(), 1);
  EXPECT_GT(host.resolved_here.load(), 0);
  // The loader resolves on its own thread, once its context is current.
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("resource_context").empty(); }));
  auto loader = host.EventsNamed("resource_context").at(0);
  EXPECT_EQ(loader["result"], true);
  EXPECT_EQ(loader["resolved"], false);  // the test host knows only glIsTexture
  EXPECT_EQ(host.resolved_elsewhere.load(), 1);
  ASSERT_EQ(host.Shutdown(), kSuccess);
  EXPECT_EQ(host.make_current_here.load(), 2);
  EXPECT_EQ(host.make_current_elsewhere.load(), 0);
}

TEST(RasterizerTest, AContextThatIsNotMadeCurrentIsReportedAtRunAndShutdown) {
  TestHost host("sleep 0\n");
  host.make_current_result = false;
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_EQ(host.Shutdown(), kSuccess);
  std::vector<std::string> details;
  for (const auto& v : host.EventsNamed("violation")) {
    EXPECT_EQ(v["rule"], "gl-make-current-false");
    details.push_back(v["detail"]);
  }
  EXPECT_EQ(details, (std::vector<std::string>{
                         "make_current answered false during FlutterEngineRun",
                         "make_current answered false during FlutterEngineShutdown"}));
}

struct Calls {
  std::atomic<int> n{0};
  std::atomic<uint64_t> frames_before{0};
  TestHost* host = nullptr;
};

void CountCall(void* ud) {
  auto* calls = static_cast<Calls*>(ud);
  calls->frames_before = calls->host->EventsNamed("frame").size();
  ++calls->n;
}

TEST(RasterizerTest, NextFrameCallbackRunsOnceInAPlatformTaskAfterAPresent) {
  TestHost host("sleep 30\nframe\nframe\n");
  ASSERT_EQ(host.Run(), kSuccess);
  Calls calls;
  calls.host = &host;
  EXPECT_EQ(FlutterEngineSetNextFrameCallback(host.engine(), nullptr, nullptr), kInvalidArguments);
  ASSERT_EQ(FlutterEngineSetNextFrameCallback(host.engine(), CountCall, &calls), kSuccess);
  // Not during the call, and not before a frame.
  EXPECT_EQ(calls.n.load(), 0);
  ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("frame").size() == 2 && calls.n > 0; }));
  EXPECT_EQ(calls.n.load(), 1);
  EXPECT_GE(calls.frames_before.load(), 1u);
}

TEST(RasterizerTest, AFrameThatIsNotDrawnDoesNotCountForTheNextFrameCallback) {
  TestHost host("sleep 30\nframe\nsend a hex:01\n");
  ASSERT_EQ(host.Run(), kSuccess);
  Calls calls;
  calls.host = &host;
  ASSERT_EQ(FlutterEngineSetNextFrameCallback(host.engine(), CountCall, &calls), kSuccess);
  host.make_current_result = false;
  ASSERT_TRUE(host.Pump([&] { return !host.received().empty(); }));
  host.RunPending();
  EXPECT_EQ(calls.n.load(), 0);
}

// A texture's image stays with the engine until its removal has run on the render runner, so
// a frame already queued when the host unregisters still paints the GL name.
TEST(RasterizerTest, ATextureNameIsSafeToDeleteOnlyAfterTheRemovalRan) {
  struct Case {
    const char* name;
    bool in_render_task;  // delete in a render task posted after unregistering
    bool violation;
  };
  const Case cases[] = {
      {"deleted right after unregistering", false, true},
      {"deleted in a render task", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host("texture 3 8 8\n");
    host.texture_result = true;
    ASSERT_EQ(host.Run(), kSuccess);
    ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("texture").empty(); }));
    // A frame is queued (not yet run) when the host lets go of the texture.
    FlutterWindowMetricsEvent m{sizeof(FlutterWindowMetricsEvent), 8, 8, 1.0};
    ASSERT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &m), kSuccess);
    std::optional<FlutterTask> frame = host.WaitTask();
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(FlutterEngineUnregisterExternalTexture(host.engine(), 3), kSuccess);
    if (c.in_render_task) {
      ASSERT_EQ(FlutterEnginePostRenderThreadTask(
                    host.engine(), [](void*) { TestHost::DeleteTextureName(103); }, nullptr),
                kSuccess);
    } else {
      TestHost::DeleteTextureName(103);
    }
    EXPECT_EQ(FlutterEngineRunTask(host.engine(), &*frame), kSuccess);
    ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("frame").size() == 2; }));
    host.Pump([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(host.HasViolation("texture-deleted-painted"), c.violation);
    // After the removal no frame paints the name, deleted or not.
    ASSERT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &m), kSuccess);
    ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("frame").size() == 3; }));
    EXPECT_EQ(host.EventsNamed("violation").size(), c.violation ? 1u : 0u);
  }
}

// Render work goes to the render runner the host described, unless its identifier is the
// platform runner's: then the engine treats both as one.
std::atomic<int> render_posts{0};
void CountRenderPost(FlutterTask, uint64_t, void*) { ++render_posts; }

TEST(RasterizerTest, RunnersWithOneIdentifierAreOne) {
  struct Case {
    const char* name;
    size_t render_identifier;
    bool merged;
  };
  const Case cases[] = {{"same identifier", 0, true}, {"other identifier", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render_posts = 0;
    TestHost host("frame\n");
    FlutterTaskRunnerDescription render{};
    ASSERT_EQ(host.Run([&](auto&, auto& a) {
      auto* runners = const_cast<FlutterCustomTaskRunners*>(a.custom_task_runners);
      render = *runners->platform_task_runner;
      render.identifier = c.render_identifier;
      render.post_task_callback = CountRenderPost;
      runners->render_task_runner = &render;
    }),
              kSuccess);
    const bool drawn = host.Pump([&] { return !host.EventsNamed("frame").empty(); },
                                 std::chrono::milliseconds(c.merged ? 3000 : 100));
    EXPECT_EQ(drawn, c.merged);
    EXPECT_EQ(render_posts.load(), c.merged ? 0 : 1);
    EXPECT_EQ(host.EventsNamed("run").at(0)["same_task_runner"], false);
  }
}

}  // namespace
}  // namespace ferrowind::standin::testing
