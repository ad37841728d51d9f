// Starting the stand-in engine, the scenario steps, and the transcript a host leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugin/standard_method_codec.h"
#include "tests/standin/test_host.h"

namespace ferrowind::standin::testing {
namespace {

using nlohmann::json;
using Edit = std::function<void(FlutterRendererConfig&, FlutterProjectArgs&)>;

// One row of the refusal table: edit spoils one argument of a start that would otherwise be
// accepted, and result is the code expected back. The name only labels a failure through
// SCOPED_TRACE.
struct RunCase {
  const char* name;
  Edit edit;
  FlutterEngineResult result;
};

bool PresentWithInfo(void*, const FlutterPresentInfo*) { return true; }
uint32_t FboWithInfo(void*, const FlutterFrameInfo*) { return 0; }

TEST(EngineRunTest, RefusesBadArgumentsWithoutAHandle) {
  static const char* no_aot_argv[] = {"ferrowind"};
  const RunCase cases[] = {
      {"renderer type", [](auto& c, auto&) { c.type = kSoftware; }, kInvalidArguments},
      {"make_current", [](auto& c, auto&) { c.open_gl.make_current = nullptr; }, kInvalidArguments},
      {"clear_current", [](auto& c, auto&) { c.open_gl.clear_current = nullptr; },
       kInvalidArguments},
      {"present", [](auto& c, auto&) { c.open_gl.present = nullptr; }, kInvalidArguments},
      {"fbo", [](auto& c, auto&) { c.open_gl.fbo_callback = nullptr; }, kInvalidArguments},
      {"message callback", [](auto&, auto& a) { a.platform_message_callback = nullptr; },
       kInvalidArguments},
      {"assets missing", [](auto&, auto& a) { a.assets_path = "/nonexistent/flutter_assets"; },
       kInvalidArguments},
      {"assets is a file", [](auto&, auto& a) { a.assets_path = a.icu_data_path; },
       kInvalidArguments},
      {"icu null", [](auto&, auto& a) { a.icu_data_path = nullptr; }, kInvalidArguments},
      {"icu is a directory", [](auto&, auto& a) { a.icu_data_path = a.assets_path; },
       kInvalidArguments},
      {"argv without aot",
       [](auto&, auto& a) {
         setenv("STANDIN_ENGINE_AOT", "1", 1);
         a.command_line_argc = 1;
         a.command_line_argv = no_aot_argv;
       },
       kInvalidArguments},
      // Exactly one of each pair: the variant is read even past a short struct_size.
      {"both present callbacks",
       [](auto& c, auto&) { c.open_gl.present_with_info = PresentWithInfo; }, kInvalidArguments},
      {"both framebuffer callbacks",
       [](auto& c, auto&) { c.open_gl.fbo_with_frame_info_callback = FboWithInfo; },
       kInvalidArguments},
      {"code run by the VM without its kernel",
       [](auto&, auto& a) {
         std::filesystem::remove(std::string(a.assets_path) + "/kernel_blob.bin");
       },
       kInvalidArguments},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host("sleep 0\n");
    EXPECT_EQ(host.Run(c.edit), c.result);
    EXPECT_EQ(host.engine(), nullptr);
    auto runs = host.EventsNamed("run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["result"], static_cast<int>(c.result));
  }
}

TEST(EngineRunTest, TheOtherOfEachPairAndAheadOfTimeCodeWithoutAKernelStart) {
  const RunCase cases[] = {
      {"present_with_info alone",
       [](auto& c, auto&) {
         c.open_gl.present = nullptr;
         c.open_gl.present_with_info = PresentWithInfo;
       },
       kSuccess},
      {"fbo_with_frame_info_callback alone",
       [](auto& c, auto&) {
         c.open_gl.fbo_callback = nullptr;
         c.open_gl.fbo_with_frame_info_callback = FboWithInfo;
       },
       kSuccess},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host("frame\n");
    ASSERT_EQ(host.Run(c.edit), c.result);
    EXPECT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
  }
  TestHost host("sleep 0\n");
  setenv("STANDIN_ENGINE_AOT", "1", 1);
  std::string lib = host.dir() + "/libapp.so";
  std::ofstream(lib) << "elf";
  std::string flag = "--aot-shared-library-name=" + lib;
  const char* argv[] = {"ferrowind", flag.c_str()};
  EXPECT_EQ(host.Run([&](auto&, auto& a) {
    std::filesystem::remove(std::string(a.assets_path) + "/kernel_blob.bin");
    a.command_line_argc = 2;
    a.command_line_argv = argv;
  }),
            kSuccess);
  unsetenv("STANDIN_ENGINE_AOT");
}

// These calls go to FlutterEngineRun directly, since host.Run gives its edit references to both
// records and an edit cannot make either one null. The version is judged before the contents:
// version 2 gives kInvalidLibraryVersion although the zeroed records have no callbacks set.
TEST(EngineRunTest, NullRecordsAndWrongVersion) {
  TestHost host("sleep 0\n");
  FlutterEngine engine = nullptr;
  FlutterRendererConfig config{};
  FlutterProjectArgs args{};
  EXPECT_EQ(FlutterEngineRun(2, &config, &args, nullptr, &engine), kInvalidLibraryVersion);
  EXPECT_EQ(FlutterEngineRun(1, nullptr, &args, nullptr, &engine), kInvalidArguments);
  EXPECT_EQ(FlutterEngineRun(1, &config, nullptr, nullptr, &engine), kInvalidArguments);
  EXPECT_EQ(engine, nullptr);
}

TEST(EngineRunTest, AheadOfTimeNeedsAnExistingLibrary) {
  TestHost host("sleep 0\n");
  setenv("STANDIN_ENGINE_AOT", "1", 1);
  EXPECT_TRUE(FlutterEngineRunsAOTCompiledDartCode());
  std::string lib = host.dir() + "/libapp.so";
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the engine looks for it. The three letters are no real library; the run succeeds because a
  // file exists under that name.
  std::ofstream(lib) << "elf";
  std::string flag = "--aot-shared-library-name=" + lib;
  // argv borrows the characters of flag, so flag must stay alive and unchanged until the run has
  // returned.
  const char* argv[] = {"ferrowind", flag.c_str()};
  EXPECT_EQ(host.Run([&](auto&, auto& a) {
    a.command_line_argc = 2;
    a.command_line_argv = argv;
  }),
            kSuccess);
  EXPECT_EQ(host.EventsNamed("run")[0]["argv"], json::array({"ferrowind", flag}));
  // The environment belongs to the whole process, so the variable is removed for the sake of later
  // tests. The query below must then turn false, which shows that the answer is not cached from
  // the earlier call.
  unsetenv("STANDIN_ENGINE_AOT");
  EXPECT_FALSE(FlutterEngineRunsAOTCompiledDartCode());
}

TEST(EngineRunTest, ForcedRunResults) {
  for (int forced : {1, 2, 3}) {
    SCOPED_TRACE(forced);
    TestHost host("frame\n");
    setenv("STANDIN_ENGINE_RUN_RESULT", std::to_string(forced).c_str(), 1);
    EXPECT_EQ(host.Run(), forced);
    // Of the three forced codes only 2, kInvalidArguments, leaves no handle. With 1 and 3 the run
    // fails but still hands out an engine, which the host then has to shut down.
    EXPECT_EQ(host.engine() != nullptr, forced != 2);
    if (host.engine() != nullptr) {
      // A failed engine runs nothing but still shuts down cleanly.
      EXPECT_FALSE(host.Pump([] { return false; }, std::chrono::milliseconds(50)));
      EXPECT_EQ(host.Shutdown(), kSuccess);
    }
    // Cleared so that hosts started later in this process do not inherit a forced result.
    unsetenv("STANDIN_ENGINE_RUN_RESULT");
  }
}

// The first scenario line is valid and only the second is broken, yet no step is recorded, because
// the scenario is parsed whole before any of it runs. The transcript therefore holds exactly two
// events: the violation, then the run it caused to be refused.
TEST(EngineRunTest, BadScenarioIsRefusedAtStart) {
  TestHost host("frame\nsend ch hex:zz\n");
  EXPECT_EQ(host.Run(), kInvalidArguments);
  EXPECT_EQ(host.engine(), nullptr);
  auto events = host.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"], "violation");
  EXPECT_EQ(events[0]["rule"], "bad-scenario");
  EXPECT_NE(events[0]["detail"].get<std::string>().find(
                "line 2: bad hex payload: not a hexadecimal digit in \"zz\""),
            std::string::npos);
  EXPECT_EQ(events[1]["event"], "run");
  // The run event stores the result as a plain integer; 2 is kInvalidArguments, the code that Run
  // returned above.
  EXPECT_EQ(events[1]["result"], 2);
}

TEST(EngineRunTest, RunRecordDescribesWhatTheHostPassed) {
  TestHost host("sleep 0\n");
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("resource_context").empty(); }));
  auto run = host.EventsNamed("run").at(0);
  EXPECT_EQ(run["argv"], json::array({"ferrowind", "--disable-dart-asserts"}));
  EXPECT_EQ(run["assets_path"], host.dir() + "/flutter_assets");
  EXPECT_EQ(run["icu_data_path"], host.dir() + "/icudtl.dat");
  EXPECT_EQ(run["struct_sizes"], json::parse(R"({"project_args":312,"open_gl":104,)"
                                             R"("task_runner":48,"custom_task_runners":40})"));
  EXPECT_EQ(run["same_task_runner"], true);
  EXPECT_EQ(run["result"], 0);
  // Nothing optional set: a zeroed record removes the VM's old-generation limit.
  for (const char* member : {"vsync_callback", "log_message_callback",
                             "pre_engine_restart_callback", "aot_data",
                             "view_focus_change_request_callback",
                             "compute_platform_resolved_locale_callback"}) {
    EXPECT_EQ(run[member], false) << member;
  }
  EXPECT_EQ(run["semantics_callbacks"], nullptr);
  EXPECT_EQ(run["dart_old_gen_heap_size"], 0);
  EXPECT_EQ(host.EventsNamed("resource_context").at(0)["result"], true);
  EXPECT_TRUE(run["t_ns"].is_number_unsigned());
}

