// The stand-in's part in the Flutter tool's dev loop, as a debug engine plays it: print(), a
// hot restart, the VM service line, and key answers that come late from a busy UI thread.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "tests/channels/test_support.h"
#include "tests/standin/test_host.h"

namespace ferrowind::standin::testing {
namespace {

using channels_test::StdoutCapture;

// What the host's log and restart callbacks saw; the lock because the log callback comes on
// the engine's UI thread.
struct Seen {
  std::mutex mu;
  std::vector<std::pair<std::string, std::string>> printed;  // tag, message
  bool printedOnTestThread = false;
  int restarts = 0;
  // A latch that one call from another thread clears. It also stays true when no restart came, so
  // restarts has to be checked with it.
  bool restartOnTestThread = true;
  // Taken when the fixture is built, on the thread that later runs the test body.
  std::thread::id testThread = std::this_thread::get_id();
};
// The callbacks use this without a null check, so an engine may call them only between SetUp and
// TearDown.
Seen* seen = nullptr;

void OnLog(const char* tag, const char* message, void*) {
  std::lock_guard<std::mutex> lock(seen->mu);
  // Both strings are copied here, so nothing refers to the engine's buffers after the callback
  // returns.
  seen->printed.emplace_back(tag, message);
  seen->printedOnTestThread = seen->printedOnTestThread ||
                              std::this_thread::get_id() == seen->testThread;
}

void OnRestart(void*) {
  std::lock_guard<std::mutex> lock(seen->mu);
  ++seen->restarts;
  seen->restartOnTestThread =
      seen->restartOnTestThread && std::this_thread::get_id() == seen->testThread;
}

class StandinDevLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { seen = &got; }
  void TearDown() override { seen = nullptr; }
  Seen got;
};

FlutterKeyEvent KeyNow(FlutterKeyEventType type, uint64_t physical, uint64_t logical) {
  FlutterKeyEvent e{};
  e.struct_size = sizeof(FlutterKeyEvent);
  // The engine clock counts nanoseconds and key events carry microseconds: 5,000,000 becomes
  // 5,000.
  e.timestamp = static_cast<double>(FlutterEngineGetCurrentTime()) / 1000;
  e.type = type;
  e.physical = physical;
  e.logical = logical;
  e.device_type = kFlutterKeyEventDeviceTypeKeyboard;
  return e;
}

FlutterEngineResult SendMessage(TestHost& host, const char* channel, const std::string& text,
                                const FlutterPlatformMessageResponseHandle* handle = nullptr) {
  // The message borrows the text's bytes for the length of the call. A null handle means that no
  // reply is wanted.
  FlutterPlatformMessage m{sizeof(FlutterPlatformMessage), channel,
                           reinterpret_cast<const uint8_t*>(text.data()), text.size(), handle};
  return FlutterEngineSendPlatformMessage(host.engine(), &m);
}

TEST_F(StandinDevLoopTest, PrintGoesToTheLogCallbackWithItsTagElseToStandardOutput) {
  const struct {
    const char* name;
    bool callback;
    const char* tag;
    std::string want;  // tag of the callback, or what stdout shows
  } cases[] = {
      {"no tag: the engine's", true, nullptr, "flutter"},
      {"the host's tag", true, "myapp", "myapp"},
      {"no callback: the message alone", false, nullptr, "hello  world \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's list is shared by the cases; without this the size check would count earlier
    // ones.
    got.printed.clear();
    // Made before the host so that output from engine start is captured too.
    StdoutCapture out;
    TestHost host("print hello  world \nframe\n");
    ASSERT_EQ(host.Run([&](auto&, FlutterProjectArgs& a) {
      // The switch keeps the VM service line off standard output, which is compared in full below.
      // The array is static because it must outlast the lambda.
      static const char* argv[] = {"ferrowind", "--disable-vm-service"};
      a.command_line_argc = 2;
      a.command_line_argv = argv;
      if (c.callback) a.log_message_callback = OnLog;
      a.log_tag = c.tag;
    }), kSuccess);
    // The print step precedes the frame step, so a recorded frame means that the print has run.
    ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
    ASSERT_EQ(host.Shutdown(), kSuccess);
    std::lock_guard<std::mutex> lock(got.mu);
    if (c.callback) {
      ASSERT_EQ(got.printed.size(), 1u);
      EXPECT_EQ(got.printed[0], std::make_pair(c.want, std::string("hello  world ")));
      // As the engine does: on its UI thread, not in a platform task; the host must hop.
      EXPECT_FALSE(got.printedOnTestThread);
      EXPECT_EQ(out.Text(), "");
    } else {
      EXPECT_EQ(out.Text(), c.want);
    }
  }
}

// The pre-restart callback runs in a platform task; then the framework forgets its pressed
// keys, its text client and its semantics tree, so that a host still acting on them is caught.
TEST_F(StandinDevLoopTest, RestartCallsTheHostThenForgetsTheFrameworksState) {
  // The script attaches text client 1 with the caret after "ab" and builds nodes 0 and 1, then
  // waits for test/go. That pause lets the test act before the restart; the frame after it marks
  // the restart as done.
  TestHost host(
      "send flutter/textinput jsonmethod:TextInput.setClient [1,{}]\n"
      "send flutter/textinput jsonmethod:TextInput.setEditingState "
      "{\"text\":\"ab\",\"selectionBase\":2,\"selectionExtent\":2}\n"
      "semantics [{\"id\":0,\"children\":[1]},{\"id\":1,\"actions\":1}]\n"
      "wait-message test/go 10000\n"
      "restart\n"
      "frame\n");
  ASSERT_EQ(host.Run([](auto&, FlutterProjectArgs& a) {
    a.on_pre_engine_restart_callback = OnRestart;
  }), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return host.received().size() >= 2; }));
  for (const auto& m : host.received()) ASSERT_EQ(host.Answer(m.handle), kSuccess);
  ASSERT_EQ(FlutterEngineUpdateSemanticsEnabled(host.engine(), true), kSuccess);

