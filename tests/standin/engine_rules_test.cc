// Every engine rule the stand-in checks: breaking it leaves a `violation` record with the
// rule's name, the call is refused or survives, and the host goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/standin/test_host.h"

namespace ferrowind::standin::testing {
namespace {

// The caller gives the time as is, in microseconds when it is meant to be right, so that the
// pointer-time cases can pass a wrong one.
FlutterPointerEvent PointerAt(uint64_t timestamp) {
  FlutterPointerEvent e{};
  e.struct_size = sizeof(FlutterPointerEvent);
  e.phase = kHover;
  e.timestamp = timestamp;
  e.device_kind = kFlutterPointerDeviceKindMouse;
  return e;
}

// Window metrics of a 1-pixel view on `display`.
FlutterWindowMetricsEvent MetricsOn(FlutterEngineDisplayId display) {
  // Value-initialised, so the position and the insets are zero and cannot break a metrics rule by
  // accident.
  FlutterWindowMetricsEvent m{};
  m.struct_size = sizeof(m);
  m.width = m.height = 1;
  m.pixel_ratio = 1;
  m.display_id = display;
  return m;
}

// The handle of the application's first message, once the host has received it.
const FlutterPlatformMessageResponseHandle* FirstSendHandle(TestHost& host) {
  EXPECT_TRUE(host.Pump([&] { return !host.received().empty(); }));
  // A function that returns a value cannot use ASSERT, so a timeout is recorded above and yields
  // null here.
  return host.received().empty() ? nullptr : host.received()[0].handle;
}

// A key data event stamped now on the engine clock, in microseconds.
FlutterKeyEvent KeyAt(FlutterKeyEventType type, uint64_t physical, uint64_t logical) {
  FlutterKeyEvent e{};
  e.struct_size = sizeof(FlutterKeyEvent);
  e.timestamp = static_cast<double>(FlutterEngineGetCurrentTime()) / 1000;
  e.type = type;
  e.physical = physical;
  e.logical = logical;
  e.device_type = kFlutterKeyEventDeviceTypeKeyboard;
  return e;
}

FlutterEngineResult SendKey(TestHost& host, const FlutterKeyEvent& e) {
  return FlutterEngineSendKeyEvent(host.engine(), &e, nullptr, nullptr);
}

FlutterEngineResult SendRawKey(TestHost& host) {
  const std::string json = R"({"toolkit":"glfw","keyCode":65,"type":"keydown"})";
  FlutterPlatformMessage m{sizeof(FlutterPlatformMessage), "flutter/keyevent",
                           reinterpret_cast<const uint8_t*>(json.data()), json.size(), nullptr};
  return FlutterEngineSendPlatformMessage(host.engine(), &m);
}

// One way to break a rule. rule has to be the first violation recorded, so misuse must not break
// another rule before it; scenario has to give misuse what it needs, such as a frame for a task or
// a message for a handle.
struct RuleCase {
  const char* rule;
  const char* scenario;
  std::function<void(TestHost&)> misuse;
};

TEST(EngineRulesTest, EachBrokenRuleIsReported) {
  const uint8_t byte = 1;
  const RuleCase cases[] = {
      {"run-task-wrong-thread", "frame\n",
       [](TestHost& host) {
         std::optional<FlutterTask> task = host.WaitTask();
         // An ASSERT in these lambdas ends the lambda alone. The loop below still goes on to look
         // for the violation.
         ASSERT_TRUE(task.has_value());
         std::thread other([&] { EXPECT_EQ(FlutterEngineRunTask(host.engine(), &*task), kInvalidArguments); });
         other.join();
         // Refused, not lost: the right thread can still run it.
         EXPECT_EQ(FlutterEngineRunTask(host.engine(), &*task), kSuccess);
       }},
      {"run-task-unknown", "sleep 0\n",
       [](TestHost& host) {
         FlutterTask forged{nullptr, 12345};
         EXPECT_EQ(FlutterEngineRunTask(host.engine(), &forged), kInvalidArguments);
       }},
      {"run-task-unknown", "frame\n",
       [](TestHost& host) {
         std::optional<FlutterTask> task = host.WaitTask();
         ASSERT_TRUE(task.has_value());
         // The runner is genuine here and the id alone is wrong; the case above has a null runner
         // as well.
         task->task += 1000;
         EXPECT_EQ(FlutterEngineRunTask(host.engine(), &*task), kInvalidArguments);
       }},
      {"run-task-twice", "frame\n",
       [](TestHost& host) {
         std::optional<FlutterTask> task = host.WaitTask();
         ASSERT_TRUE(task.has_value());
         EXPECT_EQ(FlutterEngineRunTask(host.engine(), &*task), kSuccess);
         // The first run uses the task up, so the same id now counts as run, not as unknown.
         EXPECT_EQ(FlutterEngineRunTask(host.engine(), &*task), kInvalidArguments);
       }},
      {"off-platform-thread", "send a hex:01\n",
       [](TestHost& host) {
         // Pumped on the platform thread first, so that the answer is the one call made from the
         // wrong thread.
         auto handle = FirstSendHandle(host);
         std::thread other([&] { host.Answer(handle); });
         other.join();
         // Still taken as the reply: nothing is lost.
         EXPECT_EQ(host.EventsNamed("reply").size(), 1u);
       }},
      {"off-platform-thread", "sleep 0\n",
       [](TestHost& host) {
         // Metrics, like every call but posting tasks and asking the time, belong to the
         // platform thread.
         auto m = MetricsOn(TestHost::kDisplayId);
         std::thread other([&] { FlutterEngineSendWindowMetricsEvent(host.engine(), &m); });
         other.join();
       }},
      {"display-unknown", "sleep 0\n",
       [](TestHost& host) {
         // An id five past that of the host's display. It is reported, yet the metrics are
         // accepted.
         auto m = MetricsOn(TestHost::kDisplayId + 5);
         EXPECT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &m), kSuccess);
       }},
      {"message-unanswered", "post a hex:01\n",
       [](TestHost& host) {
         FirstSendHandle(host);
         // Leaves out the answers that Shutdown otherwise gives first, so the message just
         // received is still open when the engine stops.
         EXPECT_EQ(host.Shutdown(/*answer_first=*/false), kSuccess);
       }},
      {"response-unknown-handle", "sleep 0\n",
       [](TestHost& host) {
         // No object lies at this address, so the engine has to compare handles by value before it
         // reads through one.
         auto forged = reinterpret_cast<const FlutterPlatformMessageResponseHandle*>(0x1234);
         EXPECT_EQ(FlutterEngineSendPlatformMessageResponse(host.engine(), forged, nullptr, 0),
                   kInvalidArguments);
       }},
      {"message-answered-twice", "send a hex:01\n",
       [&](TestHost& host) {
         auto handle = FirstSendHandle(host);
         EXPECT_EQ(FlutterEngineSendPlatformMessageResponse(host.engine(), handle, &byte, 1),
                   kSuccess);
         // The first answer spends the handle. The second is refused, and the application sees one
         // reply.
         EXPECT_EQ(FlutterEngineSendPlatformMessageResponse(host.engine(), handle, &byte, 1),
                   kInvalidArguments);
         EXPECT_EQ(host.EventsNamed("reply").size(), 1u);
       }},
      {"call-after-shutdown", "sleep 0\n",
       [](TestHost& host) {
         ASSERT_EQ(host.Shutdown(), kSuccess);
         // The host still hands out the old engine handle after Shutdown, which lets the call
         // reach the engine and be recorded.
         FlutterWindowMetricsEvent m{sizeof(FlutterWindowMetricsEvent), 1, 1, 1.0};
         EXPECT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &m), kInvalidArguments);
         EXPECT_EQ(FlutterEngineShutdown(host.engine()), kInvalidArguments);
         // Recorded after task_stats; nothing else is.
         EXPECT_TRUE(host.EventsNamed("window_metrics").empty());
       }},
      {"release-unknown-handle", "sleep 0\n",
       [](TestHost& host) {
         FlutterPlatformMessageResponseHandle* handle = nullptr;
         ASSERT_EQ(FlutterPlatformMessageCreateResponseHandle(
                       host.engine(), [](const uint8_t*, size_t, void*) {}, nullptr, &handle),
                   kSuccess);
         EXPECT_EQ(FlutterPlatformMessageReleaseResponseHandle(host.engine(), handle), kSuccess);
         EXPECT_EQ(FlutterPlatformMessageReleaseResponseHandle(host.engine(), handle),
                   kInvalidArguments);
       }},
      {"message-unknown-handle", "sleep 0\n",
       [](TestHost& host) {
         auto forged = reinterpret_cast<const FlutterPlatformMessageResponseHandle*>(0x40);
         FlutterPlatformMessage m{sizeof(FlutterPlatformMessage), "c", nullptr, 0, forged};
         EXPECT_EQ(FlutterEngineSendPlatformMessage(host.engine(), &m), kInvalidArguments);
       }},
      {"pointer-time", "sleep 0\n",
       [](TestHost& host) {
         // Nanoseconds of the engine clock instead of microseconds lie far in the future.
         auto e = PointerAt(FlutterEngineGetCurrentTime());
         FlutterEngineSendPointerEvent(host.engine(), &e, 1);
       }},
      {"pointer-time", "sleep 0\n",
       [](TestHost& host) {
         // Two seconds in the past: a clock of 10 s gives 10,000,000 microseconds less 2,000,000,
         // so 8,000,000.
         auto e = PointerAt(FlutterEngineGetCurrentTime() / 1000 - 2'000'000);
         FlutterEngineSendPointerEvent(host.engine(), &e, 1);
       }},
      {"message-null-channel", "sleep 0\n",
       [](TestHost& host) {
         FlutterPlatformMessage m{sizeof(FlutterPlatformMessage), nullptr, nullptr, 0, nullptr};
         EXPECT_EQ(FlutterEngineSendPlatformMessage(host.engine(), &m), kInvalidArguments);
       }},
      {"message-null-data", "sleep 0\n",
       [](TestHost& host) {
         // Null data is wrong because the size is 3; with size 0, as in the message-unknown-handle
         // case, it is not what gets reported.
         FlutterPlatformMessage m{sizeof(FlutterPlatformMessage), "c", nullptr, 3, nullptr};
         EXPECT_EQ(FlutterEngineSendPlatformMessage(host.engine(), &m), kInvalidArguments);
         EXPECT_TRUE(host.EventsNamed("message").empty());
       }},
      {"keydata-down-pressed", "sleep 0\n",
       [](TestHost& host) {
         EXPECT_EQ(SendKey(host, KeyAt(kFlutterKeyEventTypeDown, 0x70004, 0x61)), kSuccess);
         // The same key goes down again with no up between. It is reported but still accepted.
         EXPECT_EQ(SendKey(host, KeyAt(kFlutterKeyEventTypeDown, 0x70004, 0x61)), kSuccess);
       }},
      {"keydata-up-unpressed", "sleep 0\n",
       [](TestHost& host) {
         // A repeat needs a down before it just as an up does, so both share this rule.
         SendKey(host, KeyAt(kFlutterKeyEventTypeRepeat, 0x70004, 0x61));
       }},
      {"keydata-mismatch", "sleep 0\n",
       [](TestHost& host) {
         SendKey(host, KeyAt(kFlutterKeyEventTypeDown, 0x70004, 0x61));
         // The same physical key comes up with logical key 0x71 after going down as 0x61. A host
         // must remember the logical key of the down, even if the layout changes in between.
         SendKey(host, KeyAt(kFlutterKeyEventTypeUp, 0x70004, 0x71));
       }},
      {"keydata-zero", "sleep 0\n",
       [](TestHost& host) { SendKey(host, KeyAt(kFlutterKeyEventTypeDown, 0, 0x61)); }},
      {"keydata-time", "sleep 0\n",
       [](TestHost& host) {
         // Nanoseconds instead of microseconds lie far in the future.
         FlutterKeyEvent e = KeyAt(kFlutterKeyEventTypeDown, 0x70004, 0x61);
         e.timestamp *= 1000;
         SendKey(host, e);
       }},
      {"keydata-after-raw", "sleep 0\n",
       [](TestHost& host) {
         // Before any key data, raw messages come from a host without it: no rule.
         EXPECT_EQ(SendRawKey(host), kSuccess);
         // Both keys zero is the permitted empty event; keydata-zero above breaks because the
         // logical key is set while the physical one is zero.
         EXPECT_EQ(SendKey(host, KeyAt(kFlutterKeyEventTypeDown, 0, 0)), kSuccess);
         // This message is paired with the empty event and uses it up, so the next one has no key
         // data of its own and is reported.
         EXPECT_EQ(SendRawKey(host), kSuccess);
         EXPECT_TRUE(host.EventsNamed("violation").empty());
         EXPECT_EQ(SendRawKey(host), kSuccess);
       }},
      {"semantics-action-unknown", "semantics [{\"id\":0}]\nframe\n",
       [](TestHost& host) {
         // The tree is there, but semantics were never turned on.
         ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
         EXPECT_EQ(FlutterEngineDispatchSemanticsAction(host.engine(), 0,
                                                        kFlutterSemanticsActionTap, nullptr, 0),
                   kInvalidArguments);
       }},
      {"semantics-action-unknown", "semantics [{\"id\":0,\"children\":[1]},{\"id\":1}]\nframe\n",
       [](TestHost& host) {
         // With semantics on, node 1 is accepted and node 7 refused, which puts the refusal down
         // to the id alone.
         ASSERT_EQ(FlutterEngineUpdateSemanticsEnabled(host.engine(), true), kSuccess);
         ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
         EXPECT_EQ(FlutterEngineDispatchSemanticsAction(host.engine(), 1,
                                                        kFlutterSemanticsActionTap, nullptr, 0),
                   kSuccess);
         EXPECT_EQ(FlutterEngineDispatchSemanticsAction(host.engine(), 7,
                                                        kFlutterSemanticsActionTap, nullptr, 0),
                   kInvalidArguments);
       }},
      {"gl-callback-failed", "frame\n",
       [](TestHost& host) {
         host.present_result = false;
         ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
       }},
      {"gl-make-current-false", "sleep 50\nframe\nsend a hex:01\n",
       [](TestHost& host) {
         // The sleep step holds the frame back, leaving time to set this after Run has returned.
         host.make_current_result = false;
         // A frame step ends once the frame is built: its drawing may follow the message.
         ASSERT_TRUE(host.Pump([&] {
           return !host.received().empty() && host.HasViolation("gl-make-current-false");
         }));
         // Reported, and the frame is not drawn through a context that is not current.
         EXPECT_TRUE(host.EventsNamed("frame").empty());
       }},
      {"task-early", "frame\nframe\nframe\nframe\nframe\nframe\n",
       [](TestHost& host) {
         // Every task the moment it is posted: some lie a millisecond or two ahead.
         for (int ran = 0; ran < 6 && !host.HasViolation("task-early");) {
           // Takes a task without regard to its due time, which is the misuse. An empty queue does
           // not count towards the six, so the loop keeps trying until six have run or the rule is
           // reported.
           if (auto task = host.TakeAnyTask()) {
             EXPECT_EQ(FlutterEngineRunTask(host.engine(), &*task), kSuccess);
             ++ran;
           }
         }
         // Still run: the frame is not lost.
         EXPECT_FALSE(host.EventsNamed("frame").empty());
       }},
      {"texture-deleted-painted", "texture 3 8 8\n",
       [](TestHost& host) {
         host.texture_result = true;
         // Wait until the engine has asked for the texture, so that it holds an image of it.
         ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("texture").empty(); }));
         // The host deletes the name while the engine still holds the texture's image.
         TestHost::DeleteTextureName(103);
         auto m = MetricsOn(TestHost::kDisplayId);
         // New metrics bring a second frame, and it is this one that paints the image of the
         // deleted name.
         ASSERT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &m), kSuccess);
         ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty() &&
                                            host.EventsNamed("frame").size() == 2; }));
       }},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.rule);
    // A fresh host for each case, so the records of one cannot satisfy another.
    TestHost host(c.scenario);
    ASSERT_EQ(host.Run(), kSuccess);
    c.misuse(host);
    auto violations = host.EventsNamed("violation");
    ASSERT_FALSE(violations.empty());
    // Later violations are let pass, since one misuse may lead to others.
    EXPECT_EQ(violations[0]["rule"], c.rule);
    EXPECT_FALSE(violations[0]["detail"].get<std::string>().empty());
  }
}