void NoVsync(void*, intptr_t) {}
void NoLog(const char*, const char*, void*) {}
void NoFocusRequest(const FlutterViewFocusChangeRequest*, void*) {}
const FlutterLocale* NoLocale(const FlutterLocale**, size_t) { return nullptr; }
void NoUpdate2(const FlutterSemanticsUpdate2*, void*) {}
void NoNode(const FlutterSemanticsNode*, void*) {}

TEST(EngineRunTest, RunRecordShowsTheOptionalCallbacksAndSettings) {
  static int aot_data_stand_in;
  struct Case {
    const char* name;
    Edit edit;
    const char* member;
    json value;
  };
  const Case cases[] = {
      {"vsync", [](auto&, auto& a) { a.vsync_callback = NoVsync; }, "vsync_callback", true},
      {"log", [](auto&, auto& a) { a.log_message_callback = NoLog; }, "log_message_callback",
       true},
      {"restart", [](auto&, auto& a) { a.on_pre_engine_restart_callback = [](void*) {}; },
       "pre_engine_restart_callback", true},
      {"update2", [](auto&, auto& a) { a.update_semantics_callback2 = NoUpdate2; },
       "semantics_callbacks", "update2"},
      {"legacy", [](auto&, auto& a) { a.update_semantics_node_callback = NoNode; },
       "semantics_callbacks", "legacy"},
      {"heap", [](auto&, auto& a) { a.dart_old_gen_heap_size = -1; }, "dart_old_gen_heap_size",
       -1},
      // A host record older than the field gets the VM's default.
      {"short record", [](auto&, auto& a) { a.struct_size = 208; }, "dart_old_gen_heap_size", -1},
      {"aot data",
       [](auto&, auto& a) {
         a.aot_data = reinterpret_cast<FlutterEngineAOTData>(&aot_data_stand_in);
       },
       "aot_data", true},
      {"focus request",
       [](auto&, auto& a) { a.view_focus_change_request_callback = NoFocusRequest; },
       "view_focus_change_request_callback", true},
      {"locale", [](auto&, auto& a) { a.compute_platform_resolved_locale_callback = NoLocale; },
       "compute_platform_resolved_locale_callback", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host("sleep 0\n");
    host.Run(c.edit);
    EXPECT_EQ(host.EventsNamed("run").at(0)[c.member], c.value);
  }
}

TEST(EngineRunTest, SendAwaitReplyRoundTrip) {
  TestHost host(
      "send app/echo text:hello\n"
      "post app/note hex:\n"
      "send app/echo stdmessage:5\n"
      "await\n"
      "frame\n");
  host.auto_reply = B("ok");
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));

  auto got = host.received();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].channel, "app/echo");
  EXPECT_EQ(got[0].bytes, B("hello"));
  EXPECT_NE(got[0].handle, nullptr);
  EXPECT_EQ(got[1].channel, "app/note");
  EXPECT_TRUE(got[1].bytes.empty());
  // A post waits for nothing but still carries a handle; its answer is recorded apart.
  EXPECT_NE(got[1].handle, nullptr);
  auto posts = host.EventsNamed("post_reply");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["post"], 1);
  EXPECT_EQ(posts[0]["channel"], "app/note");
  EXPECT_EQ(posts[0]["text"], "ok");
  EXPECT_EQ(got[2].bytes, (std::vector<uint8_t>{3, 5, 0, 0, 0}));

  auto replies = host.EventsNamed("reply");
  ASSERT_EQ(replies.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(replies[i]["seq"], i + 1);
    EXPECT_EQ(replies[i]["channel"], "app/echo");
    EXPECT_EQ(replies[i]["hex"], "6f6b");
    EXPECT_EQ(replies[i]["text"], "ok");
    EXPECT_GE(replies[i]["latency_ns"].get<int64_t>(), 0);
  }
  // Each step is recorded as it begins, and the frame comes after the await.
  auto steps = host.EventsNamed("scenario");
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[3]["line"], 4);
  EXPECT_EQ(steps[3]["step"], "await");
  EXPECT_EQ(host.EventsNamed("frame").at(0)["n"], 1);
  EXPECT_FALSE(host.HasViolation("reply-timeout"));
}

