// Raw key events on "flutter/keyevent" against the stand-in engine.
#include "src/keyboard/key_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/channels/engine_driver.h"
#include "tests/channels/test_support.h"

namespace ferrowind {
namespace {

using channels_test::EngineDriver;
using channels_test::ExpectNoViolations;
using channels_test::StdoutCapture;
using channels_test::WaitUntil;

// Returns the payloads in the order the driver lists them, skipping other channels; a message
// without a text field still counts, as an empty string. The handle check runs on every call, so
// while the test below polls, one bad event is reported once per poll.
std::vector<std::string> keyEvents(const EngineDriver& driver) {
  std::vector<std::string> out;
  for (const auto& m : driver.Events("message")) {
    if (m["channel"] == "flutter/keyevent") {
      out.push_back(m.value("text", ""));
      EXPECT_FALSE(m["response_handle"].get<bool>()) << "a raw key event awaits no reply";
    }
  }
  return out;
}

TEST(KeyEvents, EveryEventIsSentInWireForm) {
  // Declared first and so destroyed last: the capture is in place before the driver or the plugin
  // can print.
  StdoutCapture out;
  EngineDriver driver("");
  keyeventPlugin plugin;
  ASSERT_TRUE(plugin.InitPlugin(driver.Messenger()));
  ASSERT_EQ(driver.Start(), 0);

  // A held A with shift: press, two repeats, release; a key GLFW does not know; Escape.
  plugin.sendKeyEvent(nullptr, 65, 38, 1, 1);
  plugin.sendKeyEvent(nullptr, 65, 38, 2, 1);
  plugin.sendKeyEvent(nullptr, 65, 38, 2, 1);
  plugin.sendKeyEvent(nullptr, 65, 38, 0, 1);
  plugin.sendKeyEvent(nullptr, -1, 135, 1, 0x30);
  plugin.sendKeyEvent(nullptr, 256, 9, 1, 0);
  plugin.sendKeyEvent(nullptr, 65, 38, 7, 0);  // no such action: logged, not sent
  // Seven calls were made and action 7 sends nothing, so six messages are the full count to wait
  // for.
  ASSERT_TRUE(WaitUntil([&] { return keyEvents(driver).size() >= 6; }));

  // A repeat (action 2) goes out as keydown just like a press (action 1), so the first three
  // messages are identical.
  const std::string down =
      R"({"toolkit":"glfw","keyCode":65,"type":"keydown","scanCode":38,"modifiers":1,"keymap":"linux"})";
  // Modifiers travel in decimal: the 0x30 passed above is expected as 48.
  EXPECT_EQ(
      keyEvents(driver),
      (std::vector<std::string>{
          down, down, down,
          R"({"toolkit":"glfw","keyCode":65,"type":"keyup","scanCode":38,"modifiers":1,"keymap":"linux"})",
          R"({"toolkit":"glfw","keyCode":-1,"type":"keydown","scanCode":135,"modifiers":48,"keymap":"linux"})",
          R"({"toolkit":"glfw","keyCode":256,"type":"keydown","scanCode":9,"modifiers":0,"keymap":"linux"})"}));
  // The whole output is compared, so a failure logged for one of the six sent events would show
  // here too.
  EXPECT_EQ(out.Text(), "ferrowind: Unknown key event type: 7\n");

  // Once the engine is gone sending fails; the failure is logged and the next event tried.
  driver.Stop();
  plugin.sendKeyEvent(nullptr, 65, 38, 1, 1);
  // Another key and action, so its log line cannot be mistaken for that of the event before it.
  plugin.sendKeyEvent(nullptr, 66, 56, 0, 0);
  const std::string text = out.Text();
  EXPECT_NE(text.find("ferrowind: Failed to send raw_keyboard event {glfw 65 keydown 38 1 linux}: "
                      "failed to send outgoing message: "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ferrowind: Failed to send raw_keyboard event {glfw 66 keyup 56 0 linux}: "),
            std::string::npos)
      << text;
  ExpectNoViolations(driver);
}

TEST(KeyEvents, RepliesAreDiscarded) {
  const keyEventJSONMessageCodec codec;
  // Neither an empty reply, nor valid JSON, nor bytes that are not UTF-8 may make decoding fail.
  for (const std::string reply : {"", "{\"handled\":true}", "\xff not json"}) {
    auto decoded = codec.DecodeMessage(internal::Bytes(reply.begin(), reply.end()));
    ASSERT_TRUE(decoded) << reply;
    EXPECT_TRUE(decoded->IsNull());
  }
}

}  // namespace
}  // namespace ferrowind
