// KeyMapping: what one XKB keymap makes of an X key: its physical id (the key's place on the
// keyboard, whatever the layout), its logical id (the key's meaning, so that a shortcut
// meant for Ctrl+Z fires on the key that types 'z'), the keysym and character it produces
// in a given modifier state, and the modifier bits it sets while held.
//
// Logical ids follow the layout in the framework's way. For each group of the keymap, the
// keys that type a letter or digit on a US keyboard (the layout goals) are asked for their
// unshifted and shifted characters: a key that types a letter or digit gets that letter or
// digit (the first key to reach it wins), so the AZERTY key that types 'a' is logical 'a'
// and its digit row, shifted, is logical '1'..'0'; a goal key that types no Latin-1
// character at all (a Russian letter) gets the US key's id, so Ctrl+C stays Ctrl+C there;
// a letter or digit that no key reaches stays on its US key. Every other key is named by its
// keysym: the keysym table, then the lower-cased Latin-1 character, then a GTK-plane id.
//
// Thread safety: not thread-safe; the host uses one mapping on the main thread. `resolve`
// changes a scratch XKB state, so even const-looking use needs one thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct xkb_keymap;
struct xkb_state;

namespace ferrowind {

// The X keyboard's modifier and group state as XKB reports it: core modifier masks and
// the group parts, the way xkb_state_update_mask takes them.
struct XkbModifierState {
  uint32_t depressed = 0, latched = 0, locked = 0;
  int32_t baseGroup = 0, latchedGroup = 0, lockedGroup = 0;

  friend bool operator==(const XkbModifierState&, const XkbModifierState&) = default;
};

// One key under one keymap and modifier state.
struct ResolvedKey {
  uint64_t physical = 0;
  uint64_t logical = 0;
  uint32_t keysym = 0;
  // The UTF-8 text the keysym stands for; none for dead keys, control characters and keys
  // that type nothing.
  std::optional<std::string> character;
  // The X modifier bits the key sets while held (Shift for a Shift key, Mod5 for AltGr on a
  // layout with a third level); 0 for ordinary keys.
  uint32_t modifierBits = 0;
};

class KeyMapping {
 public:
  // Derives the layout's logical ids for every group of `keymap`, which must not be null;
  // takes its own reference to it.
  explicit KeyMapping(xkb_keymap* keymap);
  ~KeyMapping();
  KeyMapping(const KeyMapping&) = delete;
  KeyMapping& operator=(const KeyMapping&) = delete;

  ResolvedKey resolve(uint32_t keycode, const XkbModifierState& state);

  // The modifier bits that `keycode` sets while held alone.
  uint32_t modifierBits(uint32_t keycode) const;

 private:
  uint64_t logicalKey(uint32_t keycode, uint32_t group, uint32_t keysym) const;

  xkb_keymap* const keymap_;  // one reference, owned
  xkb_state* const scratch_;  // owned; set to the asked-for state by each resolve
  // (group, keycode) -> logical id, for the goal keys of each group.
  std::map<std::pair<uint32_t, uint32_t>, uint64_t> derived_;
  uint32_t minKeycode_ = 0;
  std::vector<uint32_t> modifierBits_;  // by keycode - minKeycode_
};

// The text a keysym stands for as the framework wants it: UTF-8, none for dead keys,
// control characters and keysyms without a character.
std::optional<std::string> keysymCharacter(uint32_t keysym);

}  // namespace ferrowind
