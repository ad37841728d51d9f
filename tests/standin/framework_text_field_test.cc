// The stand-in's current framework: which keys its text field handles and what they do to
// the field's value. Tests of the host against it rely on these answers being the
// framework's.
#include "standin/framework_text_field.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrowind::standin {
namespace {

// GLFW key codes and modifier bits.
constexpr int kSpace = 32, kEnter = 257, kBackspace = 259, kInsert = 260, kDelete = 261,
              kRight = 262, kLeft = 263, kDown = 264, kUp = 265, kHome = 268, kEnd = 269,
              kEscape = 256, kKp4 = 324, kKp6 = 326, kKpDecimal = 330;
// One bit each, so a case combines them with |: Ctrl with Shift is 2 | 1 = 3.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kSuper = 8, kCaps = 16, kNumLock = 32;

// One row of the key table. Rows fill it by position, so a member added in the middle would shift
// the values after it; one added at the end needs a default to leave the present rows valid.
struct KeyCase {
  const char* name;
  const char* text;  // the value before, with the selection from `base` to `extent`
  // Offsets count UTF-16 code units: the caret after "a" and one emoji is at 3, as the emoji takes
  // two. base is the end that stays and extent the end that moves, so 3, 1 selects the same "bc"
  // as 1, 3.
  int base, extent;
  int key, modifiers;
  // 0 when the key types nothing. Letter shortcuts go by this and not by the key code: Ctrl with
  // key 'Q' and character 'a' selects all.
  char32_t character;  // what the key types
  bool handled;
  const char* after;  // the value after (unchanged when not handled)
  int after_base, after_extent;
  const char* copied = nullptr;  // what went to the clipboard
};

// gtest finds this through the namespace of KeyCase and shows the name of a failing row instead of
// its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class FieldKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(FieldKeys, AnswerAndEdit) {
  const KeyCase& c = GetParam();
  FrameworkTextField field;
  // The last two arguments are the composing range; -1, -1 means that nothing is being composed.
  field.SetValue(ValueFromJson(c.text, c.base, c.extent, -1, -1));
  const FrameworkTextField::KeyOutcome out =
      field.OnKeyDown(RawKey{c.key, true, c.modifiers, c.character});
  EXPECT_EQ(out.handled, c.handled);
  EXPECT_EQ(Utf8Of(field.value().text), c.after);
  // The two ends are compared separately, so the direction counts: extending from 5 back to 3 must
  // give 5, 3 and not 3, 5.
  EXPECT_EQ(field.value().base, c.after_base);
  EXPECT_EQ(field.value().extent, c.after_extent);
  // Both sides fall back to the same marker, so a null `copied` is never compared as a string and
  // an unexpected copy still fails the row.
  EXPECT_EQ(out.copied.value_or("(none)"), c.copied != nullptr ? c.copied : "(none)");
  // A key up is never handled, whatever it is.
  EXPECT_FALSE(field.OnKeyDown(RawKey{c.key, false, c.modifiers, 0}).handled);
}

