/*
 * Finds key ids by binary search, so each generated table must stay sorted by its search key.
 */
#include "src/keyboard/key_tables.h"

#include <algorithm>

namespace ferrowind::keytables {

uint64_t physicalKeyForKeycode(uint32_t keycode) {
  const std::span<const PhysicalKeyEntry> table = physicalKeyTable();
  auto it = std::ranges::lower_bound(table, keycode, {}, &PhysicalKeyEntry::keycode);
  // The search stops at the first keycode not below the wanted one, possibly a neighbour's.
  if (it != table.end() && it->keycode == keycode) return it->physical;
  return gtkPlane | keycode;
}

std::optional<uint64_t> logicalKeyForKeysym(uint32_t keysym) {
  const std::span<const LogicalKeyEntry> table = logicalKeyTable();
  auto it = std::ranges::lower_bound(table, keysym, {}, &LogicalKeyEntry::keysym);
  if (it != table.end() && it->keysym == keysym) return it->logical;
  // KeyMapping::logicalKey then falls back to Latin-1 or the GTK plane.
  return std::nullopt;
}

}  // namespace ferrowind::keytables