  // Before the restart: Backspace edits the attached field, handled; A goes down.
  std::vector<std::string> replies;
  // Sends one Backspace the way a host with key data does and collects the reply text in replies.
  // An ASSERT in here leaves just the lambda, so the Pump on the reply count after each call is
  // what stops the test.
  auto rawBackspace = [&] {
    FlutterPlatformMessageResponseHandle* handle = nullptr;
    ASSERT_EQ(FlutterPlatformMessageCreateResponseHandle(
                  host.engine(),
                  [](const uint8_t* data, size_t size, void* into) {
                    // Built from pointer and length, since the reply has no terminator; a reply of
                    // length zero becomes an empty string.
                    static_cast<std::vector<std::string>*>(into)->emplace_back(
                        reinterpret_cast<const char*>(data), size);
                  },
                  &replies, &handle),
              kSuccess);
    // Once key data has been sent, a raw key message needs a key data event before it. The event
    // with both keys zero fills that role without pressing anything; without it the message could
    // count as keydata-after-raw.
    FlutterKeyEvent empty = KeyNow(kFlutterKeyEventTypeDown, 0, 0);
    ASSERT_EQ(FlutterEngineSendKeyEvent(host.engine(), &empty, nullptr, nullptr), kSuccess);
    ASSERT_EQ(SendMessage(host,
                          "flutter/keyevent",
                          R"({"toolkit":"glfw","keyCode":259,"type":"keydown","scanCode":22,)"
                          R"("modifiers":0,"unicodeScalarValues":0,"keymap":"linux"})",
                          handle),
              kSuccess);
    // The handle may be released as soon as the message is sent; the reply still arrives.
    FlutterPlatformMessageReleaseResponseHandle(host.engine(), handle);
  };
  rawBackspace();
  ASSERT_TRUE(host.Pump([&] { return replies.size() == 1; }));
  EXPECT_EQ(replies[0], R"({"handled":true})");
  // Left pressed on purpose: the up after the restart is a mistake just because the press was
  // forgotten.
  FlutterKeyEvent down = KeyNow(kFlutterKeyEventTypeDown, 0x70004, 0x61);
  ASSERT_EQ(FlutterEngineSendKeyEvent(host.engine(), &down, nullptr, nullptr), kSuccess);

