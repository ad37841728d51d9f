#include "embedder/embedder.h"

#include "embedder/embedder_proxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/temp_bundle.h"

namespace ferrowind::embedder {
namespace {

using nlohmann::json;
using testsupport::TempBundle;

// A host without a window: plain callbacks, the engine's tasks queued and run on the test
// thread, incoming platform messages recorded.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bundle.exportEnvironment("");
    engine = newHostRecord();
    // Run takes the address of box, not of the record, so box is a member that stays in place for
    // the whole test.
    box = engine.get();
  }

  // The callbacks capture this fixture, so a record must not outlive it. The thread that calls
  // this function counts as the task runner's thread.
  std::unique_ptr<FlutterEngine> newHostRecord() {
    auto e = NewFlutterEngine();
    const auto mainThread = std::this_thread::get_id();
    e->GLMakeCurrent = e->GLClearCurrent = e->GLPresent = [] { return true; };
    e->GLMakeResourceCurrent = [] { return true; };
    e->GLFboCallback = [] { return 0; };
    e->GLProcResolver = [](const std::string&) { return nullptr; };
    e->GLExternalTextureFrameCallback = [](int64_t, size_t, size_t) {
      return std::optional<FlutterOpenGLTexture>();
    };
    e->TaskRunnerRunOnCurrentThread = [mainThread] { return std::this_thread::get_id() == mainThread; };
    // Only queues the task: it may come from another thread, and pumpUntil later runs it on the
    // test thread.
    e->TaskRunnerPostTask = [this](FlutterTask task, uint64_t target) {
      std::lock_guard<std::mutex> lock(mu);
      tasks.push_back({task, target});
    };
    e->PlatfromMessage = [this](std::shared_ptr<PlatformMessage> m) {
      std::lock_guard<std::mutex> lock(mu);
      incoming.push_back(std::move(m));
    };
    e->AssetsPath = bundle.assets();
    e->IcuDataPath = bundle.icu();
    return e;
  }

  void TearDown() override {
    // Shutdown comes before the transcript is read, so violations it causes are counted too. Tests
    // that shut down themselves set shutDown, which keeps a second call away.
    if (engine->Engine != nullptr && !shutDown) engine->Shutdown();
    for (auto& r : bundle.events("violation")) {
      // The expected rule is tolerated, not demanded; with an empty name nothing is excused.
      if (!expectedViolation.empty() && r["rule"] == expectedViolation) continue;
      ADD_FAILURE() << "engine rule broken: " << r.dump();
    }
  }

  // The scenario is written before Run so that the engine finds it at start. A failed ASSERT
  // returns from this helper only, not from the calling test.
  void start(const std::vector<std::string>& vmArguments = {}, const std::string& scenario = "") {
    bundle.writeScenario(scenario);
    ASSERT_EQ(engine->Run(&box, vmArguments), 0);
    ASSERT_NE(engine->Engine, nullptr);
  }