// What the callbacks the engine reads unchecked saw; the priority setter has no user data.
std::atomic<int> prioritiesSet{0};
// Atomic because the engine's own threads call these while the test thread reads.
std::atomic<int> damageAsked{0};
void SetPriority(FlutterThreadPriority) { ++prioritiesSet; }
void PopulateDamage(void*, const intptr_t, FlutterDamage* damage) {
  ++damageAsked;
  damage->num_rects = 0;
  damage->damage = nullptr;
}

TEST(EngineRulesTest, HostRecordsAreReadAsTheEngineReadsThem) {
  using Edit = std::function<void(FlutterRendererConfig&, FlutterProjectArgs&)>;
  struct Case {
    const char* name;
    Edit edit;
    bool record_short;
    bool texture;  // whether the texture callback (checked, at 72) is still seen
  };
  const Case cases[] = {
      {"full records", [](auto&, auto&) {}, false, true},
      // The OpenGL config of 2020 engines: the three callbacks after it are read anyway.
      {"open_gl of 80 bytes", [](auto& c, auto&) { c.open_gl.struct_size = 80; }, true, true},
      {"open_gl of 72 bytes", [](auto& c, auto&) { c.open_gl.struct_size = 72; }, true, false},
      {"custom task runners of 24 bytes",
       [](auto&, auto& a) {
         const_cast<FlutterCustomTaskRunners*>(a.custom_task_runners)->struct_size = 24;
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters are globals, so each case has to start them at zero.
    prioritiesSet = 0;
    damageAsked = 0;
    TestHost host("texture 3 8 8\n");
    host.texture_result = true;
    ASSERT_EQ(host.Run([&](FlutterRendererConfig& config, FlutterProjectArgs& args) {
      // Both callbacks are set in every case, before the edit shortens a record, so a short
      // struct_size is the one thing that could hide them.
      config.open_gl.populate_existing_damage = PopulateDamage;
      const_cast<FlutterCustomTaskRunners*>(args.custom_task_runners)->thread_priority_setter =
          SetPriority;
      c.edit(config, args);
    }),
              kSuccess);
    // Both records are awaited, since counters read before the engine has drawn and set up its
    // resource context could still be short.
    ASSERT_TRUE(host.Pump([&] {
      return !host.EventsNamed("frame").empty() && !host.EventsNamed("resource_context").empty();
    }));
    EXPECT_EQ(host.HasViolation("record-short"), c.record_short);
    // Called whatever struct_size says: once per frame, once on each engine thread.
    EXPECT_EQ(damageAsked.load(), 1);
    EXPECT_EQ(prioritiesSet.load(), 2);
    // The texture callback fills bytes 72 to 79. A record of 80 bytes holds it and one of 72 ends
    // right before it, so there the engine must act as if it were not set and result is false.
    EXPECT_EQ(host.EventsNamed("texture").at(0)["result"], c.texture);
  }
}

TEST(EngineRulesTest, AWellBehavedHostBreaksNoRule) {
  TestHost host("send a text:x\nawait\nframe\ntexture 1 2 2\n");
  // Set before Run so that the await step gets its reply; otherwise it would end in reply-timeout.
  host.auto_reply = B("y");
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("texture").empty(); }));
  auto e = PointerAt(FlutterEngineGetCurrentTime() / 1000);
  ASSERT_EQ(FlutterEngineSendPointerEvent(host.engine(), &e, 1), kSuccess);
  // Each press a down, a repeat and an up with one logical key; the empty event anywhere.
  for (FlutterKeyEventType type :
       {kFlutterKeyEventTypeDown, kFlutterKeyEventTypeRepeat, kFlutterKeyEventTypeUp}) {
    ASSERT_EQ(SendKey(host, KeyAt(type, 0x70004, 0x61)), kSuccess);
    // Every raw message follows a key data event of its own, so keydata-after-raw is kept for all
    // three.
    ASSERT_EQ(SendRawKey(host), kSuccess);
  }
  ASSERT_EQ(SendKey(host, KeyAt(kFlutterKeyEventTypeDown, 0, 0)), kSuccess);
  ASSERT_EQ(SendRawKey(host), kSuccess);
  // Shut down before the check, so that rules tested at the end, such as message-unanswered, are
  // covered too.
  ASSERT_EQ(host.Shutdown(), kSuccess);
  EXPECT_TRUE(host.EventsNamed("violation").empty());
}