TEST(EngineRunTest, HostMessagesAreRecordedAndAnswered) {
  // The reply step sets the answer for host/ping, and wait-message then holds the frame back for
  // up to 3000 ms. Steps are recorded as they begin, so a second scenario event means that the
  // reply step is already done.
  TestHost host(
      "reply host/ping text:pong\n"
      "wait-message host/ping 3000\n"
      "frame\n");
  ASSERT_EQ(host.Run(), kSuccess);
  // Let the reply step run before the message arrives.
  ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("scenario").size() >= 2; }));

  // Passed as user data to the reply callback. The call count lets the test tell no reply from one
  // reply, and one from several.
  struct Reply {
    std::vector<uint8_t> bytes;
    int calls = 0;
  } reply;
  auto on_reply = [](const uint8_t* data, size_t size, void* ud) {
    auto* r = static_cast<Reply*>(ud);
    // The bytes are copied so that they can be compared after the callback has returned.
    r->bytes.assign(data, data + size);
    ++r->calls;
  };
  FlutterPlatformMessageResponseHandle* handle = nullptr;
  ASSERT_EQ(FlutterPlatformMessageCreateResponseHandle(host.engine(), on_reply, &reply, &handle),
            kSuccess);
  // The byte 0xff can never occur in UTF-8, so the message must be recorded as hex 70ff with no
  // "text" key.
  const uint8_t ping[] = {'p', 0xff};
  FlutterPlatformMessage message{sizeof(FlutterPlatformMessage), "host/ping", ping, 2, handle};
  ASSERT_EQ(FlutterEngineSendPlatformMessage(host.engine(), &message), kSuccess);
  // A null pointer with size 0 and no handle is a valid message. It is recorded with empty hex,
  // empty text (an empty payload counts as valid UTF-8) and response_handle false.
  FlutterPlatformMessage plain{sizeof(FlutterPlatformMessage), "host/other", nullptr, 0, nullptr};
  ASSERT_EQ(FlutterEngineSendPlatformMessage(host.engine(), &plain), kSuccess);

  // The reply arrives only inside a task the host runs, and wait-message lets the frame go.
  EXPECT_EQ(reply.calls, 0);
  // The test waits for both outcomes together, so it does not depend on whether the reply or the
  // frame comes first.
  ASSERT_TRUE(host.Pump([&] { return reply.calls == 1 && !host.EventsNamed("frame").empty(); }));
  EXPECT_EQ(reply.bytes, B("pong"));
  // The handle stays the host's to release even after its reply has been delivered.
  EXPECT_EQ(FlutterPlatformMessageReleaseResponseHandle(host.engine(), handle), kSuccess);

  auto messages = host.EventsNamed("message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["channel"], "host/ping");
  EXPECT_EQ(messages[0]["hex"], "70ff");
  EXPECT_FALSE(messages[0].contains("text"));
  EXPECT_EQ(messages[0]["response_handle"], true);
  EXPECT_EQ(messages[1]["hex"], "");
  EXPECT_EQ(messages[1]["text"], "");
  EXPECT_EQ(messages[1]["response_handle"], false);
}

