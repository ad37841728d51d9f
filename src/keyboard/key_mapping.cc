#include "src/keyboard/key_mapping.h"

#include <xkbcommon/xkbcommon.h>

#include <set>

#include "src/keyboard/key_tables.h"

namespace ferrowind {
namespace {

// The X core modifiers occupy the first eight XKB modifier indices in every keymap, from
// the server or compiled from names, so their masks are the core masks.
constexpr uint32_t coreModifierMask = 0xff;

// The character a key types at one group and shift level, as a code point; 0 for none.
uint32_t characterAt(xkb_keymap* keymap, uint32_t keycode, uint32_t group, uint32_t level) {
  const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, keycode);
  if (groups == 0) return 0;
  const xkb_keysym_t* syms = nullptr;
  // A key with fewer groups than the keymap wraps, as XKB does by default.
  if (xkb_keymap_key_get_syms_by_level(keymap, keycode, group % groups, level, &syms) != 1) {
    return 0;
  }
  return xkb_keysym_to_utf32(syms[0]);
}

bool isLatin1Character(uint32_t c) { return c != 0 && c < 0x100; }

uint32_t lowerLatin1(uint32_t c) {
  const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7);
  return upper ? c + 0x20 : c;
}

// The layout's own ids for the goal keys of one group (see the header).
std::map<uint32_t, uint64_t> deriveGroup(xkb_keymap* keymap, uint32_t group) {
  std::map<uint64_t, const keytables::LayoutGoal*> unreached;  // mandatory, by logical id
  for (const keytables::LayoutGoal& goal : keytables::layoutGoals()) {
    if (goal.mandatory) unreached[goal.logical] = &goal;
  }
  std::map<uint32_t, uint64_t> ids;   // keycode -> logical
  std::set<uint32_t> reachedByCharacter;  // keys holding a letter or digit they type
  for (const keytables::LayoutGoal& goal : keytables::layoutGoals()) {
    const uint32_t clues[] = {characterAt(keymap, goal.keycode, group, 0),
                              characterAt(keymap, goal.keycode, group, 1)};
    for (uint32_t clue : clues) {
      auto match = unreached.find(clue);
      if (match == unreached.end()) continue;
      ids[goal.keycode] = clue;
      reachedByCharacter.insert(goal.keycode);
      unreached.erase(match);
      break;
    }
    if (!ids.contains(goal.keycode) && !isLatin1Character(clues[0]) &&
        !isLatin1Character(clues[1])) {
      ids[goal.keycode] = goal.logical;
    }
  }
  // A letter or digit that the layout types nowhere stays on its US key, unless that key
  // already types another letter or digit, which must not be lost for it.
  for (const auto& [logical, goal] : unreached) {
    if (!reachedByCharacter.contains(goal->keycode)) ids[goal->keycode] = logical;
  }
  return ids;
}

}  // namespace

std::optional<std::string> keysymCharacter(uint32_t keysym) {
  const uint32_t c = xkb_keysym_to_utf32(keysym);
  if (c == 0 || c < 0x20 || (c >= 0x7f && c < 0xa0)) return std::nullopt;
  char buffer[8];
  const int written = xkb_keysym_to_utf8(keysym, buffer, sizeof buffer);
  if (written <= 1) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(written - 1));
}

KeyMapping::KeyMapping(xkb_keymap* keymap)
    : keymap_(xkb_keymap_ref(keymap)), scratch_(xkb_state_new(keymap)) {
  const uint32_t groups = xkb_keymap_num_layouts(keymap);
  for (uint32_t group = 0; group < groups; ++group) {
    for (const auto& [keycode, logical] : deriveGroup(keymap, group)) {
      derived_[{group, keycode}] = logical;
    }
  }
  minKeycode_ = xkb_keymap_min_keycode(keymap);
  const uint32_t maxKeycode = xkb_keymap_max_keycode(keymap);
  modifierBits_.resize(maxKeycode >= minKeycode_ ? maxKeycode - minKeycode_ + 1 : 0);
  // What a key does to the modifiers is what pressing it alone does to a fresh state.
  for (uint32_t keycode = minKeycode_; keycode <= maxKeycode; ++keycode) {
    xkb_state* probe = xkb_state_new(keymap);
    if (probe == nullptr) continue;
    xkb_state_update_key(probe, keycode, XKB_KEY_DOWN);
    modifierBits_[keycode - minKeycode_] =
        xkb_state_serialize_mods(probe, XKB_STATE_MODS_DEPRESSED) & coreModifierMask;
    xkb_state_unref(probe);
  }
}

KeyMapping::~KeyMapping() {
  xkb_state_unref(scratch_);
  xkb_keymap_unref(keymap_);
}

uint32_t KeyMapping::modifierBits(uint32_t keycode) const {
  if (keycode < minKeycode_ || keycode - minKeycode_ >= modifierBits_.size()) return 0;
  return modifierBits_[keycode - minKeycode_];
}

uint64_t KeyMapping::logicalKey(uint32_t keycode, uint32_t group, uint32_t keysym) const {
  if (auto it = derived_.find({group, keycode}); it != derived_.end()) return it->second;
  if (auto named = keytables::logicalKeyForKeysym(keysym)) return *named;
  // NoSymbol (0) must not become logical 0, which only the empty event may carry.
  if (keysym != 0 && keysym < 0x100) return keytables::unicodePlane | lowerLatin1(keysym);
  return keytables::gtkPlane | keysym;
}

ResolvedKey KeyMapping::resolve(uint32_t keycode, const XkbModifierState& state) {
  ResolvedKey key;
  key.physical = keytables::physicalKeyForKeycode(keycode);
  key.modifierBits = modifierBits(keycode);
  if (scratch_ == nullptr) {
    key.logical = keytables::gtkPlane;
    return key;
  }
  xkb_state_update_mask(scratch_, state.depressed, state.latched, state.locked,
                        static_cast<xkb_layout_index_t>(state.baseGroup),
                        static_cast<xkb_layout_index_t>(state.latchedGroup),
                        static_cast<xkb_layout_index_t>(state.lockedGroup));
  key.keysym = xkb_state_key_get_one_sym(scratch_, keycode);
  const xkb_layout_index_t group = xkb_state_key_get_layout(scratch_, keycode);
  key.logical = logicalKey(keycode, group == XKB_LAYOUT_INVALID ? 0 : group, key.keysym);
  key.character = keysymCharacter(key.keysym);
  return key;
}

}  // namespace ferrowind