  ASSERT_EQ(SendMessage(host, "test/go", "go"), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
  {
    std::lock_guard<std::mutex> lock(got.mu);
    EXPECT_EQ(got.restarts, 1);
    EXPECT_TRUE(got.restartOnTestThread) << "not in a platform task";
  }
  // Checked before the deliberate mistakes below, so those violations must come from after the
  // restart.
  EXPECT_TRUE(host.EventsNamed("violation").empty());

  // After it: no client, so Backspace is left alone; A's up and node 1 are unknown.
  rawBackspace();
  ASSERT_TRUE(host.Pump([&] { return replies.size() == 2; }));
  EXPECT_EQ(replies[1], "");
  FlutterKeyEvent up = KeyNow(kFlutterKeyEventTypeUp, 0x70004, 0x61);
  // The stray up is reported but accepted, whereas the semantics action below is refused outright.
  ASSERT_EQ(FlutterEngineSendKeyEvent(host.engine(), &up, nullptr, nullptr), kSuccess);
  EXPECT_TRUE(host.HasViolation("keydata-up-unpressed"));
  EXPECT_EQ(FlutterEngineDispatchSemanticsAction(host.engine(), 1, kFlutterSemanticsActionTap,
                                                 nullptr, 0),
            kInvalidArguments);
  EXPECT_TRUE(host.HasViolation("semantics-action-unknown"));
}

TEST_F(StandinDevLoopTest, ADebugEngineAnnouncesItsVmServiceUnlessTurnedOff) {
  // want has to match the whole output, so an empty one demands silence. The port pattern cannot
  // match 0, so --vm-service-port=0 must print the port that was chosen.
  const struct {
    std::vector<const char*> argv;
    bool aot;
    std::string want;  // a regular expression for stdout
  } cases[] = {
      {{"ferrowind"}, false,
       R"(The Dart VM service is listening on http://127\.0\.0\.1:[1-9][0-9]*/[A-Za-z0-9_-]{11}=/\n)"},
      {{"ferrowind", "--vm-service-port=8181"}, false,
       R"(The Dart VM service is listening on http://127\.0\.0\.1:8181/[A-Za-z0-9_-]{11}=/\n)"},
      {{"ferrowind", "--observatory-port=8182", "--disable-service-auth-codes"}, false,
       R"(The Dart VM service is listening on http://127\.0\.0\.1:8182/\n)"},
      {{"ferrowind", "--vm-service-port=0", "--disable-service-auth-codes"}, false,
       R"(The Dart VM service is listening on http://127\.0\.0\.1:[1-9][0-9]*/\n)"},
      // A host that turns it off: the Flutter tool finds no service to attach to.
      {{"ferrowind", "--disable-vm-service"}, false, ""},
      {{"ferrowind", "--disable-observatory"}, false, ""},
      {{"ferrowind", "--aot-shared-library-name=LIB"}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.back());
    StdoutCapture out;
    TestHost host("frame\n");
    const std::string lib = host.dir() + "/libapp.so";
    std::ofstream(lib) << "elf";
    const std::string libSwitch = "--aot-shared-library-name=" + lib;
    std::vector<const char*> argv = c.argv;
    if (c.aot) {
      // Set after the host is made, because making it clears the mode.
      setenv("STANDIN_ENGINE_AOT", "1", 1);
      argv.back() = libSwitch.c_str();
    }
    ASSERT_EQ(host.Run([&](auto&, FlutterProjectArgs& a) {
      a.command_line_argc = static_cast<int>(argv.size());
      a.command_line_argv = argv.data();
    }), kSuccess);
    unsetenv("STANDIN_ENGINE_AOT");
    ASSERT_EQ(host.Shutdown(), kSuccess);
    const std::string text = out.Text();
    EXPECT_TRUE(std::regex_match(text, std::regex(c.want))) << text;
  }
}

// A busy UI thread: the answers to both kinds of key events come the given time later.
TEST_F(StandinDevLoopTest, KeyAnswersComeAfterTheDelay) {
  TestHost host("key-answer-delay 400\nframe\n");
  ASSERT_EQ(host.Run(), kSuccess);
  // The delay step comes before the frame, so it is in force by now.
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("frame").empty(); }));
  // Both callbacks add to this counter, and they run in tasks that Pump runs on this thread, so a
  // plain int is enough.
  int answers = 0;
  const auto count = [](bool, void* n) { ++*static_cast<int*>(n); };
  FlutterPlatformMessageResponseHandle* handle = nullptr;
  ASSERT_EQ(FlutterPlatformMessageCreateResponseHandle(
                host.engine(), [](const uint8_t*, size_t, void* n) { ++*static_cast<int*>(n); },
                &answers, &handle),
            kSuccess);
  // Read before both sends, so the measured time cannot fall below the true delay. There is no
  // upper bound, which a loaded machine could exceed.
  const auto sent = std::chrono::steady_clock::now();
  FlutterKeyEvent down = KeyNow(kFlutterKeyEventTypeDown, 0x70004, 0x61);
  ASSERT_EQ(FlutterEngineSendKeyEvent(host.engine(), &down, count, &answers), kSuccess);
  ASSERT_EQ(SendMessage(host, "flutter/keyevent", R"({"type":"keydown"})", handle), kSuccess);
  FlutterPlatformMessageReleaseResponseHandle(host.engine(), handle);
  ASSERT_TRUE(host.Pump([&] { return answers == 2; }));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(400));
  EXPECT_TRUE(host.EventsNamed("violation").empty());
}

}  // namespace
}  // namespace ferrowind::standin::testing