TEST(EngineRulesTest, KeyDataIsRecordedAndAnsweredLater) {
  TestHost host("keydata-handled true\nframe\n");
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
  std::vector<bool> answers;
  FlutterKeyEvent e = KeyAt(kFlutterKeyEventTypeDown, 0x70004, 0x61);
  e.character = "a";
  ASSERT_EQ(FlutterEngineSendKeyEvent(
                host.engine(), &e,
                [](bool handled, void* answers) {
                  static_cast<std::vector<bool>*>(answers)->push_back(handled);
                },
                &answers),
            kSuccess);
  // Not during the call: on the platform thread, in a task.
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(host.Pump([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<bool>{true});
  auto keys = host.EventsNamed("keydata");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0]["type"], "down");
  EXPECT_EQ(keys[0]["character"], "a");
  EXPECT_EQ(keys[0]["handled"], true);
  // The sizeof that KeyAt put in the record, 56 bytes on a 64-bit build. A header with another
  // layout would show here.
  EXPECT_EQ(keys[0]["struct_size"], 56);
}

TEST(EngineRulesTest, UnansweredSendTimesOutAndTheScenarioGoesOn) {
  TestHost host("send a hex:01\nawait\nframe\n");
  ASSERT_EQ(host.Run(), kSuccess);
  // Longer than the engine's 5 s wait for a reply, with room for the frame step after it.
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); },
                        std::chrono::milliseconds(8000)));
  ASSERT_TRUE(host.HasViolation("reply-timeout"));
  auto v = host.EventsNamed("violation").at(0);
  EXPECT_EQ(v["detail"], "no reply after 5 s to send 1 (line 2)");
}

