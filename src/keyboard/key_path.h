// keyPath: the one way every key event of the main window takes, and the characters GLFW
// reports for it. The application decides first; the host acts only on keys it leaves alone:
//
//   ( ) before anything, while a screen reader listens for keys: the reader's key event
//       listeners (src/accessibility/reader_keys.h); a key they consume goes no further
//       (its characters dropped). So that the reader hears what a key typed before it is
//       offered the next one, a key that comes while keys before it still wait for their
//       answers waits too, with its characters, and is taken once they are settled;
//   (a) the input method, while one is active and a text client is attached: a key it
//       consumes goes no further (no key data, no raw key event, no host edit, its characters
//       dropped);
//   (b) key data for the engine, then the raw key event on "flutter/keyevent";
//   (c) once the answers have come (later engine tasks; nothing waits on the main thread):
//       a key that either answer says is handled is done; for any other key the host's
//       editing binding, Escape's route pop and Enter's action run (the text-input plugin's
//       glfwKeyCallback), then the characters the key typed are inserted.
//
// Characters belong to their key: GLFW reports a key's characters right after its key
// callback, so a character goes with the last key press of the same event-processing call and
// waits with it for the answer. A character that comes without a key press in that call (an X
// input method's commit, a compose sequence) belongs to no key and is inserted once every key
// pressed before it has been settled.
//
// Keys are settled in press order: a key whose answers have come waits for every key pressed
// before it, also when their answers come back in another order. The engine answers every
// key once, with no time bound: a busy UI thread (a debug start, a long frame) can take
// seconds, and the framework may already have acted on the key. So a key waits for its
// answers however long they take, and the keys behind it wait with it; after `answerBound`
// one line on standard output (once for the whole run) says that a key is still waiting. The
// bound is a one-shot timeout on GLib's default main context, which the main loop iterates;
// nothing polls.
//
// Keys still waiting when the engine restarts or shuts down are dropped: the framework that
// would answer them is gone, and the host edits nothing for them. After a restart the release
// of a key held before it is swallowed (keyboard_state.h): the restarted framework never saw
// it go down.
//
// Thread safety: main thread only, every member (GLFW's callbacks, the engine's answers inside
// engine tasks, the GLib timeouts). The plugins must outlive the path.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "embedder/embedder.h"
#include "src/keyboard/key_events.h"
#include "src/keyboard/keyboard_state.h"
#include "src/textinput/textinput.h"

struct GLFWwindow;

namespace ferrowind {

class keyPath {
 public:
  static constexpr std::chrono::milliseconds answerBound{1000};

  // `engineOf` gives the engine of a window (the host's: engineOfWindow).
  using engineLookup = std::function<embedder::FlutterEngine*(GLFWwindow*)>;
  keyPath(textinputPlugin& textinput, keyboardStatePlugin& keyboard, keyeventPlugin& keyevents,
          engineLookup engineOf);
  // Cancels the bounds of keys still waiting; their answers, should they come, are ignored.
  ~keyPath();
  keyPath(const keyPath&) = delete;
  keyPath& operator=(const keyPath&) = delete;

  // Drops the keys still waiting, with their characters and bounds: no answer to them will
  // count, and nothing is edited for them. Keys held back for a screen reader are taken now,
  // when `takeHeldNow`; at shutdown they are dropped too.
  void dropWaiting(bool takeHeldNow);

  // GLFW's key and character callbacks of the main window.
  void onKey(GLFWwindow* window, int key, int scancode, int action, int modifiers);
  void onCharacter(GLFWwindow* window, char32_t codePoint);
  // One of GLFW's event-processing calls has ended: a character from now on belongs to no
  // key press.
  void endOfEvents();

  // Keys pressed, repeated or released whose turn has not come yet (tests).
  size_t waiting() const { return keys.size(); }

 private:
  struct pendingKey {
    uint64_t id = 0;
    bool keyless = false;  // characters that came without a key press
    GLFWwindow* window = nullptr;
    int editingKey = 0, scancode = 0, action = 0, modifiers = 0;
    std::u32string characters;
    bool sent = false;  // both steps of (b) have been made
    int answersAwaited = 0, answersCame = 0;
    bool handled = false;
    bool decided = false;
    unsigned int bound = 0;  // GLib source of the bound, 0 when none
  };
  // Whose characters GLFW's next character callbacks are.
  enum class owner { none, dropped, waiting, leftAlone, handled, held };
  // A key event held back for the screen reader, with its characters (or, with no action,
  // characters of no key).
  struct heldKey {
    GLFWwindow* window = nullptr;
    int key = 0, scancode = 0, action = 0, modifiers = 0;
    std::u32string characters;
  };
  void take(GLFWwindow* window, int key, int scancode, int action, int modifiers);
  void takeHeld();

  std::function<void(bool)> answerFor(uint64_t id);
  void answered(uint64_t id, bool handled);
  void boundPassed(uint64_t id);
  void decide(pendingKey& key);
  void settle();
  pendingKey* find(uint64_t id);

  textinputPlugin& textinput;
  keyboardStatePlugin& keyboard;
  keyeventPlugin& keyevents;
  const engineLookup engineOf;

  std::deque<pendingKey> keys;  // in press order
  std::deque<heldKey> held;     // in press order, all after `keys`
  bool takingHeld = false;
  uint64_t nextId = 1;
  owner charactersOwner = owner::none;
  uint64_t ownerId = 0;  // the key press whose characters they are, while `waiting`
  bool boundLogged = false;
};

}  // namespace ferrowind