  // Plays the main loop: runs posted tasks once their target time has come, earliest first,
  // until `done` holds (5 s at most).
  template <class Pred>
  bool pumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      // Due tasks are copied out and run after the lock is released: RunTask may post a new task,
      // and the post callback takes the same non-recursive mutex.
      std::vector<FlutterTask> due;
      {
        std::lock_guard<std::mutex> lock(mu);
        // A stable sort keeps tasks with equal targets in the order they were posted.
        std::stable_sort(tasks.begin(), tasks.end(),
                         [](const Posted& a, const Posted& b) { return a.target < b.target; });
        const uint64_t now = FlutterEngineGetCurrentTime();
        // The list is sorted, so the first task past now splits it: with targets 10, 20 and 30 and
        // now at 20, the first two run and 30 stays queued.
        auto later = std::find_if(tasks.begin(), tasks.end(),
                                  [now](const Posted& p) { return p.target > now; });
        for (auto it = tasks.begin(); it != later; ++it) due.push_back(it->task);
        tasks.erase(tasks.begin(), later);
      }
      for (const FlutterTask& t : due) EXPECT_EQ(engine->RunTask(t), 0);
      // Called without the lock held, so a predicate may take mu itself.
      if (done()) return true;
      // Sleeps only when nothing was due, so a chain of tasks that post one another runs without
      // delay.
      if (due.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  TempBundle bundle;
  std::unique_ptr<FlutterEngine> engine;
  FlutterEngine* box = nullptr;  // the engine-pointer box
  bool shutDown = false;
  std::string expectedViolation;

  // target is on the engine clock, in nanoseconds, as FlutterEngineGetCurrentTime counts.
  struct Posted {
    FlutterTask task;
    uint64_t target;
  };
  std::mutex mu;  // guards tasks, incoming
  std::vector<Posted> tasks;
  std::vector<std::shared_ptr<PlatformMessage>> incoming;
};

// Trimming stops at the first non-empty argument: two empty strings before A vanish, while the one
// between A and B is kept. The program name is put in front even when nothing is left.
TEST_F(EngineTest, CommandLineDropsOnlyLeadingEmptyArguments) {
  struct Case {
    std::vector<std::string> vm;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {{"", "", "A"}, {"ferrowind", "A"}},
      {{"A", "", "B"}, {"ferrowind", "A", "", "B"}},
      {{}, {"ferrowind"}},
      {{"", ""}, {"ferrowind"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.vm));
    // Each case starts with no transcript, so the single run record below is its own.
    std::filesystem::remove(bundle.transcript());
    auto e = newHostRecord();
    FlutterEngine* b = e.get();
    ASSERT_EQ(e->Run(&b, c.vm), 0);
    ASSERT_EQ(e->Shutdown(), 0);
    auto runs = bundle.events("run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["argv"].get<std::vector<std::string>>(), c.argv);
    EXPECT_EQ(runs[0]["assets_path"], bundle.assets());
    EXPECT_EQ(runs[0]["icu_data_path"], bundle.icu());
    EXPECT_EQ(runs[0]["struct_sizes"],
              json({{"project_args", 312}, {"open_gl", 104}, {"task_runner", 48}, {"custom_task_runners", 40}}));
    EXPECT_EQ(runs[0]["same_task_runner"], true);
  }
}

// A forced 2 leaves no engine handle, while 1 and 3 come back with one; such a record still needs
// Shutdown although Run failed.
TEST_F(EngineTest, EngineRefusalWithoutHandleIsInvalidArguments) {
  struct Case {
    const char* forced;
    Result want;
    bool handle;
  };
  for (const Case& c : {Case{"2", 2, false}, Case{"1", 1, true}, Case{"3", 3, true}}) {
    SCOPED_TRACE(c.forced);
    // The variable holds for the whole process, so it is unset after the loop; the loop uses
    // EXPECT, not ASSERT, so that a failed check can't skip that.
    setenv("STANDIN_ENGINE_RUN_RESULT", c.forced, 1);
    auto e = newHostRecord();
    FlutterEngine* b = e.get();
    EXPECT_EQ(e->Run(&b, {}), c.want);
    EXPECT_EQ(e->Engine != nullptr, c.handle);
    if (e->Engine != nullptr) e->Shutdown();
  }
  unsetenv("STANDIN_ENGINE_RUN_RESULT");
}

TEST_F(EngineTest, OperationsReachTheEngineAsRecords) {
  start();
  // Both bounds are cut to microseconds like the timestamp: 5,000,900 ns becomes 5000, and an
  // event stamped at 5,000,950 ns, also 5000, passes.
  const uint64_t before = FlutterEngineGetCurrentTime();
  ASSERT_EQ(engine->SendPointerEvent({2, 1.5, 2.5, 1, 0.5, -3.0, 5}), 0);
  const uint64_t after = FlutterEngineGetCurrentTime();
  ASSERT_TRUE(engine->SupportsDisplays());
  ASSERT_EQ(engine->NotifyDisplayUpdate({{7, 59.95, 2560, 1440, 2.0}, {9, 60, 1920, 1080, 1.0}}), 0);
  EXPECT_EQ(engine->NotifyDisplayUpdate({}), kInvalidArguments);  // never zero displays
  ASSERT_EQ(engine->SendWindowMetricsEvent({800, 600, 2.0, 9}), 0);
  ASSERT_EQ(engine->UpdateLocales({{"en", "", "Latn"}, {"sr", "RS", "Latn", "ekavsk"}}), 0);
  ASSERT_EQ(engine->SendPlatformMessage({"test/empty", {}, 0}), 0);
  ASSERT_EQ(engine->SendPlatformMessage({"test/bytes", {0x0a, 0xff}, 0}), 0);

  auto pointer = bundle.events("pointer");
  ASSERT_EQ(pointer.size(), 1u);
  EXPECT_EQ(pointer[0]["phase"], 2);
  EXPECT_EQ(pointer[0]["x"], 1.5);
  EXPECT_EQ(pointer[0]["y"], 2.5);
  EXPECT_EQ(pointer[0]["signal_kind"], 1);
  EXPECT_EQ(pointer[0]["scroll_delta_x"], 0.5);
  EXPECT_EQ(pointer[0]["scroll_delta_y"], -3.0);
  EXPECT_EQ(pointer[0]["buttons"], 5);
  // The caller passes neither device nor kind; both are filled in on the way to the engine.
  EXPECT_EQ(pointer[0]["device"], 0);
  EXPECT_EQ(pointer[0]["device_kind"], 1);
  EXPECT_EQ(pointer[0]["struct_size"], 120);
  const uint64_t ts = pointer[0]["timestamp"];
  EXPECT_GE(ts, before / 1000);  // the engine clock read during the call, in microseconds
  EXPECT_LE(ts, after / 1000);

  auto displays = bundle.events("displays");
  // Still one record after two calls: the empty update was refused before it reached the engine.
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(displays[0]["update_type"], 0);  // startup, the only kind the engine takes
  EXPECT_EQ(displays[0]["displays"], json::parse(R"([
      {"id":7,"refresh_rate":59.95,"width":2560,"height":1440,"device_pixel_ratio":2.0},
      {"id":9,"refresh_rate":60.0,"width":1920,"height":1080,"device_pixel_ratio":1.0}])"));
  // The whole object is compared, so an extra or missing field fails too. The time stamp differs
  // from run to run and is taken from the record itself.
  EXPECT_EQ(bundle.events("window_metrics").at(0),
            json({{"event", "window_metrics"}, {"t_ns", bundle.events("window_metrics").at(0)["t_ns"]},
                  {"width", 800}, {"height", 600}, {"pixel_ratio", 2.0}, {"struct_size", 96},
                  {"display_id", 9}}));
  // An empty country stays an empty string, while a variant that was not given arrives as null.
  EXPECT_EQ(bundle.events("locales").at(0)["locales"],
            json::parse(R"([{"language_code":"en","country_code":"","script_code":"Latn","variant_code":null},
                            {"language_code":"sr","country_code":"RS","script_code":"Latn","variant_code":"ekavsk"}])"));

  auto messages = bundle.events("message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["channel"], "test/empty");
  EXPECT_EQ(messages[0]["hex"], "");
  EXPECT_EQ(messages[0]["response_handle"], false);
  EXPECT_EQ(messages[1]["channel"], "test/bytes");
  EXPECT_EQ(messages[1]["hex"], "0aff");
}

TEST_F(EngineTest, KeyDataReachesTheEngineAndItsAnswerComesBack) {
  start({}, "keydata-handled true\nframe\n");
  // Found in the engine library at run time.
  ASSERT_TRUE(engine->SupportsKeyData());
  // The frame step begins once the answer has been set.
  ASSERT_TRUE(pumpUntil([&] { return bundle.events("scenario").size() == 2; }));
  std::vector<bool> answers;
  // Captures nothing and gets the vector through the user data pointer, as a plain C callback
  // would.
  const auto record = [](bool handled, void* answers) {
    static_cast<std::vector<bool>*>(answers)->push_back(handled);
  };
  const double before = static_cast<double>(FlutterEngineGetCurrentTime()) / 1000;
  ASSERT_EQ(engine->SendKeyEvent({kFlutterKeyEventTypeDown, 0x70004, 0x61, "\u0444", false},
                                 record, &answers),
            0);
  const double after = static_cast<double>(FlutterEngineGetCurrentTime()) / 1000;
  ASSERT_EQ(engine->SendKeyEvent({kFlutterKeyEventTypeUp, 0x70004, 0x61, std::nullopt, true},
                                 record, &answers),
            0);
  ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));

  auto keys = bundle.events("keydata");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0]["type"], "down");
  EXPECT_EQ(keys[0]["physical"], 0x70004);
  EXPECT_EQ(keys[0]["logical"], 0x61);
  EXPECT_EQ(keys[0]["character"], "\u0444");
  EXPECT_EQ(keys[0]["synthesized"], false);
  EXPECT_EQ(keys[0]["struct_size"], 56);
  const double ts = keys[0]["timestamp_us"];  // microseconds of the engine clock
  EXPECT_GE(ts, before);
  EXPECT_LE(ts, after);
  EXPECT_EQ(keys[1]["type"], "up");
  EXPECT_EQ(keys[1]["character"], nullptr);
  EXPECT_EQ(keys[1]["synthesized"], true);

  // An engine library from before key data: nothing is called.
  engine->sendKeyEvent = nullptr;
  EXPECT_FALSE(engine->SupportsKeyData());
  EXPECT_EQ(engine->SendKeyEvent({}, nullptr, nullptr), kInvalidArguments);
  EXPECT_EQ(bundle.events("keydata").size(), 2u);
}