TEST(EngineRunTest, EmptyReplyByDefaultAndDeliveredAfterRelease) {
  TestHost host("sleep 0\n");
  ASSERT_EQ(host.Run(), kSuccess);
  struct Reply {
    int calls = 0;
    size_t size = 99;
  } first, second;
  auto on_reply = [](const uint8_t*, size_t size, void* ud) {
    static_cast<Reply*>(ud)->calls++;
    static_cast<Reply*>(ud)->size = size;
  };
  FlutterPlatformMessageResponseHandle* h1 = nullptr;
  FlutterPlatformMessageResponseHandle* h2 = nullptr;
  ASSERT_EQ(FlutterPlatformMessageCreateResponseHandle(host.engine(), on_reply, &first, &h1),
            kSuccess);
  ASSERT_EQ(FlutterPlatformMessageCreateResponseHandle(host.engine(), on_reply, &second, &h2),
            kSuccess);
  FlutterPlatformMessage m1{sizeof(FlutterPlatformMessage), "a", nullptr, 0, h1};
  FlutterPlatformMessage m2{sizeof(FlutterPlatformMessage), "a", nullptr, 0, h2};
  ASSERT_EQ(FlutterEngineSendPlatformMessage(host.engine(), &m1), kSuccess);
  ASSERT_EQ(FlutterEngineSendPlatformMessage(host.engine(), &m2), kSuccess);
  // Released right after sending, as hosts do: the engine still delivers the reply.
  ASSERT_EQ(FlutterPlatformMessageReleaseResponseHandle(host.engine(), h2), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return first.calls == 1 && second.calls == 1; }));
  EXPECT_EQ(first.size, 0u);
  EXPECT_EQ(second.size, 0u);
}