// The offsets follow from the text. In "ab cd", Ctrl+Backspace at 5 removes "cd" and stops at 3,
// keeping the space. In "abc\nde" the second line starts at 4, so a caret at 6 is in column 2 and
// Up takes it to 2. Without Shift, an arrow on a selection moves to its nearer edge and no
// further. The numpad rows turn on NumLock: with it on, a numpad arrow needs Shift to act as an
// arrow; with it off, Shift makes it no shortcut.
INSTANTIATE_TEST_SUITE_P(
    LinuxMap, FieldKeys,
    testing::Values(
        KeyCase{"BackspaceDeletesACharacter", "ab cd", 5, 5, kBackspace, 0, 0, true, "ab c", 4, 4},
        KeyCase{"ShiftBackspaceToo", "ab", 2, 2, kBackspace, kShift, 0, true, "a", 1, 1},
        KeyCase{"BackspaceTakesASurrogatePairWhole", "a\U0001F44D", 3, 3, kBackspace, 0, 0, true,
                "a", 1, 1},
        KeyCase{"BackspaceDeletesTheSelection", "abcd", 1, 3, kBackspace, 0, 0, true, "ad", 1, 1},
        KeyCase{"CtrlBackspaceDeletesAWord", "ab cd", 5, 5, kBackspace, kCtrl, 0, true, "ab ", 3, 3},
        KeyCase{"AltBackspaceDeletesToTheLineStart", "ab\ncd", 5, 5, kBackspace, kAlt, 0, true,
                "ab\n", 3, 3},
        KeyCase{"DeleteForward", "abc", 0, 0, kDelete, 0, 0, true, "bc", 0, 0},
        KeyCase{"CtrlDeleteDeletesAWord", "ab cd", 0, 0, kDelete, kCtrl, 0, true, " cd", 0, 0},
        KeyCase{"ShiftDeleteCuts", "abcd", 1, 3, kDelete, kShift, 0, true, "ad", 1, 1, "bc"},
        KeyCase{"LeftMovesACharacter", "abc", 2, 2, kLeft, 0, 0, true, "abc", 1, 1},
        KeyCase{"LeftCollapsesASelectionToItsStart", "abcd", 3, 1, kLeft, 0, 0, true, "abcd", 1, 1},
        KeyCase{"RightCollapsesASelectionToItsEnd", "abcd", 3, 1, kRight, 0, 0, true, "abcd", 3, 3},
        KeyCase{"ShiftRightExtends", "abc", 1, 1, kRight, kShift, 0, true, "abc", 1, 2},
        KeyCase{"CtrlShiftLeftExtendsByAWord", "ab cd", 5, 5, kLeft, kCtrl | kShift, 0, true,
                "ab cd", 5, 3},
        KeyCase{"AltRightGoesToTheLineEnd", "ab\ncd", 0, 0, kRight, kAlt, 0, true, "ab\ncd", 2, 2},
        KeyCase{"UpKeepsTheColumn", "abc\nde", 6, 6, kUp, 0, 0, true, "abc\nde", 2, 2},
        KeyCase{"DownFromTheLastLineGoesToTheEnd", "abc", 1, 1, kDown, 0, 0, true, "abc", 3, 3},
        KeyCase{"CtrlHomeGoesToTheStart", "ab\ncd", 5, 5, kHome, kCtrl, 0, true, "ab\ncd", 0, 0},
        KeyCase{"ShiftEndExtendsToTheLineEnd", "ab\ncd", 0, 0, kEnd, kShift, 0, true, "ab\ncd", 0, 2},
        KeyCase{"CapsLockIsIgnored", "abc", 2, 2, kLeft, kCaps, 0, true, "abc", 1, 1},
        KeyCase{"CtrlAltLeftIsNoShortcut", "abc", 2, 2, kLeft, kCtrl | kAlt, 0, false, "abc", 2, 2},
        KeyCase{"MetaIsInNoShortcut", "abc", 2, 2, kLeft, kSuper, 0, false, "abc", 2, 2},
        KeyCase{"CtrlUpIsNoShortcut", "abc", 2, 2, kUp, kCtrl, 0, false, "abc", 2, 2},
        KeyCase{"CtrlASelectsAll", "abc", 1, 1, 'A', kCtrl, 'a', true, "abc", 0, 3},
        KeyCase{"CtrlAFollowsTheLayoutsLetter", "abc", 1, 1, 'Q', kCtrl, 'a', true, "abc", 0, 3},
        KeyCase{"CtrlShiftAIsNoShortcut", "abc", 1, 1, 'A', kCtrl | kShift, 'A', false, "abc", 1, 1},
        KeyCase{"CtrlCCopies", "abcd", 1, 3, 'C', kCtrl, 'c', true, "abcd", 1, 3, "bc"},
        KeyCase{"CtrlInsertCopies", "abcd", 1, 3, kInsert, kCtrl, 0, true, "abcd", 1, 3, "bc"},
        KeyCase{"CtrlCWithACaretIsNotHandled", "abcd", 2, 2, 'C', kCtrl, 'c', false, "abcd", 2, 2},
        KeyCase{"CtrlXCuts", "abcd", 3, 1, 'X', kCtrl, 'x', true, "ad", 1, 1, "bc"},
        KeyCase{"CtrlXWithACaretIsNotHandled", "abcd", 2, 2, 'X', kCtrl, 'x', false, "abcd", 2, 2},
        KeyCase{"PlainLettersAreNotHandled", "ab", 2, 2, 'A', 0, 'a', false, "ab", 2, 2},
        KeyCase{"SpaceIsNotHandled", "ab", 2, 2, kSpace, 0, ' ', false, "ab", 2, 2},
        KeyCase{"EnterIsNotHandled", "ab", 2, 2, kEnter, 0, 0, false, "ab", 2, 2},
        KeyCase{"EscapeIsNotHandled", "ab", 2, 2, kEscape, 0, 0, false, "ab", 2, 2},
        KeyCase{"NumpadLeftWithNumLockOffMoves", "abc", 2, 2, kKp4, 0, 0, true, "abc", 1, 1},
        KeyCase{"NumpadLeftWithNumLockOnNeedsShift", "abc", 2, 2, kKp4, kNumLock, '4', false,
                "abc", 2, 2},
        KeyCase{"ShiftNumpadRightWithNumLockOnExtends", "abc", 1, 1, kKp6, kNumLock | kShift, 0,
                true, "abc", 1, 2},
        KeyCase{"ShiftNumpadRightWithNumLockOffIsNoShortcut", "abc", 1, 1, kKp6, kShift, 0, false,
                "abc", 1, 1},
        KeyCase{"NumpadDeleteDeletesForward", "abc", 0, 0, kKpDecimal, 0, 0, true, "bc", 0, 0}));

