// Raw key events on "flutter/keyevent" against the stand-in engine.
#include "src/keyboard/key_events.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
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

std::vector<std::string> keyEvents(const EngineDriver& driver) {
  std::vector<std::string> out;
  for (const auto& m : driver.Events("message")) {
    if (m["channel"] == "flutter/keyevent") {
      out.push_back(m.value("text", ""));
      EXPECT_TRUE(m["response_handle"].get<bool>()) << "a raw key event awaits its answer";
    }
  }
  return out;
}

// Sends on the driver's loop thread, the host's main thread, as the key callback does.
bool sendOnLoop(EngineDriver& driver, keyeventPlugin& plugin, int key, int scancode, int action,
                int modifiers, char32_t character, keyeventPlugin::answer onAnswer = {}) {
  bool sent = false;
  driver.Messenger().engineTasker().Do([&] {
    sent = plugin.sendKeyEvent(nullptr, key, scancode, action, modifiers, character,
                               std::move(onAnswer));
  });
  return sent;
}

TEST(KeyEvents, EveryEventIsSentInWireForm) {
  StdoutCapture out;
  EngineDriver driver("");
  keyeventPlugin plugin;
  ASSERT_TRUE(plugin.InitPlugin(driver.Messenger()));
  ASSERT_EQ(driver.Start(), 0);

  // A held A with shift: press, two repeats, release (which types nothing, whatever it is
  // given); a key GLFW does not know; Escape. Each is answered on the loop thread.
  int answers = 0;
  const auto count = [&](bool) { ++answers; };
  EXPECT_TRUE(sendOnLoop(driver, plugin, 65, 38, 1, 1, U'A', count));
  EXPECT_TRUE(sendOnLoop(driver, plugin, 65, 38, 2, 1, U'A', count));
  EXPECT_TRUE(sendOnLoop(driver, plugin, 65, 38, 2, 1, U'A', count));
  EXPECT_TRUE(sendOnLoop(driver, plugin, 65, 38, 0, 1, U'A', count));
  EXPECT_TRUE(sendOnLoop(driver, plugin, -1, 135, 1, 0x30, U'\u00e9', count));
  EXPECT_TRUE(sendOnLoop(driver, plugin, 256, 9, 1, 0, 0, count));
  EXPECT_FALSE(sendOnLoop(driver, plugin, 65, 38, 7, 0, 0));  // no such action: logged, not sent
  ASSERT_TRUE(WaitUntil([&] {
    int n = 0;
    driver.Messenger().engineTasker().Do([&] { n = answers; });
    return n == 6;
  }));

  const std::string down =
      R"({"toolkit":"glfw","keyCode":65,"type":"keydown","scanCode":38,"modifiers":1,"unicodeScalarValues":65,"keymap":"linux"})";
  EXPECT_EQ(
      keyEvents(driver),
      (std::vector<std::string>{
          down, down, down,
          R"({"toolkit":"glfw","keyCode":65,"type":"keyup","scanCode":38,"modifiers":1,"unicodeScalarValues":0,"keymap":"linux"})",
          R"({"toolkit":"glfw","keyCode":-1,"type":"keydown","scanCode":135,"modifiers":48,"unicodeScalarValues":233,"keymap":"linux"})",
          R"({"toolkit":"glfw","keyCode":256,"type":"keydown","scanCode":9,"modifiers":0,"unicodeScalarValues":0,"keymap":"linux"})"}));
  EXPECT_EQ(out.Text(), "ferrowind: Unknown key event type: 7\n");

  // Once the engine is gone sending fails; the failure is logged and the next event tried.
  driver.Stop();
  EXPECT_FALSE(plugin.sendKeyEvent(nullptr, 65, 38, 1, 1, U'A', {}));
  EXPECT_FALSE(plugin.sendKeyEvent(nullptr, 66, 56, 0, 0, 0, {}));
  const std::string text = out.Text();
  EXPECT_NE(text.find("ferrowind: Failed to send raw_keyboard event {glfw 65 keydown 38 1 65 linux}: "
                      "failed to send outgoing message: "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ferrowind: Failed to send raw_keyboard event {glfw 66 keyup 56 0 0 linux}: "),
            std::string::npos)
      << text;
  ExpectNoViolations(driver);
}

// The application's answer, as the stand-in gives it, reaches the one who sent the key.
TEST(KeyEvents, TheAnswerSaysWhetherTheKeyWasHandled) {
  const struct {
    const char* reply;  // scenario payload; none: the stand-in's default, an empty reply
    bool handled;
  } cases[] = {
      {nullptr, false},
      {R"(text:{"handled":true})", true},
      {R"(text:{"handled":false})", false},
      {R"(text:{"handled":1})", false},
      {"text:[true]", false},
      {"hex:ff00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply != nullptr ? c.reply : "(empty)");
    EngineDriver driver(c.reply != nullptr ? std::string("reply flutter/keyevent ") + c.reply : "");
    keyeventPlugin plugin;
    ASSERT_TRUE(plugin.InitPlugin(driver.Messenger()));
    ASSERT_EQ(driver.Start(), 0);
    // The scenario's reply step has run once the application has seen a first message.
    ASSERT_TRUE(WaitUntil([&] { return !driver.Events("scenario").empty() || c.reply == nullptr; }));
    std::mutex mu;
    std::optional<bool> answer;
    ASSERT_TRUE(sendOnLoop(driver, plugin, 65, 38, 1, 0, U'a', [&](bool handled) {
      std::lock_guard lock(mu);
      answer = handled;
    }));
    ASSERT_TRUE(WaitUntil([&] {
      std::lock_guard lock(mu);
      return answer.has_value();
    }));
    EXPECT_EQ(*answer, c.handled);
    driver.Stop();
    ExpectNoViolations(driver);
  }
}

}  // namespace
}  // namespace ferrowind