// Refused as the engine refuses them: kInvalidArguments, and nothing reaches the application.
TEST(EngineRulesTest, BadWindowMetricsAreRefused) {
  struct Case {
    const char* name;
    std::function<void(FlutterWindowMetricsEvent&)> edit;
    FlutterEngineResult result;
  };
  const Case cases[] = {
      {"zero pixel ratio", [](auto& m) { m.pixel_ratio = 0; }, kInvalidArguments},
      {"negative pixel ratio", [](auto& m) { m.pixel_ratio = -1; }, kInvalidArguments},
      {"not a number", [](auto& m) { m.pixel_ratio = std::nan(""); }, kInvalidArguments},
      {"negative inset", [](auto& m) { m.physical_view_inset_left = -1; }, kInvalidArguments},
      {"top inset past the height", [](auto& m) { m.physical_view_inset_top = 61; },
       kInvalidArguments},
      {"right inset past the width", [](auto& m) { m.physical_view_inset_right = 81; },
       kInvalidArguments},
      {"insets as large as the window", [](auto& m) {
         // The limits are inclusive: 60 equals the height and 80 the width, while 61 and 81 above
         // are refused.
         m.physical_view_inset_bottom = 60;
         m.physical_view_inset_left = 80;
       },
       kSuccess},
      // Insets past a short record are not read.
      {"short record", [](auto& m) {
         // The record ends where the top inset begins, so the -5 lies outside it and must not
         // cause a refusal.
         m.struct_size = offsetof(FlutterWindowMetricsEvent, physical_view_inset_top);
         m.physical_view_inset_top = -5;
       },
       kSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host("sleep 0\n");
    ASSERT_EQ(host.Run(), kSuccess);
    FlutterWindowMetricsEvent m = MetricsOn(TestHost::kDisplayId);
    // The 1 by 1 view of MetricsOn is enlarged so that the inset limits are two different numbers.
    m.width = 80;
    m.height = 60;
    c.edit(m);
    EXPECT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &m), c.result);
    // A refused call must leave no metrics in the log, so the result code and the record have to
    // agree.
    EXPECT_EQ(host.EventsNamed("window_metrics").size(), c.result == kSuccess ? 1u : 0u);
  }
}