TEST(FieldHistory, UndoAndRedoGoThroughTheTextsTheFieldHad) {
  // The empty text of a new field is the first entry of its history, which is why the last undo
  // below ends at "".
  FrameworkTextField field;
  field.SetValue(ValueFromJson("a", 1, 1, -1, -1));
  field.SetValue(ValueFromJson("ab", 2, 2, -1, -1));
  // Text set while composing is not a step of its own.
  field.SetValue(ValueFromJson("abx", 3, 3, 2, 3));
  field.SetValue(ValueFromJson("abc", 3, 3, -1, -1));
  // The deletion is a step too. The history is now "", "a", "ab", "abc", "ab", with the field at
  // its last entry.
  ASSERT_TRUE(field.OnKeyDown(RawKey{kBackspace, true, 0, 0}).handled);
  const auto undo = [&] { return field.OnKeyDown(RawKey{'Z', true, kCtrl, 'z'}); };
  const auto redo = [&] { return field.OnKeyDown(RawKey{'Z', true, kCtrl | kShift, 'Z'}); };
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(undo().handled);  // always handled, also with nothing left to undo
    seen.push_back(Utf8Of(field.value().text));
  }
  // Four undos walk back over the four entries before the current one. "abx" is missing because it
  // was set with the composing range 2 to 3.
  EXPECT_EQ(seen, (std::vector<std::string>{"abc", "ab", "a", ""}));
  // Two redos lead from "" over "a" to "ab" and leave "abc" still ahead, so the paste below has
  // something to discard.
  EXPECT_TRUE(redo().handled);
  EXPECT_TRUE(redo().handled);
  EXPECT_EQ(Utf8Of(field.value().text), "ab");
  // A new edit ends what could be redone.
  field.Paste("!");
  // Looks at `changed`, since the key may be handled and yet do nothing. Had the old steps
  // survived, this redo would bring back "abc".
  EXPECT_FALSE(redo().changed);
  EXPECT_EQ(Utf8Of(field.value().text), "ab!");
}

}  // namespace
}  // namespace ferrowind::standin
