/*
 * Maps a key press with its modifiers to one edit command, without keeping state. Editing and
 * movement keys are decided first, in the switch. Other keys reach the configurable shortcuts, and
 * only while Control is held.
 */
#include "src/textinput/key_bindings_linux.h"
#include "src/textinput/key_bindings_mac.h"

namespace ferrowind {
namespace {

// True when all of `bits` are set; further modifiers do not prevent a match.
bool has(int modifiers, int bits) { return (modifiers & bits) == bits; }

EditCommand horizontal(int modifiers, EditCommand move, EditCommand extend, EditCommand moveWord,
                       EditCommand extendWord) {
  // Control selects the word variant and Shift the extending one, independently:
  // Control+Shift+Right gives ExtendWordRight, Control+Right gives MoveWordRight.
  const bool word = has(modifiers, modControl);
  if (has(modifiers, modShift)) return word ? extendWord : extend;
  return word ? moveWord : move;
}

}  // namespace

EditCommand linuxKeyBinding(int key, int modifiers, const KeyboardShortcuts& shortcuts) {
  const bool ctrl = has(modifiers, modControl);
  const bool shift = has(modifiers, modShift);
  switch (key) {
    case keyEnter:
      return EditCommand::Submit;
    case keyBackspace:
      return ctrl ? EditCommand::DeleteWordBackward : EditCommand::DeleteBackward;
    case keyDelete:
      return ctrl ? EditCommand::DeleteWordForward : EditCommand::DeleteForward;
    case keyRight:
      return horizontal(modifiers, EditCommand::MoveRight, EditCommand::ExtendRight,
                        EditCommand::MoveWordRight, EditCommand::ExtendWordRight);
    case keyLeft:
      return horizontal(modifiers, EditCommand::MoveLeft, EditCommand::ExtendLeft,
                        EditCommand::MoveWordLeft, EditCommand::ExtendWordLeft);
    // With Shift the selection keeps its base and its extent goes to the line's end, as
    // Linux desktops do (the macOS set moves the base instead).
    case keyHome:
      // Control is not consulted here, so Control+Home acts like Home.
      return shift ? EditCommand::SelectToStart : EditCommand::MoveToStart;
    case keyEnd:
      return shift ? EditCommand::SelectToEnd : EditCommand::MoveToEnd;
    default:
      break;
  }
  // Keys handled above have already returned, so a shortcut configured on one of them is never
  // looked up. Shift is not passed on: Control+Shift with a key finds the same command as Control
  // alone.
  return ctrl ? shortcutCommand(key, shortcuts) : EditCommand::None;
}

}  // namespace ferrowind
