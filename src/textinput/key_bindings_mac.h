// The macOS binding set of text editing: which EditCommand a pressed or repeated key asks for,
// given GLFW's modifier bits. Command is GLFW's super bit (the shortcut modifier and, with
// Backspace, "to the start"), Option is its alt bit (the word modifier), Shift extends a
// selection. Other binding sets sit beside this one and are chosen where the key callback is
// wired.
//
// Rules read the modifier bits as "with Alt": the alt bit is set, whatever else is; "with Alt
// and Shift": both are; "plain": neither alt nor shift.
//
// Thread safety: pure functions.
#pragma once

#include "src/startup/config.h"
#include "src/textinput/textinput_model.h"

namespace ferrowind {

// Command: a key pressed with it is a command, never text.
inline constexpr int macCommandModifier = modSuper;

// The whole table: the named keys first (Enter, Backspace, Delete, Right, Left, Home, End),
// then the four shortcut keys in the order SelectAll, Copy, Cut, Paste, where the first key
// code that matches decides and needs the super bit; any other key is None.
EditCommand macKeyBinding(int key, int modifiers, const KeyboardShortcuts& shortcuts);

// The modifier rules of the four keys that carry them.
// The clipboard or select-all command whose configured key is `key`, None for other keys;
// each binding set decides which modifier makes it a command.
EditCommand shortcutCommand(int key, const KeyboardShortcuts& shortcuts);

EditCommand MoveCursorLeft(int modifiers);
EditCommand MoveCursorRight(int modifiers);
EditCommand Backspace(int modifiers);
EditCommand Delete(int modifiers);

}  // namespace ferrowind