// An application shows the texture whose id a plugin answered: the integer of a send's
// standard method answer, 32 or 64 bits; an answer holding none names no texture (-1).
TEST(EngineRunTest, TextureIdsComeFromReplies) {
  struct Case {
    std::vector<uint8_t> reply;
    int64_t id;
  };
  const Case cases[] = {
      {{0x00, 0x03, 0x2a, 0x00, 0x00, 0x00}, 42},
      {{0x00, 0x04, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, 0x0102030405060708},
      {{0x00, 0x07, 0x01, 0x61}, -1},
      {{}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TestHost host("send ch hex:00\nawait\ntexture reply:1 4 4\n");
    host.auto_reply = c.reply;
    ASSERT_EQ(host.Run(), kSuccess);
    ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("texture").empty(); }));
    EXPECT_EQ(host.EventsNamed("texture").at(0)["id"], c.id);
  }
}

TEST(EngineRunTest, FramesFollowWindowMetricsOnceTheScenarioEnds) {
  TestHost host("texture 7 64 32\n");
  host.texture_result = true;
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("texture").empty(); }));
  auto texture = host.EventsNamed("texture").at(0);
  EXPECT_EQ(texture["id"], 7);
  EXPECT_EQ(texture["result"], true);
  EXPECT_EQ(texture["target"], 0x0DE1);
  EXPECT_EQ(texture["name"], 107);
  EXPECT_EQ(texture["format"], 0x8058);
  EXPECT_EQ(texture["width"], 64);
  EXPECT_EQ(texture["height"], 32);

  FlutterWindowMetricsEvent metrics{sizeof(FlutterWindowMetricsEvent), 800, 600, 2.0};
  ASSERT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &metrics), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("frame").size() == 2; }));
  auto frame = host.EventsNamed("frame").at(1);
  EXPECT_EQ(frame["n"], 2);
  EXPECT_EQ(frame["width"], 800);
  EXPECT_EQ(frame["height"], 600);
  auto recorded = host.EventsNamed("window_metrics").at(0);
  EXPECT_EQ(recorded["pixel_ratio"], 2.0);
  EXPECT_EQ(recorded["struct_size"], 96);
  EXPECT_EQ(recorded["display_id"], TestHost::kDisplayId);
}

