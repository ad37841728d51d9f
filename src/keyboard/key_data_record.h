// KeyDataRecord: the host's record of the keys the framework believes are held, and the key
// data events that keep that belief true. The framework asserts on key data that contradicts
// its record (a second down for a held key, an up for a key it never saw go down), so every
// window-system key event passes through here and comes out as events the framework accepts:
//
//   - a press on a key already held is a repeat, with the logical id of its down;
//   - an up or repeat for a key not held becomes the empty event;
//   - before the event, synthesized events bring the record in line with the X modifier and
//     lock state the event was delivered with (a Shift released while another window had
//     focus, Caps Lock toggled elsewhere); the event's own key is left out of that check;
//   - when the window loses focus, every held key gets a synthesized up, so that the window
//     system's own late releases become empty events.
//
// Pure: no window system, no engine. The key callback feeds it and sends what it returns.
//
// Thread safety: not thread-safe; the host uses one record on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "embedder/embedder.h"
#include "src/keyboard/key_mapping.h"

namespace ferrowind {

// One window-system key event with what the keymap says of its key.
struct KeyInput {
  int action = 0;   // GLFW: release 0, press 1, repeat 2
  ResolvedKey key;  // physical and logical ids, character, the modifier bits it sets
  // X core masks of the modifiers held when the event happened (before it): Shift, Control,
  // Mod1, Mod4, the bits the window system reports with each key event.
  uint32_t modifiers = 0;
  // X core masks of the locks that are on (Lock, Mod2).
  uint32_t locks = 0;
};

using KeyEvents = std::vector<embedder::KeyEvent>;

// The empty event: down, physical 0, logical 0, no character, not synthesized.
embedder::KeyEvent emptyKeyEvent();

class KeyDataRecord {
 public:
  // The events for one key event, synthesized ones first; the empty event when the key
  // event converts to none. Nothing for an action other than release, press or repeat.
  KeyEvents onKey(const KeyInput& input);

  // Synthesized ups for every held key.
  KeyEvents onFocusLost();

  // The keys held now: physical id -> logical id.
  std::map<uint64_t, uint64_t> pressedKeys() const;

  // The logical id a held key went down with.
  std::optional<uint64_t> heldLogical(uint64_t physical) const;

 private:
  struct Held {
    uint64_t logical;
    uint32_t modifierBits;  // the X modifier bits the key sets (see ResolvedKey)
  };

  void syncModifier(const KeyInput& input, uint32_t mask, uint64_t physical, uint64_t logical,
                    KeyEvents& out);
  void syncLock(const KeyInput& input, uint32_t mask, uint64_t physical, uint64_t logical,
                KeyEvents& out);
  void press(uint64_t physical, uint64_t logical, uint32_t modifierBits,
             std::optional<std::string> character, bool synthesized, KeyEvents& out);
  void release(uint64_t physical, bool synthesized, KeyEvents& out);

  std::map<uint64_t, Held> held_;  // by physical id
  // The lock masks whose lock the framework was told is on: toggled by each down of the
  // lock's key, as the framework counts them.
  uint32_t locksOn_ = 0;
};

}  // namespace ferrowind