TEST_F(EngineTest, RepliesToHostMessagesReachTheirDataCallback) {
  start({}, "reply test/data hex:0a0b\n");
  struct Case {
    const char* channel;
    internal::Bytes want;
  };
  // The scenario names a reply only for test/data; test/empty is answered with no bytes. The
  // optional tells that empty reply from none at all.
  for (const Case& c : {Case{"test/empty", {}}, Case{"test/data", {0x0a, 0x0b}}}) {
    SCOPED_TRACE(c.channel);
    std::optional<internal::Bytes> got;
    DataCallback callback{[&](internal::Bytes reply) { got = std::move(reply); }};
    // The handle refers to callback by address, so the reply must arrive before callback leaves
    // scope; pumpUntil waits for it.
    auto handle = engine->CreatePlatformMessageResponseHandle(&callback);
    ASSERT_TRUE(handle.has_value());
    ASSERT_NE(*handle, 0u);
    ASSERT_EQ(engine->SendPlatformMessage({c.channel, {0x01}, *handle}), 0);
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, c.want);
    engine->ReleasePlatformMessageResponseHandle(*handle);
  }
}

TEST_F(EngineTest, MessagesFromTheApplicationReachPlatfromMessage) {
  start({}, "post test/in hex:0102\nsend test/ask text:hi\nawait\n");
  ASSERT_TRUE(pumpUntil([&] {
    std::lock_guard<std::mutex> lock(mu);
    return incoming.size() == 2;
  }));
  EXPECT_EQ(incoming[0]->Channel, "test/in");
  EXPECT_EQ(incoming[0]->Message, (internal::Bytes{1, 2}));
  // Every message of the engine carries a handle, also one nobody waits for.
  ASSERT_TRUE(incoming[0]->ExpectsResponse());
  ASSERT_EQ(engine->SendPlatformMessageResponse(incoming[0]->ResponseHandle, {}), 0);
  EXPECT_EQ(incoming[1]->Channel, "test/ask");
  EXPECT_EQ(incoming[1]->Message, (internal::Bytes{'h', 'i'}));
  ASSERT_TRUE(incoming[1]->ExpectsResponse());
  ASSERT_EQ(engine->SendPlatformMessageResponse(incoming[1]->ResponseHandle, {}), 0);
  auto replies = bundle.events("reply");
  // Two responses were sent but one reply is recorded: nobody awaited the posted message.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["seq"], 1);
  EXPECT_EQ(replies[0]["hex"], "");
}

