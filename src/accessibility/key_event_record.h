// KeyEventRecord: one key press or release in the terms assistive technologies read it, and
// the offer of it to the key event listeners registered through ATK (a screen reader's, by
// way of the accessibility bridge). The record is what the accessibility toolkit's key event
// structure carries, filled as GTK fills it from an X key event: the type, the X modifier
// mask as it was before the event, the keysym, the length of the text the key typed, a
// string (that text when it is one graphic character, otherwise the keysym's name: readers
// recognise their own modifier keys, Insert and Caps_Lock, by it), the X keycode and the X
// server's time in milliseconds.
//
// Thread safety: main thread only, like every ATK call.
#pragma once

#include <cstdint>
#include <string>

namespace ferrowind::accessibility {

struct KeyEventRecord {
  bool release = false;
  uint32_t state = 0;    // X modifier mask (with the layout group bits) before the event
  uint32_t keysym = 0;   // at the key's level; 0 when unknown
  uint16_t keycode = 0;  // the X keycode
  uint32_t time = 0;     // the X server's time, in milliseconds
};

// What the key typed (UTF-8; empty for a key that types nothing) and the record's string.
std::string typedTextOf(uint32_t keysym);
std::string atkStringOf(uint32_t keysym);

// Offers the key to every registered listener; true when one consumed it: the key must then
// go no further, neither to an input method nor to the application. False at once when no
// listener is registered.
bool offerKeyToListeners(const KeyEventRecord& record);

}  // namespace ferrowind::accessibility
