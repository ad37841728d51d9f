// The Linux binding set of text editing. Control is the shortcut modifier (Ctrl+C/X/V/A) and
// the word modifier (Ctrl+Left/Right move by words, with Shift they extend, Ctrl+Backspace and
// Ctrl+Delete delete a word); Shift extends a selection: it keeps the selection's base and
// moves its extent, also with Home and End. Keys without modifiers do what they do in the
// macOS set.
//
// Thread safety: pure functions.
#pragma once

#include "src/startup/config.h"
#include "src/textinput/textinput_model.h"

namespace ferrowind {

// Control: a key pressed with it is a command, never text.
inline constexpr int linuxCommandModifier = modControl;

EditCommand linuxKeyBinding(int key, int modifiers, const KeyboardShortcuts& shortcuts);

}  // namespace ferrowind