TEST(EngineRunTest, PointerAndLocalesAreRecorded) {
  TestHost host("sleep 0\n");
  ASSERT_EQ(host.Run(), kSuccess);
  FlutterPointerEvent e{};
  e.struct_size = sizeof(FlutterPointerEvent);
  e.phase = kDown;
  e.timestamp = FlutterEngineGetCurrentTime() / 1000;
  e.x = 10.5;
  e.y = 20;
  e.device_kind = kFlutterPointerDeviceKindMouse;
  e.buttons = kFlutterPointerButtonMousePrimary;
  ASSERT_EQ(FlutterEngineSendPointerEvent(host.engine(), &e, 1), kSuccess);
  FlutterLocale locale{sizeof(FlutterLocale), "en", "", "Latn", nullptr};
  const FlutterLocale* locales[] = {&locale};
  ASSERT_EQ(FlutterEngineUpdateLocales(host.engine(), locales, 1), kSuccess);

  auto pointer = host.EventsNamed("pointer").at(0);
  EXPECT_EQ(pointer["phase"], 2);
  EXPECT_EQ(pointer["x"], 10.5);
  EXPECT_EQ(pointer["buttons"], 1);
  EXPECT_EQ(pointer["device_kind"], 1);
  EXPECT_EQ(pointer["timestamp"], e.timestamp);
  EXPECT_EQ(pointer["struct_size"], 120);
  EXPECT_EQ(host.EventsNamed("locales").at(0)["locales"],
            json::parse(R"([{"language_code":"en","country_code":"","script_code":"Latn",)"
                        R"("variant_code":null}])"));
  EXPECT_TRUE(host.EventsNamed("violation").empty());
}

// Three scenario steps give three posted tasks, and the equal "run" count means that none was left
// in the queue at shutdown. The statistics must come after the shutdown event, as the very last
// line.
TEST(EngineRunTest, ShutdownEndsTheTranscriptWithTaskStats) {
  TestHost host("send a hex:01\nframe\nframe\n");
  host.auto_reply = B("");
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("frame").size() == 2; }));
  ASSERT_EQ(host.Shutdown(), kSuccess);
  auto events = host.Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2]["event"], "shutdown");
  auto stats = events.back();
  EXPECT_EQ(stats["event"], "task_stats");
  EXPECT_EQ(stats["posted"], 3);
  EXPECT_EQ(stats["run"], 3);
  // Real latencies vary from run to run, so only their order is checked: 0 <= p50 <= p99 <= max.
  EXPECT_LE(stats["latency_p50_ns"].get<int64_t>(), stats["latency_p99_ns"].get<int64_t>());
  EXPECT_LE(stats["latency_p99_ns"].get<int64_t>(), stats["latency_max_ns"].get<int64_t>());
  EXPECT_GE(stats["latency_p50_ns"].get<int64_t>(), 0);
}