// The stand-in records a violation for any call with its handle after shutdown, which the
// tear-down reports.
TEST_F(EngineTest, MessagesAndReplyHandlesAfterShutdownNeverReachTheEngine) {
  start();
  DataCallback callback{[](internal::Bytes) {}};
  auto early = engine->CreatePlatformMessageResponseHandle(&callback);
  ASSERT_TRUE(early.has_value());
  ASSERT_EQ(engine->Shutdown(), 0);
  // Set at once, so that tear-down does not shut down again even if an ASSERT below ends the test.
  shutDown = true;
  EXPECT_EQ(engine->SendPlatformMessage({"test/late", {1}, 0}), ResultEngineClosed);
  auto late = engine->CreatePlatformMessageResponseHandle(&callback);
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().text(), "failed to create a response handle");
  ::testing::internal::CaptureStdout();
  // Released after shutdown this prints nothing, whereas a release the engine refuses prints a
  // message.
  engine->ReleasePlatformMessageResponseHandle(*early);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(bundle.events("message").empty());
}

TEST_F(EngineTest, FailedHandleReleaseIsPrintedWithoutLineEnd) {
  start();
  expectedViolation = "release-unknown-handle";
  ::testing::internal::CaptureStdout();
  // No create call returned this value, so the engine refuses it.
  engine->ReleasePlatformMessageResponseHandle(0x1234);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "ferrowind: failed to collect platform response message handle");
}