TEST(EngineRulesTest, DisplaysAreCheckedAtTheEnginesRecordSize) {
  // The defaults are a valid display, so a case differs from the others in ids, count and
  // single_display alone.
  auto display = [](FlutterEngineDisplayId id, bool single = false) {
    return FlutterEngineDisplay{sizeof(FlutterEngineDisplay), id, single, 60, 800, 600, 1};
  };
  struct Padded {
    FlutterEngineDisplay display;
    uint64_t padding;
  };
  // The byte sums below rest on this layout: 56 bytes of display and 8 of padding.
  static_assert(sizeof(Padded) == 64);
  struct Case {
    const char* name;
    std::vector<FlutterEngineDisplay> displays;
    FlutterEngineResult result;
  };
  const Case cases[] = {
      {"two displays", {display(1), display(2)}, kSuccess},
      {"one single display", {display(9, true)}, kSuccess},
      {"duplicate ids", {display(1), display(1)}, kInvalidArguments},
      {"single display among two", {display(1, true), display(2)}, kInvalidArguments},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host("sleep 0\n");
    ASSERT_EQ(host.Run(), kSuccess);
    EXPECT_EQ(FlutterEngineNotifyDisplayUpdate(host.engine(), kFlutterEngineDisplaysUpdateTypeStartup,
                                               c.displays.data(), c.displays.size()),
              c.result);
  }
  // Records padded to 64 bytes: the engine still steps by 56 for its checks, where the
  // second record's struct_size (64) reads as an id equal to the first one's, and the low
  // byte of its id as single_display.
  TestHost host("sleep 0\n");
  ASSERT_EQ(host.Run(), kSuccess);
  // With steps of 56 the second record starts in the first one's padding. Its id is read at byte
  // 56 + 8 = 64, where the second struct_size is 64 and equals the first id; its single_display is
  // read at byte 72, the low byte of 0x100, so 0. The ids therefore look like duplicates and
  // nothing else is wrong.
  Padded padded[3] = {{display(64), 0}, {display(0x100), 0}, {}};
  padded[0].display.struct_size = padded[1].display.struct_size = sizeof(Padded);
  EXPECT_EQ(FlutterEngineNotifyDisplayUpdate(host.engine(), kFlutterEngineDisplaysUpdateTypeStartup,
                                             &padded[0].display, 2),
            kInvalidArguments);
  // Now the checks see ids 1 and 64 and no single display, so the same records pass.
  padded[0].display.display_id = 1;
  ASSERT_EQ(FlutterEngineNotifyDisplayUpdate(host.engine(), kFlutterEngineDisplaysUpdateTypeStartup,
                                             &padded[0].display, 2),
            kSuccess);
  // The values are read at the host's stride.
  EXPECT_EQ(host.EventsNamed("displays").back()["displays"][1]["id"], 0x100);
}

TEST(EngineRulesTest, UnknownEngineHandleIsRefused) {
  // No host is made here, so there is no log to search and the result codes are all that can be
  // checked. The address is not that of an engine, so it has to be looked up, not read through.
  auto forged = reinterpret_cast<FlutterEngine>(0x10);
  FlutterTask task{nullptr, 1};
  EXPECT_EQ(FlutterEngineRunTask(forged, &task), kInvalidArguments);
  EXPECT_EQ(FlutterEngineShutdown(nullptr), kInvalidArguments);
}

}  // namespace
}  // namespace ferrowind::standin::testing
