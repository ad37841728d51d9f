/*
 * Drives the text editing model directly, without a window or an engine. A table of cases feeds
 * key presses and typed characters to Key and Char, then checks the resulting text, the selection
 * in UTF-16 units and the ordered list of effects the model asked for, which describe turns into
 * strings so that a case can spell them out. The same table covers the mac and the Linux key
 * bindings. Smaller tests after it cover word boundaries, the correction of positions set by the
 * application, the conversion between UTF-16 offsets and code point indices, and text that is not
 * valid UTF-8.
 */
#include "src/textinput/textinput_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/textinput/key_bindings_linux.h"
#include "src/textinput/key_bindings_mac.h"
#include "src/textinput/utf16_positions.h"

namespace ferrowind {
namespace {

// The modifiers are bits and combine with |, as in `alt | shift`; `super | alt` on Backspace
// checks which of the two wins.
constexpr int shift = modShift, ctrl = modControl, alt = modAlt, super = modSuper;
// keyF1 serves as a key that neither edits nor moves the caret; with a client the model still
// answers it with one "update".
constexpr int keyA = 65, keyC = 67, keyV = 86, keyX = 88, keyF1 = 290;

// One input event: a key with its action and modifiers, or a typed character.
struct Event {
  // Selects which other fields count: when true only codePoint is used and goes to Char; when
  // false key, action and modifiers go to Key.
  bool isChar = false;
  int key = 0;
  int modifiers = 0;
  // Press is the default, so a case names the action only when it is about repeat or release.
  int action = keyPress;
  char32_t codePoint = 0;
};
// The braces fill the fields by position, so a field added or moved in Event before action would
// shift these values.
Event key(int k, int modifiers = 0, int action = keyPress) { return {false, k, modifiers, action}; }
Event ch(char32_t c) { return {.isChar = true, .codePoint = c}; }

// The set-up modelFor gives the model; a case picks one because the client decides whether typing
// has any effect, what Enter does and whether letters are capitalised.
enum class Client { None, Plain, Multiline, Capitals };

// One row of the table, filled by position. The last two fields have defaults, so a Linux case has
// to pass a clipboard, usually "", to reach binding.
struct Case {
  const char* name;
  Client client;
  std::string text;  // UTF-8
  // UTF-16 units, and base may lie after extent: 3, 1 in "abcd" selects "bc" with the moving end
  // before the b. Several cases depend on that direction, since a plain arrow collapses the
  // selection onto its extent: from 2, 5 Left gives 5, 5, not 2, 2.
  int64_t base, extent;
  std::vector<Event> events;
  std::string wantText;
  // The selection after the last event, in the same units. Direction matters here too: 2, 0 and 0,
  // 2 cover the same characters but do not compare equal.
  int64_t wantBase, wantExtent;
  // "update", "action:<action>", "pop", "clipboard:<text>", "log:<line>", in order.
  std::vector<std::string> wantSent;
  // The raw bytes a paste reads. They need not be valid UTF-8: "a", 0xE2, 0x82, "b" arrives as
  // "a", two replacement characters and "b", so the caret ends at 4.
  std::string clipboard = "";
  // The binding decides what a key with modifiers means. Alt+Left from 11 in "hello world" goes
  // back a whole word with the mac set but only to 10 with the Linux set.
  KeyBinding binding = macKeyBinding;
};

// GoogleTest finds this through argument-dependent lookup and prints the name of a failing case
// rather than the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Keeps the kind and, where it matters, the text of an effect, so that a wrong action name or
// clipboard content shows up in the comparison, not just a wrong kind.
std::string describe(const TextInputEffect& effect) {
  switch (effect.kind) {
    case TextInputEffect::UpdateEditingState:
      return "update";
    case TextInputEffect::PerformAction:
      return "action:" + effect.text;
    case TextInputEffect::PopRoute:
      return "pop";
    case TextInputEffect::SetClipboard:
      return "clipboard:" + effect.text;
    case TextInputEffect::LogLine:
      return "log:" + effect.text;
  }
  // Reached only for a kind without a case above. No row expects "?", so such an effect makes its
  // case fail.
  return "?";
}

// A client ID of 0 means no client is attached; 3 is just some other number. The multiline client
// pairs its type with the newline action, so Enter in "ab" gives "ab\n" and sends update, action,
// update, while the single-line client keeps "ab" and sends its go action, then update.
textinputModel modelFor(Client client) {
  textinputModel m;
  m.clientID = client == Client::None ? 0 : 3;
  m.clientConf.InputType.Name =
      client == Client::Multiline ? "TextInputType.multiline" : "TextInputType.text";
  m.clientConf.InputAction =
      client == Client::Multiline ? "TextInputAction.newline" : "TextInputAction.go";
  // Apart from this setting the client is the plain single-line one, so a difference from the
  // Plain cases comes from capitalisation alone.
  if (client == Client::Capitals) m.clientConf.TextCapitalization = "TextCapitalization.characters";
  return m;
}

// Holds no state: the model is made in the test body, so no case can inherit text or a selection
// from another.
class ModelTable : public testing::TestWithParam<Case> {};

// Runs the events of one row in order on one model. State is compared only after the last event,
// while effects are collected along the way, so a row with several events checks the intermediate
// steps through what they sent.
TEST_P(ModelTable, EditsAndReports) {
  const Case& c = GetParam();
  textinputModel m = modelFor(c.client);
  // Must come before the events, which edit from this state. The returned flag is not looked at
  // here; PositionsAreCorrectedIntoTheText checks it.
  m.SetEditingState(c.text, c.base, c.extent);
  int clipboardReads = 0;
  // Captures by reference, so it counts calls across the whole case but may be used only while
  // this test body runs.
  const ClipboardReader clipboard = [&] {
    ++clipboardReads;
    return c.clipboard;
  };

  std::vector<std::string> sent;
  for (const Event& e : c.events) {
    // A character has no action or modifiers, so it bypasses the binding; key events take the
    // binding of the row together with the default configuration's keyboard layout.
    const TextInputEffects effects =
        e.isChar ? m.Char(e.codePoint)
                 : m.Key(e.key, e.action, e.modifiers, c.binding,
                         defaultApplicationConfig.keyboardLayout, clipboard);
    // Effects of all events go into one flat list: typing "h" and then "i" gives two "update"
    // entries. A single event can also add two, as Backspace on a selection or a paste does.
    for (const TextInputEffect& effect : effects) sent.push_back(describe(effect));
  }

  // Positions in and out count UTF-16 units, as on the channel.
  const wireEditingState wire = m.WireState();
  // Read through the wire form because the model keeps code points: "x" typed after U+1F600 makes
  // two code points, yet the caret is expected at 3.
  EXPECT_EQ(wire.text, c.wantText);
  EXPECT_EQ(wire.selectionBase, c.wantBase);
  EXPECT_EQ(wire.selectionExtent, c.wantExtent);
  EXPECT_EQ(sent, c.wantSent);
  // No row pastes more than once, so a second read would mean the model fetched the clipboard
  // without need. Zero is accepted, as most rows do not paste.
  EXPECT_LE(clipboardReads, 1);
}

using S = std::vector<std::string>;
using E = std::vector<Event>;
// The most common expectation, one report for one event. It also applies where nothing changes,
// such as Backspace at the start of the text or an unbound key while a client is attached.
const S update{"update"};
// Shared by the copy and the cut case, and compared as a whole, so a change to the model's wording
// has to be made here as well.
const std::string nulRefused = "log:ferrowind: clipboard text contains U+0000, not copied";

INSTANTIATE_TEST_SUITE_P(
    Keys, ModelTable,
    testing::Values(
        // Without a client nothing changes and nothing is sent, except Escape's route pop.
        Case{"NoClientTyping", Client::None, "ab", 1, 1, E{ch('x'), key(keyBackspace)}, "ab", 1, 1,
             S{}},
        Case{"NoClientEscape", Client::None, "ab", 1, 1, E{key(keyEscape)}, "ab", 1, 1, S{"pop"}},
        Case{"EscapeWithClient", Client::Plain, "ab", 1, 1, E{key(keyEscape)}, "ab", 1, 1,
             S{"pop"}},
        Case{"EscapeRepeatIsAnUnboundKey", Client::Plain, "ab", 1, 1,
             E{key(keyEscape, 0, keyRepeat)}, "ab", 1, 1, update},
        Case{"ReleaseDoesNothing", Client::Plain, "ab", 1, 1,
             E{key(keyBackspace, 0, keyRelease), key(keyEscape, 0, keyRelease)}, "ab", 1, 1, S{}},
        Case{"RepeatActsLikePress", Client::Plain, "abc", 3, 3, E{key(keyBackspace, 0, keyRepeat)},
             "ab", 2, 2, update},
        Case{"UnboundKeyStillReports", Client::Plain, "ab", 1, 1, E{key(keyF1)}, "ab", 1, 1,
             update},
        Case{"LetterKeyWithoutShortcutBit", Client::Plain, "ab", 0, 2, E{key(keyA, ctrl)}, "ab", 0,
             2, update},

        // Typing.
        Case{"TypeIntoEmpty", Client::Plain, "", 0, 0, E{ch('h'), ch('i')}, "hi", 2, 2,
             S{"update", "update"}},
        Case{"TypeReplacesSelection", Client::Plain, "abcd", 3, 1, E{ch('x')}, "axd", 2, 2, update},
        Case{"CapitalsUpperCase", Client::Capitals, "", 0, 0, E{ch('a')}, "A", 1, 1, update},
        Case{"CapitalsNonAscii", Client::Capitals, "", 0, 0, E{ch(U'\u00e9')}, "\u00c9", 1, 1,
             update},
        // Only the simple mapping: the sharp s has a two-letter upper case, so it stays.
        Case{"CapitalsWithoutSimpleMapping", Client::Capitals, "", 0, 0, E{ch(U'\u00df')}, "\u00df",
             1, 1, update},
        Case{"SurrogateCodePointIsReplaced", Client::Plain, "", 0, 0, E{ch(0xD800)}, "\uFFFD", 1, 1,
             update},
        Case{"SelectAllThenType", Client::Plain, "hello", 2, 2, E{key(keyA, super), ch('z')}, "z",
             1, 1, S{"update", "update"}},

        // Enter.
        Case{"EnterMultiline", Client::Multiline, "ab", 2, 2, E{key(keyEnter)}, "ab\n", 3, 3,
             S{"update", "action:TextInputAction.newline", "update"}},
        Case{"EnterSingleLine", Client::Plain, "ab", 2, 2, E{key(keyEnter)}, "ab", 2, 2,
             S{"action:TextInputAction.go", "update"}},
        Case{"SuperEnterOnlyDone", Client::Multiline, "ab", 2, 2, E{key(keyEnter, super)}, "ab", 2,
             2, S{"action:TextInputAction.done"}},

        // Backspace and Delete.
        Case{"BackspaceAtStart", Client::Plain, "ab", 0, 0, E{key(keyBackspace)}, "ab", 0, 0,
             update},
        Case{"BackspaceSelection", Client::Plain, "abcd", 1, 3, E{key(keyBackspace, super)}, "ad",
             1, 1, S{"update", "update"}},
        Case{"AltBackspaceWord", Client::Plain, "hello world", 11, 11, E{key(keyBackspace, alt)},
             "hello ", 6, 6, update},
        Case{"AltBackspaceOverSpaces", Client::Plain, "hello   ", 8, 8, E{key(keyBackspace, alt)},
             "", 0, 0, update},
        Case{"SuperBackspaceToStart", Client::Plain, "hello world", 11, 11,
             E{key(keyBackspace, super)}, "", 0, 0, update},
        Case{"SuperBeatsAltOnBackspace", Client::Plain, "ab cd", 4, 4,
             E{key(keyBackspace, super | alt)}, "d", 0, 0, update},
        Case{"DeleteAtEnd", Client::Plain, "ab", 2, 2, E{key(keyDelete)}, "ab", 2, 2, update},
        Case{"DeleteForward", Client::Plain, "abc", 1, 1, E{key(keyDelete)}, "ac", 1, 1, update},
        Case{"DeleteSelection", Client::Plain, "abcd", 3, 1, E{key(keyDelete, alt)}, "ad", 1, 1,
             S{"update", "update"}},
        Case{"AltDeleteWord", Client::Plain, "hello world", 0, 0, E{key(keyDelete, alt)}, " world",
             0, 0, update},
        Case{"AltShiftDeleteToEnd", Client::Plain, "hello world", 5, 5,
             E{key(keyDelete, alt | shift)}, "hello", 5, 5, update},
        Case{"SuperDeleteIsPlain", Client::Plain, "abc", 0, 0, E{key(keyDelete, super)}, "bc", 0, 0,
             update},

        // Caret and selection movement.
        Case{"LeftCollapsesOntoExtent", Client::Plain, "abcdef", 2, 5, E{key(keyLeft)}, "abcdef", 5,
             5, update},
        Case{"RightCollapsesOntoExtent", Client::Plain, "abcdef", 5, 2, E{key(keyRight)}, "abcdef",
             2, 2, update},
        Case{"LeftAtStart", Client::Plain, "ab", 0, 0, E{key(keyLeft)}, "ab", 0, 0, update},
        Case{"RightAtEnd", Client::Plain, "ab", 2, 2, E{key(keyRight)}, "ab", 2, 2, update},
        Case{"ShiftLeftMovesExtent", Client::Plain, "abc", 2, 2,
             E{key(keyLeft, shift), key(keyLeft, shift)}, "abc", 2, 0, S{"update", "update"}},
        Case{"ShiftLeftStopsAtStart", Client::Plain, "abc", 2, 0, E{key(keyLeft, shift)}, "abc", 2,
             0, update},
        Case{"ShiftRightStopsAtEnd", Client::Plain, "abc", 1, 3, E{key(keyRight, shift)}, "abc", 1,
             3, update},
        Case{"AltLeftWord", Client::Plain, "hello world", 11, 11,
             E{key(keyLeft, alt), key(keyLeft, alt)}, "hello world", 0, 0, S{"update", "update"}},
        Case{"AltRightWord", Client::Plain, "hello world", 0, 0,
             E{key(keyRight, alt), key(keyRight, alt)}, "hello world", 11, 11,
             S{"update", "update"}},
        Case{"AltShiftLeftExtendsFromExtent", Client::Plain, "one two three", 13, 8,
             E{key(keyLeft, alt | shift)}, "one two three", 13, 4, update},
        Case{"AltShiftRightExtendsFromExtent", Client::Plain, "one two three", 0, 3,
             E{key(keyRight, alt | shift)}, "one two three", 0, 7, update},
        Case{"HomeAndEnd", Client::Plain, "abc", 1, 2, E{key(keyHome)}, "abc", 0, 0, update},
        Case{"End", Client::Plain, "abc", 1, 2, E{key(keyEnd)}, "abc", 3, 3, update},
        Case{"ShiftHomeMovesBase", Client::Plain, "abcdef", 4, 4, E{key(keyHome, shift)}, "abcdef",
             0, 4, update},
        Case{"ShiftEndMovesBase", Client::Plain, "abcdef", 4, 1, E{key(keyEnd, shift)}, "abcdef", 6,
             1, update},

        // Clipboard shortcuts.
        Case{"CopySelection", Client::Plain, "abcd", 3, 1, E{key(keyC, super)}, "abcd", 3, 1,
             S{"clipboard:bc", "update"}},
        Case{"CopyNothingSelected", Client::Plain, "abcd", 1, 1, E{key(keyC, super)}, "abcd", 1, 1,
             update},
        Case{"CutSelection", Client::Plain, "abcd", 1, 3, E{key(keyX, super)}, "ad", 1, 1,
             S{"clipboard:bc", "update"}},
        // A selection holding U+0000 would reach the clipboard cut short: the copy is refused
        // whole, and a cut deletes nothing.
        Case{"CopyWithNulRefused", Client::Plain, std::string("ab\0cd", 5), 0, 5,
             E{key(keyC, super)}, std::string("ab\0cd", 5), 0, 5, S{nulRefused, "update"}},
        Case{"CutWithNulRefused", Client::Plain, std::string("ab\0cd", 5), 1, 4,
             E{key(keyX, super)}, std::string("ab\0cd", 5), 1, 4, S{nulRefused, "update"}},
        Case{"CutBesideNul", Client::Plain, std::string("ab\0cd", 5), 3, 5, E{key(keyX, super)},
             std::string("ab\0", 3), 3, 3, S{"clipboard:cd", "update"}},
        Case{"PasteOverSelection", Client::Plain, "abcd", 1, 3, E{key(keyV, super)}, "axyd", 3, 3,
             S{"update", "update"}, "xy"},
        Case{"PasteWithoutSuper", Client::Plain, "abcd", 1, 3, E{key(keyV, shift)}, "abcd", 1, 3,
             update, "xy"},
        Case{"PasteInvalidUtf8", Client::Plain, "", 0, 0, E{key(keyV, super)}, "a\uFFFD\uFFFDb", 4,
             4, S{"update", "update"},
             "a\xe2\x82"
             "b"},

        // User-perceived characters, whatever their code points and UTF-16 units; the white
        // space of Unicode.
        Case{"BackspaceCombiningMark", Client::Plain, "xe\u0301", 3, 3, E{key(keyBackspace)}, "x",
             1, 1, update},
        Case{"BackspaceSkinToneEmoji", Client::Plain, "a\U0001F44D\U0001F3FD", 5, 5,
             E{key(keyBackspace)}, "a", 1, 1, update},
        Case{"DeleteFlag", Client::Plain, "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 0, 0,
             E{key(keyDelete)}, "\U0001F1E9\U0001F1EA", 0, 0, update},
        Case{"ArrowsStepOverClusters", Client::Plain,
             "e\u0301\U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7", 0, 0,
             E{key(keyRight), key(keyRight), key(keyRight), key(keyLeft)},
             "e\u0301\U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7", 6, 6,
             S{"update", "update", "update", "update"}},
        Case{"ShiftArrowsExtendOverClusters", Client::Plain, "\U0001F44D\U0001F3FDe\u0301", 4, 4,
             E{key(keyRight, shift), key(keyLeft, shift), key(keyLeft, shift)},
             "\U0001F44D\U0001F3FDe\u0301", 4, 0, S{"update", "update", "update"}},
        Case{"AstralBackspaceThenExtend", Client::Plain, "a\U0001F600b", 3, 3,
             E{key(keyBackspace), key(keyRight, shift)}, "ab", 1, 2, S{"update", "update"}},
        Case{"TypeAfterAstral", Client::Plain, "\U0001F600", 2, 2, E{ch('x')}, "\U0001F600x", 3, 3,
             update},
        Case{"EmptyTextEveryKey", Client::Plain, "", 0, 0,
             E{key(keyBackspace), key(keyDelete), key(keyLeft), key(keyRight, shift)}, "", 0, 0,
             S{"update", "update", "update", "update"}},
        Case{"NoBreakSpaceSeparatesWords", Client::Plain, "foo\u00a0bar", 7, 7,
             E{key(keyBackspace, alt)}, "foo\u00a0", 4, 4, update},
        Case{"IdeographicSpaceSeparatesWords", Client::Plain, "foo\u3000bar", 0, 0,
             E{key(keyRight, alt), key(keyRight, alt, keyRepeat)}, "foo\u3000bar", 7, 7,
             S{"update", "update"}},

        // The Linux set: Ctrl is both the shortcut and the word modifier; Super and Alt do
        // nothing there.
        Case{"LinuxCtrlSelectAllThenType", Client::Plain, "hello", 2, 2,
             E{key(keyA, ctrl), ch('z')}, "z", 1, 1, S{"update", "update"}, "", linuxKeyBinding},
        Case{"LinuxSuperIsNoShortcut", Client::Plain, "abcd", 1, 3, E{key(keyC, super)}, "abcd",
             1, 3, update, "", linuxKeyBinding},
        Case{"LinuxCtrlCopy", Client::Plain, "abcd", 3, 1, E{key(keyC, ctrl)}, "abcd", 3, 1,
             S{"clipboard:bc", "update"}, "", linuxKeyBinding},
        Case{"LinuxCtrlCut", Client::Plain, "abcd", 1, 3, E{key(keyX, ctrl)}, "ad", 1, 1,
             S{"clipboard:bc", "update"}, "", linuxKeyBinding},
        Case{"LinuxCtrlPaste", Client::Plain, "abcd", 1, 3, E{key(keyV, ctrl)}, "axyd", 3, 3,
             S{"update", "update"}, "xy", linuxKeyBinding},
        Case{"LinuxCtrlWordsBothWays", Client::Plain, "hello world", 11, 11,
             E{key(keyLeft, ctrl), key(keyLeft, ctrl), key(keyRight, ctrl)}, "hello world", 5, 5,
             S{"update", "update", "update"}, "", linuxKeyBinding},
        Case{"LinuxAltLeftIsPlainLeft", Client::Plain, "hello world", 11, 11,
             E{key(keyLeft, alt)}, "hello world", 10, 10, update, "", linuxKeyBinding},
        Case{"LinuxCtrlShiftExtendsByWords", Client::Plain, "one two three", 13, 8,
             E{key(keyLeft, ctrl | shift), key(keyRight, ctrl | shift)}, "one two three", 13, 7,
             S{"update", "update"}, "", linuxKeyBinding},
        Case{"LinuxShiftArrowExtendsByOne", Client::Plain, "abc", 1, 1, E{key(keyRight, shift)},
             "abc", 1, 2, update, "", linuxKeyBinding},
        Case{"LinuxCtrlBackspaceWord", Client::Plain, "hello world", 11, 11,
             E{key(keyBackspace, ctrl)}, "hello ", 6, 6, update, "", linuxKeyBinding},
        Case{"LinuxSuperBackspaceIsPlain", Client::Plain, "hello", 5, 5,
             E{key(keyBackspace, super)}, "hell", 4, 4, update, "", linuxKeyBinding},
        Case{"LinuxCtrlDeleteWord", Client::Plain, "hello world", 0, 0, E{key(keyDelete, ctrl)},
             " world", 0, 0, update, "", linuxKeyBinding},
        Case{"LinuxAltShiftDeleteIsPlain", Client::Plain, "hello world", 5, 5,
             E{key(keyDelete, alt | shift)}, "helloworld", 5, 5, update, "", linuxKeyBinding},
        // Shift+Home/End keep the base and move the extent, and Shift+arrows go on from the
        // extent; the mac set's ShiftHomeMovesBase above stays as it is.
        Case{"LinuxShiftHomeMovesExtent", Client::Plain, "abcdef", 2, 4,
             E{key(keyHome, shift), key(keyRight, shift)}, "abcdef", 2, 1,
             S{"update", "update"}, "", linuxKeyBinding},
        Case{"LinuxShiftEndMovesExtent", Client::Plain, "abcdef", 4, 1,
             E{key(keyEnd, shift), key(keyLeft, shift)}, "abcdef", 4, 5, S{"update", "update"},
             "", linuxKeyBinding},
        Case{"LinuxShiftHomeThenEnd", Client::Plain, "abcdef", 4, 4,
             E{key(keyHome, shift), key(keyEnd)}, "abcdef", 6, 6, S{"update", "update"}, "",
             linuxKeyBinding},
        Case{"LinuxSuperEnterStillSubmits", Client::Plain, "ab", 2, 2, E{key(keyEnter, super)},
             "ab", 2, 2, S{"action:TextInputAction.go", "update"}, "", linuxKeyBinding},
        Case{"LinuxEscapePops", Client::Plain, "ab", 1, 1, E{key(keyEscape, ctrl)}, "ab", 1, 1,
             S{"pop"}, "", linuxKeyBinding}));

// The text has 11 code points with the space at index 5. Going back from 11 stops at 6, the start
// of "world"; going forward from 0 stops at 5, the end of "hello".
TEST(WordBoundaries, HelloWorld) {
  const std::u32string text = U"hello world";
  EXPECT_EQ(indexStartLeadingWord(text, 11), 6u);
  // Index 6 is already the start of a word, so the search crosses the space and the word before
  // it. Without that, repeated word-left presses would stay where they are.
  EXPECT_EQ(indexStartLeadingWord(text, 6), 0u);
  EXPECT_EQ(indexEndForwardWord(text, 0), 5u);
  // The same going forward: from 5 the space is skipped first, then "world", which ends at 11, the
  // end of the text.
  EXPECT_EQ(indexEndForwardWord(text, 5), 11u);
}

// States from the application, in UTF-16 units, are clamped into the text and out of
// surrogate pairs before any operation uses them; only a real correction is one.
TEST(EditingState, PositionsAreCorrectedIntoTheText) {
  struct {
    const char* text;
    // 64-bit so that the extreme values can be passed in: INT64_MAX has to land on 3 and INT64_MIN
    // on 0 in "abc".
    int64_t base, extent;
    int64_t wantBase, wantExtent;
    // What SetEditingState must return: true as soon as one of the two positions had to move,
    // false when both were usable as given.
    bool corrected;
  } cases[] = {
      {"abc", 1, 2, 1, 2, false},
      {"abc", 3, 3, 3, 3, false},
      {"abc", 4, 1, 3, 1, true},
      {"abc", INT64_MAX, INT64_MIN, 3, 0, true},
      {"abc", -1, 2, 0, 2, true},
      // a, U+1F600 (two units), b: 4 units, 3 code points.
      {"a\U0001F600b", 3, 4, 3, 4, false},
      {"a\U0001F600b", 2, 4, 1, 4, true},
      {"a\U0001F600b", 4, 5, 4, 4, true},
      {"", 0, 1, 0, 0, true},
  };
  // Traced for "a", U+1F600, "b" with 2, 4: offset 2 lies between the two surrogates and moves
  // back to 1, while 4 is the end and stays, so the result is 1, 4 and counts as corrected. With
  // 4, 5 the extent lies past the end and comes back to 4.
  for (const auto& c : cases) {
    textinputModel m = modelFor(Client::Plain);
    EXPECT_EQ(m.SetEditingState(c.text, c.base, c.extent), c.corrected)
        << c.text << " " << c.base << "," << c.extent;
    // WireState converts back to UTF-16 units, so the expected numbers are in the same units as
    // the input even though the model stores code points.
    EXPECT_EQ(m.WireState().selectionBase, c.wantBase) << c.text << " " << c.base;
    EXPECT_EQ(m.WireState().selectionExtent, c.wantExtent) << c.text << " " << c.extent;
    // Every command stays inside the text from there.
    m.Apply(EditCommand::DeleteWordForward, {});
    // The bound counts code points, so it is tighter than the wire length: 3 rather than 4 for the
    // text with U+1F600. Equality is allowed because a caret may stand after the last character.
    // The word deletion just before has shortened some of the texts, so this also checks that the
    // selection followed.
    EXPECT_LE(m.selectionBase(), static_cast<int64_t>(m.word().size()));
    EXPECT_LE(m.selectionExtent(), static_cast<int64_t>(m.word().size()));
  }
}

// Checks the two conversions against each other on a text of 3 code points and 4 UTF-16 units,
// where the two counts drift apart after the emoji.
TEST(Utf16Positions, BothWays) {
  const std::u32string text = U"a\U0001F600b";
  struct {
    int64_t offset;
    size_t index;
    // False when the offset names no code point boundary. Offset 2 is inside the surrogate pair
    // and falls back to index 1, 5 is past the end and gives 3, and -1 gives 0; index still holds
    // a usable position in these cases.
    bool exact;
  } cases[] = {{0, 0, true}, {1, 1, true},  {2, 1, false}, {3, 2, true},
               {4, 3, true}, {5, 3, false}, {-1, 0, false}};
  for (const auto& c : cases) {
    const codePointPosition p = codePointIndex(text, c.offset);
    EXPECT_EQ(p.index, c.index) << c.offset;
    EXPECT_EQ(p.exact, c.exact) << c.offset;
  }
  // The offset of every code point index: "a" at 0, the emoji at 1, "b" at 3 because the emoji
  // takes two units, and the end at 4.
  const int64_t offsets[] = {0, 1, 3, 4};
  // Runs up to and including text.size(), since the end is a valid caret position; offsets
  // therefore needs one entry more than the text has code points.
  for (size_t i = 0; i <= text.size(); ++i) EXPECT_EQ(utf16Offset(text, i), offsets[i]) << i;
  // An empty text has one position, 0, which is both its start and its end and counts as exact.
  EXPECT_EQ(utf16Offset(U"", 0), 0);
  EXPECT_EQ(codePointIndex(U"", 0).exact, true);
}

TEST(EditingState, InvalidUtf8BecomesReplacementPerByte) {
  textinputModel m;
  // 0xFF cannot occur in UTF-8. 0xC3 opens a two-byte sequence, but "(" does not continue it, so
  // only 0xC3 is replaced and "(" is kept. The last four bytes are a valid U+1F600 and must come
  // through whole.
  m.SetEditingState("a\xff\xc3(b\xf0\x9f\x98\x80", 0, 0);
  EXPECT_EQ(m.word(), U"a\uFFFD\uFFFD(b\U0001F600");
  // Encoding again yields the bytes of the replacement character, not the original 0xFF and 0xC3:
  // the replacement is made on the way in and cannot be undone.
  EXPECT_EQ(encodeUtf8(m.word()), "a\uFFFD\uFFFD(b\U0001F600");
}

}  // namespace
}  // namespace ferrowind