// A current engine library: the semantics tree comes as whole updates (the older pair is
// not set, or the engine would refuse to start), actions go per view, the framework's focus
// requests and locale resolution reach the record, and after shutdown no resolution does.
TEST_F(EngineTest, CurrentEngineCallsGoThroughTheirNewerForms) {
  std::vector<SemanticsNode> nodes;
  // Callbacks are set before start, since the scenario can send semantics as soon as the engine
  // runs.
  engine->SemanticsNodeUpdate = [&](const SemanticsNode& n) { nodes.push_back(n); };
  std::vector<std::pair<bool, int32_t>> focusRequests;
  engine->ViewFocusChangeRequest = [&](bool focused, int32_t direction) {
    focusRequests.emplace_back(focused, direction);
  };
  std::vector<std::vector<Locale>> offered;  // written on the engine's thread
  std::mutex offeredMu;
  // Picks the last entry, index 1 of two, so that a default answer of 0 could not pass for it.
  engine->ResolveLocale = [&](const std::vector<Locale>& supported) -> std::optional<size_t> {
    std::lock_guard<std::mutex> lock(offeredMu);
    offered.push_back(supported);
    return supported.size() - 1;
  };
  start({}, "semantics [{\"id\":0,\"heading_level\":3,\"label\":\"Top\"}]\n"
            "resolve-locale [\"en\", \"fr-CA\"]\nfocus-out backward\n");
  ASSERT_TRUE(engine->UsesWholeSemanticsUpdates());
  ASSERT_TRUE(pumpUntil([&] { return nodes.size() == 2 && !focusRequests.empty(); }));
  EXPECT_EQ(nodes[0].headingLevel, 3);
  EXPECT_EQ(nodes[1].id, SemanticsBatchEnd);
  EXPECT_EQ(focusRequests, (std::vector<std::pair<bool, int32_t>>{{false, kBackward}}));
  ASSERT_TRUE(pumpUntil([&] { return !bundle.events("resolved_locale").empty(); }));
  EXPECT_EQ(bundle.events("resolved_locale")[0]["index"], 1);
  {
    std::lock_guard<std::mutex> lock(offeredMu);
    // The tag fr-CA arrives split into language and country; en has a language only.
    EXPECT_EQ(offered.at(0), (std::vector<Locale>{{"en"}, {"fr", "CA"}}));
  }

  ASSERT_EQ(engine->UpdateSemanticsEnabled(true), 0);
  ASSERT_EQ(engine->DispatchSemanticsAction(0, kFlutterSemanticsActionTap), 0);
  const auto actions = bundle.events("semantics_action");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]["view_id"], 0);  // only the per-view call names one
  ASSERT_EQ(engine->SendViewFocusEvent(true, kForward), 0);
  EXPECT_EQ(bundle.events("view_focus").at(0)["direction"], kForward);

  ASSERT_EQ(engine->Shutdown(), 0);
  shutDown = true;
  // The list is valid and has one entry, so the null answer does not stem from an empty list. This
  // entry point gets no user data and can't reach the record through a box.
  FlutterLocale en{sizeof(FlutterLocale), "en", nullptr, nullptr, nullptr};
  const FlutterLocale* list[] = {&en};
  // The record may be gone once the engine is: nothing asks it any more.
  EXPECT_EQ(proxy_compute_platform_resolved_locale_callback(list, 1), nullptr);
}

}  // namespace
}  // namespace ferrowind::embedder