TEST(EngineRunTest, ShutdownStopsAWaitingScenario) {
  TestHost host("sleep 60000\nframe\n");
  ASSERT_EQ(host.Run(), kSuccess);
  // Steps are recorded as they begin, so this event means that the one-minute sleep is under way
  // when Shutdown is called. The frame step after it must then never run.
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("scenario").empty(); }));
  ASSERT_EQ(host.Shutdown(), kSuccess);  // returns at once: the sleep is cut short
  EXPECT_TRUE(host.EventsNamed("frame").empty());
  EXPECT_EQ(host.Events().back()["event"], "task_stats");
}

// The demo talks to the host as an application does: window title, text field and the
// preferences-backed click counter, in the channels' own codecs.
TEST(EngineRunTest, DemoApplicationSpeaksTheHostChannels) {
  TestHost host(std::nullopt);
  ASSERT_EQ(host.Run(), kSuccess);
  FlutterWindowMetricsEvent metrics{sizeof(FlutterWindowMetricsEvent), 320, 200, 1.0};
  ASSERT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &metrics), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return host.received().size() >= 4; }));
  auto got = host.received();
  auto text = [](const TestHost::Received& r) {
    return std::string(r.bytes.begin(), r.bytes.end());
  };
  EXPECT_EQ(got[0].channel, "flutter/platform");
  EXPECT_EQ(text(got[0]), R"({"method":"SystemChrome.setApplicationSwitcherDescription",)"
                          R"("args":{"label":"Ferrowind demo","primaryColor":4282549748}})");
  EXPECT_EQ(got[1].channel, "flutter/textinput");
  EXPECT_EQ(json::parse(text(got[1]))["method"], "TextInput.setClient");
  EXPECT_EQ(json::parse(text(got[2]))["method"], "TextInput.setEditingState");
  const std::string prefs = "plugins.flutter.io/shared_preferences";
  EXPECT_EQ(got[3].channel, prefs);
  plugin::StandardMethodCodec codec;
  EXPECT_EQ(codec.DecodeMethodCall(got[3].bytes)->Method, "getAll");

  // The store holds 41 clicks; one press makes 42, stored at once.
  auto stored = codec.EncodeSuccessEnvelope(plugin::ChannelMap{
      {plugin::ChannelValue("flutter.clicks"), plugin::ChannelValue(int32_t{41})}});
  ASSERT_EQ(host.Answer(got[3].handle, *stored), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("reply").size() == 1; }));
  FlutterPointerEvent press{};
  press.struct_size = sizeof(FlutterPointerEvent);
  press.phase = kDown;
  press.buttons = kFlutterPointerButtonMousePrimary;
  for (FlutterPointerPhase phase : {kDown, kUp}) {
    press.phase = phase;
    press.buttons = phase == kDown ? kFlutterPointerButtonMousePrimary : 0;
    press.timestamp = FlutterEngineGetCurrentTime() / 1000;
    ASSERT_EQ(FlutterEngineSendPointerEvent(host.engine(), &press, 1), kSuccess);
  }
  ASSERT_TRUE(host.Pump([&] { return host.received().size() >= 5; }));
  got = host.received();
  EXPECT_EQ(got[4].channel, prefs);
  auto set = codec.DecodeMethodCall(got[4].bytes);
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->Method, "setInt");
  EXPECT_EQ(set->Arguments,
            plugin::ChannelValue(plugin::ChannelMap{
                {plugin::ChannelValue("key"), plugin::ChannelValue("flutter.clicks")},
                {plugin::ChannelValue("value"), plugin::ChannelValue(int32_t{42})}}));
  EXPECT_TRUE(host.EventsNamed("violation").empty());
}

}  // namespace
}  // namespace ferrowind::standin::testing
