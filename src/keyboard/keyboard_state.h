// keyboardStatePlugin: the framework's view of the keyboard. It turns every key event of the
// main window into key data for the engine (physical and logical ids, character, in the
// order and regularity the framework demands; see key_data_record.h), releases held keys
// when the window loses focus, and answers "getKeyboardState" on "flutter/keyboard" (which
// a current framework awaits at start-up) from the same record: a map of physical key ids
// to logical key ids of the keys held now.
//
// Key data goes to the engine only when its library takes it (FlutterEngineSendKeyEvent);
// otherwise the application gets raw key events alone, as before key data existed. The
// answer to a key's own event (not to the synthesized ones before it) goes to the key path,
// for which a key is handled when either this answer or the raw key event's says so.
//
// Thread safety: everything on the main thread: InitPlugin and `openKeyboard` during start-up,
// the key and focus steps inside GLFW's callbacks, the "getKeyboardState" handler and the
// engine's answers inside engine tasks. No lock: nothing here is shared with another thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "embedder/embedder.h"
#include "plugin/method_channel.h"
#include "src/keyboard/key_data_record.h"
#include "src/keyboard/xkb_keyboard.h"
#include "src/startup/plugin_interfaces.h"

struct GLFWwindow;

namespace ferrowind {

class keyboardStatePlugin : public Plugin {
 public:
  std::string TypeName() const override { return "*flutter.keyboardStatePlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

  // Reads the keyboard from the X server GLFW uses; without one (or when it cannot be read)
  // from XKB's default layout, with a line on standard output. Main thread, after GLFW has
  // been initialised.
  void openKeyboard();
  // Uses `keyboard` from now on (tests, benchmarks).
  void useKeyboard(std::unique_ptr<XkbKeyboard> keyboard);

  // What the key data step tells the steps after it.
  struct keyDataSent {
    // The code point the key types in the keyboard's state (0 on release, for keys that
    // type nothing, and without a keyboard).
    char32_t character = 0;
    // The engine took the key's own event: its answer will come through `onAnswer`.
    bool answerAwaited = false;
  };
  using answer = std::function<void(bool handled)>;

  // The key data step of the key path: the events that one GLFW key event converts to, sent
  // to `engine`; the answer to the key's own event goes to `onAnswer`, later, on the main
  // thread. Null engine: nothing is sent, but the record still follows the keys. Main thread.
  keyDataSent sendKeyData(embedder::FlutterEngine* engine, int scancode, int action,
                          int modifiers, answer onAnswer = {});

  // Synthesized ups for every held key, when the main window loses focus. Main thread.
  void focusLost(embedder::FlutterEngine* engine);

  // A hot restart: the restarted framework has seen no key go down, so the record starts
  // empty; the keys held now are remembered until their release, which
  // `releaseOfKeyBeforeRestart` tells the key path to swallow.
  void engineRestarted() override;
  // Whether this event is the release of a key held when the engine restarted and not
  // pressed since (the restarted framework never saw it go down: neither key data nor a raw
  // key event may tell it of the release). Forgets the key once it says so. Main thread.
  bool releaseOfKeyBeforeRestart(int scancode, int action);

  // The GLFW key code under which the host's own editing shortcuts (Cut, Copy, Paste,
  // Select All) should see this key: the letter or digit the layout's logical key names
  // (on AZERTY, the key that types 'a' is GLFW_KEY_A), else `key` unchanged.
  int shortcutKey(int key, int scancode, int action, int modifiers);

 private:
  KeyInput inputFor(int scancode, int action, int modifiers);
  static void onKeyDataAnswer(bool handled, void* self);
  static void onKeyAnswer(bool handled, void* ticket);

  std::optional<plugin::MethodChannel> channel;  // set by InitPlugin
  std::unique_ptr<XkbKeyboard> keyboard_;        // null until openKeyboard
  KeyDataRecord record_;
  std::set<uint64_t> heldAtRestart_;  // physical ids
};

}  // namespace ferrowind
