#include "src/accessibility/key_event_record.h"

#include <atk/atk.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

#include "src/accessibility/atk_bus.h"

namespace ferrowind::accessibility {

std::string typedTextOf(uint32_t keysym) {
  std::array<char, 8> text{};
  // The size counts the terminating NUL; 0 for a keysym without a character.
  const int size = xkb_keysym_to_utf8(keysym, text.data(), text.size());
  return size > 1 ? std::string(text.data(), static_cast<size_t>(size - 1)) : std::string();
}

std::string atkStringOf(uint32_t keysym) {
  std::string typed = typedTextOf(keysym);
  const gchar* end = typed.data() + typed.size();
  if (!typed.empty() && g_utf8_next_char(typed.data()) == end &&
      g_unichar_isgraph(g_utf8_get_char(typed.data()))) {
    return typed;
  }
  std::array<char, 64> name{};
  if (keysym == 0 || xkb_keysym_get_name(keysym, name.data(), name.size()) < 0) return {};
  return name.data();
}

bool offerKeyToListeners(const KeyEventRecord& record) {
  if (!keyListenersRegistered()) return false;
  std::string string = atkStringOf(record.keysym);
  AtkKeyEventStruct event{};
  event.type = record.release ? ATK_KEY_EVENT_RELEASE : ATK_KEY_EVENT_PRESS;
  event.state = record.state;
  event.keyval = record.keysym;
  event.length = static_cast<gint>(typedTextOf(record.keysym).size());
  event.string = string.data();
  event.keycode = record.keycode;
  event.timestamp = record.time;
  return offerToKeyListeners(event);
}

}  // namespace ferrowind::accessibility
