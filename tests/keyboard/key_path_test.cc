// The key path with the real plugins over a messenger and an engine record that keep what
// the host sends, so that a test answers each key when and how it likes: in another order,
// handled by one answer or the other, or never.
#include "src/keyboard/key_path.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <atk/atk.h>

#include "src/accessibility/atk_bus.h"
#include "src/keyboard/xkb_keyboard.h"
#include "src/textinput/key_bindings_linux.h"
#include "src/textinput/key_bindings_mac.h"
#include "tests/channels/test_support.h"

namespace ferrowind {
namespace {

using channels_test::StdoutCapture;

// Keeps every message; a raw key event's answer is given by the test.
class KeepingMessenger final : public plugin::BinaryMessenger {
 public:
  struct message {
    std::string channel, text;
    std::function<void(internal::Bytes)> reply;
  };
  internal::Expected<void> Send(const std::string& channel, const internal::Bytes& m) override {
    sent.push_back({channel, std::string(m.begin(), m.end()), {}});
    return {};
  }
  internal::Expected<internal::Bytes> SendWithReply(const std::string&,
                                                    const internal::Bytes&) override {
    return internal::Bytes();
  }
  internal::Expected<void> SendWithReplyCallback(
      const std::string& channel, const internal::Bytes& m,
      std::function<void(internal::Bytes)> onReply) override {
    sent.push_back({channel, std::string(m.begin(), m.end()), std::move(onReply)});
    return {};
  }
  void SetChannelHandler(const std::string&, plugin::ChannelHandlerFunc) override {}

  std::vector<message> sent;
};

// The key data events the engine record was given, with their answer callbacks.
struct keyDataCall {
  FlutterKeyEventCallback callback;
  void* userData;
};
std::vector<keyDataCall> keyDataCalls;

FlutterEngineResult keepKeyData(FlutterEngine, const FlutterKeyEvent*,
                                FlutterKeyEventCallback callback, void* userData) {
  keyDataCalls.push_back({callback, userData});
  return kSuccess;
}

// An input method that takes every key.
class consumingInputMethod final : public inputMethod {
 public:
  void FocusIn() override {}
  void FocusOut() override {}
  void Reset() override {}
  bool ProcessKey(const xKeyEvent&) override { return true; }
  void SetSurroundingText(std::u32string_view, size_t, size_t) override {}
  void SetCursorLocation(const screenRect&) override {}
};

// GLFW key codes and X keycodes (us layout) of the keys used here.
struct keyCodes {
  int key, scancode;
};
constexpr keyCodes A{65, 38}, B{66, 56}, V{86, 55}, Backspace{259, 22};
constexpr int press = 1, super = 8;

class KeyPath : public testing::Test {
 protected:
  void SetUp() override {
    keyDataCalls.clear();
    auto xkb = XkbKeyboard::FromNames("us", "");
    ASSERT_TRUE(xkb) << xkb.error().text();
    keyboard.useKeyboard(std::move(*xkb));
    engine.sendKeyEvent = keepKeyData;
    ASSERT_TRUE(keyevents.InitPlugin(messenger));
    ASSERT_TRUE(textinput.InitPlugin(messenger));
    ASSERT_TRUE(textinput.InitPluginGLFW(nullptr));
    textinput.keyBinding = linuxKeyBinding;
    textinput.commandModifier = linuxCommandModifier;
    textinput.model.clientID = 1;
  }
  // One GLFW event-processing call: a key event, then the characters GLFW reports for it.
  void key(keyCodes k, int action, std::u32string characters = U"", int modifiers = 0) {
    path.onKey(nullptr, k.key, k.scancode, action, modifiers);
    for (char32_t c : characters) path.onCharacter(nullptr, c);
    path.endOfEvents();
  }
  // The n-th raw key event (from 0) and the n-th key data event get their answers.
  void answerRaw(size_t n, const std::string& reply) {
    std::vector<KeepingMessenger::message*> raw;
    for (auto& m : messenger.sent) {
      if (m.channel == "flutter/keyevent") raw.push_back(&m);
    }
    ASSERT_LT(n, raw.size());
    raw[n]->reply(internal::Bytes(reply.begin(), reply.end()));
  }
  void answerKeyData(size_t n, bool handled) {
    ASSERT_LT(n, keyDataCalls.size());
    keyDataCalls[n].callback(handled, keyDataCalls[n].userData);
  }
  std::string text() const { return encodeUtf8(textinput.model.word()); }
  size_t sentOn(const std::string& channel) const {
    size_t n = 0;
    for (const auto& m : messenger.sent) n += m.channel == channel;
    return n;
  }

