#include "src/keyboard/key_data_record.h"

#include <utility>

#include "src/keyboard/key_tables.h"

namespace ferrowind {
namespace {

constexpr int glfwRelease = 0, glfwPress = 1, glfwRepeat = 2;

// Whether `input`'s own key is the one a modifier or lock bit stands for; such a bit is not
// checked for that event, since the state delivered with it predates the key's own effect.
bool ownKeyOf(const KeyInput& input, uint32_t mask, uint64_t physical, uint64_t logical) {
  return (input.key.modifierBits & mask) != 0 || input.key.physical == physical ||
         input.key.logical == logical;
}

}  // namespace

embedder::KeyEvent emptyKeyEvent() {
  return embedder::KeyEvent{.Type = kFlutterKeyEventTypeDown,
                            .Physical = 0,
                            .Logical = 0,
                            .Character = std::nullopt,
                            .Synthesized = false};
}

void KeyDataRecord::press(uint64_t physical, uint64_t logical, uint32_t modifierBits,
                          std::optional<std::string> character, bool synthesized,
                          KeyEvents& out) {
  held_[physical] = Held{logical, modifierBits};
  for (const keytables::ModifierKey& m : keytables::modifierKeys()) {
    if (m.lock && m.logical == logical) locksOn_ ^= m.mask;
  }
  out.push_back({.Type = kFlutterKeyEventTypeDown,
                 .Physical = physical,
                 .Logical = logical,
                 .Character = std::move(character),
                 .Synthesized = synthesized});
}

void KeyDataRecord::release(uint64_t physical, bool synthesized, KeyEvents& out) {
  auto it = held_.find(physical);
  out.push_back({.Type = kFlutterKeyEventTypeUp,
                 .Physical = physical,
                 .Logical = it->second.logical,
                 .Character = std::nullopt,
                 .Synthesized = synthesized});
  held_.erase(it);
}

void KeyDataRecord::syncModifier(const KeyInput& input, uint32_t mask, uint64_t physical,
                                 uint64_t logical, KeyEvents& out) {
  if (ownKeyOf(input, mask, physical, logical)) return;
  std::vector<uint64_t> holding;
  for (const auto& [key, held] : held_) {
    if ((held.modifierBits & mask) != 0) holding.push_back(key);
  }
  if ((input.modifiers & mask) != 0) {
    // Held down while another window had focus: the framework learns of it now. The key
    // that stands for the bit may itself be held with another meaning; then nothing can
    // be said without breaking the record.
    if (holding.empty() && !held_.contains(physical)) {
      press(physical, logical, mask, std::nullopt, true, out);
    }
  } else {
    for (uint64_t key : holding) release(key, true, out);
  }
}

void KeyDataRecord::syncLock(const KeyInput& input, uint32_t mask, uint64_t physical,
                             uint64_t logical, KeyEvents& out) {
  if (ownKeyOf(input, mask, physical, logical)) return;
  if (((input.locks & mask) != 0) == ((locksOn_ & mask) != 0)) return;
  // One more press of the lock's key toggles it, as it would have on the keyboard; a key
  // held right now is let go first and then pressed again, so it stays held.
  if (held_.contains(physical)) {
    release(physical, true, out);
    press(physical, logical, mask, std::nullopt, true, out);
  } else {
    press(physical, logical, mask, std::nullopt, true, out);
    release(physical, true, out);
  }
}

KeyEvents KeyDataRecord::onKey(const KeyInput& input) {
  KeyEvents out;
  if (input.action != glfwRelease && input.action != glfwPress && input.action != glfwRepeat) {
    return out;
  }
  for (const keytables::ModifierKey& m : keytables::modifierKeys()) {
    if (m.lock) {
      syncLock(input, m.mask, m.physical, m.logical, out);
    } else {
      syncModifier(input, m.mask, m.physical, m.logical, out);
    }
  }
  const uint64_t physical = input.key.physical;
  auto held = held_.find(physical);
  if (input.action == glfwRelease) {
    if (held != held_.end()) {
      release(physical, false, out);
    } else {
      out.push_back(emptyKeyEvent());
    }
  } else if (held != held_.end()) {
    out.push_back({.Type = kFlutterKeyEventTypeRepeat,
                   .Physical = physical,
                   .Logical = held->second.logical,
                   .Character = input.key.character,
                   .Synthesized = false});
  } else if (input.action == glfwPress) {
    press(physical, input.key.logical, input.key.modifierBits, input.key.character, false, out);
  } else {
    out.push_back(emptyKeyEvent());
  }
  return out;
}

KeyEvents KeyDataRecord::onFocusLost() {
  KeyEvents out;
  while (!held_.empty()) release(held_.begin()->first, true, out);
  return out;
}

std::map<uint64_t, uint64_t> KeyDataRecord::pressedKeys() const {
  std::map<uint64_t, uint64_t> keys;
  for (const auto& [physical, held] : held_) keys[physical] = held.logical;
  return keys;
}

std::optional<uint64_t> KeyDataRecord::heldLogical(uint64_t physical) const {
  auto it = held_.find(physical);
  if (it == held_.end()) return std::nullopt;
  return it->second.logical;
}

}  // namespace ferrowind
