#include "src/textinput/key_bindings_mac.h"

namespace ferrowind {
namespace {

bool has(int modifiers, int bits) { return (modifiers & bits) == bits; }

}  // namespace

EditCommand MoveCursorLeft(int modifiers) {
  if (has(modifiers, modAlt | modShift)) return EditCommand::ExtendWordLeft;
  if (has(modifiers, modAlt)) return EditCommand::MoveWordLeft;
  if (has(modifiers, modShift)) return EditCommand::ExtendLeft;
  return EditCommand::MoveLeft;
}

EditCommand MoveCursorRight(int modifiers) {
  if (has(modifiers, modAlt | modShift)) return EditCommand::ExtendWordRight;
  if (has(modifiers, modAlt)) return EditCommand::MoveWordRight;
  if (has(modifiers, modShift)) return EditCommand::ExtendRight;
  return EditCommand::MoveRight;
}

EditCommand Backspace(int modifiers) {
  if (has(modifiers, modSuper)) return EditCommand::DeleteToStart;
  if (has(modifiers, modAlt)) return EditCommand::DeleteWordBackward;
  return EditCommand::DeleteBackward;
}

// Deleting to the end of the line is Alt+Shift+Delete, not Super+Delete: the asymmetry with
// Backspace is part of the bindings.
EditCommand Delete(int modifiers) {
  if (has(modifiers, modAlt | modShift)) return EditCommand::DeleteToEnd;
  if (has(modifiers, modAlt)) return EditCommand::DeleteWordForward;
  return EditCommand::DeleteForward;
}

EditCommand macKeyBinding(int key, int modifiers, const KeyboardShortcuts& shortcuts) {
  const bool shift = has(modifiers, modShift);
  switch (key) {
    case keyEnter:
      return has(modifiers, modSuper) ? EditCommand::SubmitDone : EditCommand::Submit;
    case keyBackspace:
      return Backspace(modifiers);
    case keyDelete:
      return Delete(modifiers);
    case keyRight:
      return MoveCursorRight(modifiers);
    case keyLeft:
      return MoveCursorLeft(modifiers);
    case keyHome:
      return shift ? EditCommand::ExtendToStart : EditCommand::MoveToStart;
    case keyEnd:
      return shift ? EditCommand::ExtendToEnd : EditCommand::MoveToEnd;
    default:
      break;
  }
  return has(modifiers, modSuper) ? shortcutCommand(key, shortcuts) : EditCommand::None;
}

EditCommand shortcutCommand(int key, const KeyboardShortcuts& shortcuts) {
  const struct {
    int64_t key;
    EditCommand command;
  } shortcutKeys[] = {
      {shortcuts.SelectAll, EditCommand::SelectAll},
      {shortcuts.Copy, EditCommand::Copy},
      {shortcuts.Cut, EditCommand::Cut},
      {shortcuts.Paste, EditCommand::Paste},
  };
  for (const auto& shortcut : shortcutKeys) {
    if (shortcut.key == key) return shortcut.command;
  }
  return EditCommand::None;
}

}  // namespace ferrowind