  KeepingMessenger messenger;
  embedder::FlutterEngine engine;
  textinputPlugin textinput;
  keyboardStatePlugin keyboard;
  keyeventPlugin keyevents;
  keyPath path{textinput, keyboard, keyevents, [this](GLFWwindow*) { return &engine; }};
};

const std::string handled = R"({"handled":true})", notHandled = R"({"handled":false})";

// One key press with its character, and how each of its two answers goes.
TEST_F(KeyPath, AKeyIsHandledWhenEitherAnswerSaysSo) {
  const struct {
    const char* name;
    bool keyData;
    std::string raw;
    std::string want;
  } cases[] = {
      {"both leave it alone", false, notHandled, "xa"},
      {"an empty raw answer leaves it alone", false, "", "xa"},
      {"a raw answer that is no JSON leaves it alone", false, "?", "xa"},
      {"the raw answer handles it", false, handled, "x"},
      {"key data handles it", true, notHandled, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    textinput.model.SetEditingState("x", 1, 1);
    const size_t before = keyDataCalls.size(), updates = messenger.sent.size();
    key(A, press, U"a");
    EXPECT_EQ(text(), "x") << "edited before the answer";
    answerKeyData(before, c.keyData);
    EXPECT_EQ(text(), "x") << "edited before the raw answer";
    answerRaw(sentOn("flutter/keyevent") - 1, c.raw);
    EXPECT_EQ(text(), c.want);
    if (c.want == "x") {
      EXPECT_EQ(sentOn("flutter/textinput"), 0u) << "a handled key was reported";
    }
    messenger.sent.resize(updates);
    EXPECT_EQ(path.waiting(), 0u);
  }
}

TEST_F(KeyPath, KeysTakeEffectInPressOrderWhateverTheOrderOfTheirAnswers) {
  textinput.model.SetEditingState("xy", 2, 2);
  key(Backspace, press);  // the key data record: event 0, raw event 0
  key(A, press, U"a");    // 1
  key(B, press, U"b");    // 2
  for (size_t n : {0u, 1u, 2u}) answerKeyData(n, false);
  answerRaw(2, notHandled);
  answerRaw(1, notHandled);
  EXPECT_EQ(text(), "xy") << "later keys went ahead of the first";
  answerRaw(0, notHandled);
  EXPECT_EQ(text(), "xab");
}

TEST_F(KeyPath, ACharacterWithoutAKeyPressWaitsForTheKeysBeforeIt) {
  textinput.model.SetEditingState("xy", 2, 2);
  key(Backspace, press);
  // Another call: an input method's commit with no key press of its own.
  path.onCharacter(nullptr, U'\u00e9');
  EXPECT_EQ(text(), "xy");
  answerKeyData(0, false);
  answerRaw(0, notHandled);
  EXPECT_EQ(text(), "x\u00e9");
  // With no key waiting, it goes in at once, also after a key the application handled.
  key(A, press);
  answerKeyData(1, false);
  answerRaw(1, handled);
  path.onCharacter(nullptr, U'z');
  EXPECT_EQ(text(), "x\u00e9z");
}

// A screen reader's key event listener, as the accessibility bridge registers one: it notes
// each key's X keycode with the field's text at that moment, and keeps V for itself.
struct readerListener {
  std::vector<std::string> heard;
  const textinputPlugin* field;
  static gint offered(AtkKeyEventStruct* e, gpointer self) {
    auto* r = static_cast<readerListener*>(self);
    if (e->type == ATK_KEY_EVENT_PRESS) {
      r->heard.push_back(std::to_string(e->keycode) + " " + encodeUtf8(r->field->model.word()));
    }
    return e->keycode == V.scancode;
  }
};

TEST_F(KeyPath, AReaderHearsEachKeyAfterWhatTheKeysBeforeItTyped) {
  accessibility::installHostUtility();
  readerListener reader{.field = &textinput};
  const guint id = atk_add_key_event_listener(readerListener::offered, &reader);
  key(A, press, U"a");
  key(B, press, U"b");  // A still waits for its answers: B waits behind it
  EXPECT_EQ(reader.heard, std::vector<std::string>{"38 "});
  answerKeyData(0, false);
  answerRaw(0, notHandled);
  EXPECT_EQ(reader.heard, (std::vector<std::string>{"38 ", "56 a"}));
  answerKeyData(1, false);
  answerRaw(1, notHandled);
  EXPECT_EQ(text(), "ab");
  // The reader's own key, with its character, reaches neither the application nor the field.
  const size_t raw = sentOn("flutter/keyevent");
  key(V, press, U"v");
  EXPECT_EQ(sentOn("flutter/keyevent"), raw);
  EXPECT_EQ(keyDataCalls.size(), 2u);
  EXPECT_EQ(text(), "ab");
  atk_remove_key_event_listener(id);
  // With no listener nothing waits for anything.
  key(A, press, U"a");
  key(B, press, U"b");
  EXPECT_EQ(sentOn("flutter/keyevent"), raw + 2);
  for (size_t n : {2, 3}) {
    answerKeyData(n, false);
    answerRaw(n, notHandled);
  }
  EXPECT_EQ(text(), "abab");
}

// GLFW on X11 reports the character of a key pressed with Super: with the mac keys, a
// Command shortcut the application leaves alone is the host's, and its letter no text.
TEST_F(KeyPath, ACommandsLetterIsNoTextWhenItsKeyIsLeftAlone) {
  textinput.keyBinding = macKeyBinding;
  textinput.commandModifier = macCommandModifier;
  textinput.model.SetEditingState("x", 1, 1);
  key(V, press, U"v", super);
  // Super held with no Super key seen down: a synthesized event comes first.
  answerKeyData(keyDataCalls.size() - 1, false);
  answerRaw(0, notHandled);
  EXPECT_EQ(text(), "x");
  EXPECT_EQ(path.waiting(), 0u);
}

TEST_F(KeyPath, AKeyTheInputMethodConsumesGoesNoFurther) {
  consumingInputMethod im;
  textinput.useInputMethod(&im, [](int, int, bool) { return xKeyEvent{}; });
  textinput.model.SetEditingState("x", 1, 1);
  key(A, press, U"a");
  EXPECT_EQ(keyDataCalls.size(), 0u);
  EXPECT_EQ(sentOn("flutter/keyevent"), 0u);
  EXPECT_EQ(text(), "x");
  EXPECT_EQ(path.waiting(), 0u);
  textinput.useInputMethod(nullptr, {});
}

// Iterates GLib's default context, where the bounds are timeouts, until `done` holds (30 s at
// most).
template <class Done>
bool iterateUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return done();
}

// A busy UI thread answers late, and the framework may have acted on the key already: the
// host must not edit it a second time at the bound.
TEST_F(KeyPath, AKeyWithLateAnswersWaitsForThemPastTheBound) {
  StdoutCapture out;
  textinput.model.SetEditingState("x", 1, 1);
  key(Backspace, press);
  answerKeyData(0, false);  // the raw answer is late
  ASSERT_TRUE(iterateUntil([&] { return !out.Text().empty(); }));
  EXPECT_EQ(out.Text(), "ferrowind: no answer to a key event within 1 s: still waiting\n");
  EXPECT_EQ(text(), "x") << "edited at the bound";
  EXPECT_EQ(path.waiting(), 1u);
  // A key behind it keeps its turn.
  key(A, press, U"a");
  answerKeyData(1, false);
  answerRaw(1, notHandled);
  EXPECT_EQ(text(), "x") << "a later key went ahead of the waiting one";
  // The framework deleted the character itself and says so.
  answerRaw(0, handled);
  EXPECT_EQ(text(), "xa");
  EXPECT_EQ(path.waiting(), 0u);
  EXPECT_EQ(out.Text(), "ferrowind: no answer to a key event within 1 s: still waiting\n");
}

// At a restart or at shutdown the framework that would answer is gone.
TEST_F(KeyPath, KeysStillWaitingAreDroppedWithTheirCharacters) {
  StdoutCapture out;
  textinput.model.SetEditingState("", 0, 0);
  key(A, press, U"a");
  key(B, press, U"b");
  path.onCharacter(nullptr, U'c');  // of no key, behind them
  path.dropWaiting(false);
  EXPECT_EQ(path.waiting(), 0u);
  // Answers that come anyway change nothing, and no bound is left to speak.
  for (size_t n : {0u, 1u}) {
    answerKeyData(n, false);
    answerRaw(n, notHandled);
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(text(), "");
  EXPECT_EQ(out.Text(), "");
}

// The restarted framework never saw the key go down: its release must reach it in no form.
TEST_F(KeyPath, AReleaseOfAKeyHeldAcrossARestartIsSwallowed) {
  textinput.model.SetEditingState("", 0, 0);
  key(A, press, U"a");
  key(B, press, U"b");
  for (size_t n : {0u, 1u}) {
    answerKeyData(n, false);
    answerRaw(n, notHandled);
  }
  ASSERT_EQ(text(), "ab");
  keyboard.engineRestarted();
  path.dropWaiting(true);
  const size_t keyData = keyDataCalls.size(), raw = sentOn("flutter/keyevent");
  key(A, 0);
  EXPECT_EQ(keyDataCalls.size(), keyData);
  EXPECT_EQ(sentOn("flutter/keyevent"), raw);
  EXPECT_EQ(path.waiting(), 0u);
  // A key pressed again after the restart is the new framework's, release included.
  key(B, press, U"b");
  key(B, 0);
  EXPECT_EQ(keyDataCalls.size(), keyData + 2);
  EXPECT_EQ(sentOn("flutter/keyevent"), raw + 2);
  for (size_t n : {keyData, keyData + 1}) answerKeyData(n, false);
  answerRaw(raw, notHandled);
  answerRaw(raw + 1, notHandled);
  EXPECT_EQ(text(), "abb");
  EXPECT_EQ(path.waiting(), 0u);
}

}  // namespace
}  // namespace ferrowind
