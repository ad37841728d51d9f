// The framework's key ids as tables: the physical key of each X keycode, the logical key of
// each X keysym that names a key, the layout goals (the keys whose logical id should not
// depend on the layout) and the X modifier bits with the keys that stand for them. The
// tables are generated at build time from src/keyboard/key_data/*.tsv.
//
// Thread safety: immutable data and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace ferrowind::keytables {

// A logical id is a plane in the bits 32..39 and a value in the low 32 bits.
inline constexpr uint64_t valueMask = 0x00ffffffffull;
inline constexpr uint64_t unicodePlane = 0x0000000000ull;
// Keys the framework does not know, named by what the X server says of them.
inline constexpr uint64_t gtkPlane = 0x1500000000ull;

struct PhysicalKeyEntry {
  uint32_t keycode;   // X keycode (evdev code + 8)
  uint64_t physical;  // USB HID usage, (page << 16) | id
};

struct LogicalKeyEntry {
  uint32_t keysym;
  uint64_t logical;
};

struct LayoutGoal {
  uint32_t keycode;  // the key where a US layout types the goal's character
  uint64_t logical;  // the goal's logical id (its character for printable goals)
  bool mandatory;    // letters and digits: every layout must reach them somewhere
};

// One X modifier bit and the key that the framework takes for it.
struct ModifierKey {
  uint32_t mask;           // X core mask: ShiftMask, LockMask, ControlMask, Mod1..Mod4
  uint64_t physical;       // the key synthesized when the bit is set and no key holds it
  uint64_t logical;
  uint64_t pairedLogical;  // the other side's logical key (ShiftRight for Shift); 0 for locks
  bool lock;               // a lock (Caps Lock, Num Lock), not a held modifier
};

// Generated tables. physicalKeyTable is sorted by keycode, logicalKeyTable by keysym;
// layoutGoals and modifierKeys keep the order of their files.
std::span<const PhysicalKeyEntry> physicalKeyTable();
std::span<const LogicalKeyEntry> logicalKeyTable();
std::span<const LayoutGoal> layoutGoals();
std::span<const ModifierKey> modifierKeys();

// The physical key of an X keycode: from the table, else gtkPlane | keycode.
uint64_t physicalKeyForKeycode(uint32_t keycode);

// The logical key that the table gives a keysym, if any.
std::optional<uint64_t> logicalKeyForKeysym(uint32_t keysym);

}  // namespace ferrowind::keytables
