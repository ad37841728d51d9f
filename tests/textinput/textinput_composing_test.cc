// Composing text from an input method and the delta model, on the editing model alone: what
// each event does to text, selection and composing range, and the one delta a client of the
// delta model receives for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/utf8/utf8.h"
#include "src/textinput/key_bindings_mac.h"
#include "src/textinput/textinput_model.h"

namespace ferrowind {

// Readable failures; found by argument-dependent lookup, so in the types' namespace.
static void PrintTo(const editingDelta& d, std::ostream* os) {
  *os << "{old \"" << d.oldText << "\" [" << d.deltaStart << "," << d.deltaEnd << ") -> \""
      << d.deltaText << "\" sel " << d.selectionBase << "," << d.selectionExtent << " comp "
      << d.composingBase << "," << d.composingExtent << "}";
}

static void PrintTo(const wireEditingState& s, std::ostream* os) {
  *os << "{\"" << s.text << "\" sel " << s.selectionBase << "," << s.selectionExtent << " comp "
      << s.composingBase << "," << s.composingExtent << "}";
}

namespace {

// One event: a key press, a typed character, or an input method's preedit, commit, hidden
// preedit or deletion around the caret.
struct Event {
  enum Kind { Key, Char, Preedit, Commit, Hide, DeleteSurrounding } kind;
  int key = 0, modifiers = 0;
  std::string text;  // UTF-8: the character, preedit or committed text
  int64_t cursorOrOffset = 0;
  size_t count = 0;
};
Event key(int k, int modifiers = 0) { return {Event::Key, k, modifiers}; }
Event ch(const char* c) { return {Event::Char, 0, 0, c}; }
Event preedit(const char* text, int64_t cursor) { return {Event::Preedit, 0, 0, text, cursor}; }
Event commit(const char* text) { return {Event::Commit, 0, 0, text}; }
Event hide() { return {Event::Hide}; }
Event deleteAround(int32_t offset, uint32_t count) {
  return {Event::DeleteSurrounding, 0, 0, "", offset, count};
}

// Carries the event out as the plugin does: every update asked for becomes TakeDelta.
std::vector<editingDelta> run(textinputModel& m, const Event& e, const std::string& clipboard) {
  TextInputEffects effects;
  switch (e.kind) {
    case Event::Key:
      effects = m.Key(e.key, keyPress, e.modifiers, macKeyBinding,
                      defaultApplicationConfig.keyboardLayout, [&] { return clipboard; });
      break;
    case Event::Char:
      effects = m.Char(internal::DecodeUtf8(e.text).at(0));
      break;
    case Event::Preedit:
      effects = m.Preedit(internal::DecodeUtf8(e.text), static_cast<size_t>(e.cursorOrOffset));
      break;
    case Event::Commit:
      effects = m.Commit(internal::DecodeUtf8(e.text));
      break;
    case Event::Hide:
      effects = m.Preedit(U"", 0);
      break;
    case Event::DeleteSurrounding:
      effects = m.DeleteSurrounding(static_cast<int32_t>(e.cursorOrOffset), static_cast<uint32_t>(e.count));
      break;
  }
  std::vector<editingDelta> deltas;
  for (const TextInputEffect& effect : effects) {
    if (effect.kind != TextInputEffect::UpdateEditingState) continue;
    if (std::optional<editingDelta> d = m.TakeDelta()) deltas.push_back(*d);
  }
  return deltas;
}

struct Case {
  const char* name;
  std::string text;  // the application's state, UTF-16 positions
  int64_t base, extent;
  std::vector<Event> events;
  // The deltas, in order, over all events; and the state after the last event.
  std::vector<editingDelta> wantDeltas;
  wireEditingState wantState;
  std::string clipboard = "";
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Composing : public testing::TestWithParam<Case> {};

TEST_P(Composing, EditsAndDeltas) {
  const Case& c = GetParam();
  textinputModel m;
  m.clientID = 7;
  m.clientConf.EnableDeltaModel = true;
  m.SetEditingState(c.text, c.base, c.extent);
  std::vector<editingDelta> deltas;
  for (const Event& e : c.events) {
    for (const editingDelta& d : run(m, e, c.clipboard)) deltas.push_back(d);
  }
  EXPECT_EQ(deltas, c.wantDeltas);
  EXPECT_EQ(m.WireState(), c.wantState);
}

using E = std::vector<Event>;
using D = std::vector<editingDelta>;
constexpr int keyV = 86;
const char* const thumbs = "\U0001F44D\U0001F3FD";  // 4 UTF-16 units, one cluster

INSTANTIATE_TEST_SUITE_P(
    Edits, Composing,
    testing::Values(
        Case{"Typing", "ab", 1, 1, E{ch("x")}, D{{"ab", "x", 1, 1, 2, 2, -1, -1}},
             {"axb", 2, 2, -1, -1}},
        Case{"TypingOverSelection", "abcd", 3, 1, E{ch("x")}, D{{"abcd", "x", 1, 3, 2, 2, -1, -1}},
             {"axd", 2, 2, -1, -1}},
        // Positions count UTF-16 units on both sides of an astral character.
        Case{"TypingAfterAstral", "\U0001F600", 2, 2, E{ch("\U0001F601")},
             D{{"\U0001F600", "\U0001F601", 2, 2, 4, 4, -1, -1}}, {"\U0001F600\U0001F601", 4, 4, -1, -1}},
        Case{"BackspaceCluster", std::string("a") + thumbs + "b", 5, 5, E{key(keyBackspace)},
             D{{std::string("a") + thumbs + "b", "", 1, 5, 1, 1, -1, -1}}, {"ab", 1, 1, -1, -1}},
        Case{"DeleteForward", "abc", 1, 1, E{key(keyDelete)}, D{{"abc", "", 1, 2, 1, 1, -1, -1}},
             {"ac", 1, 1, -1, -1}},
        // Deleting a selection asks for two updates; the delta client hears of it once.
        Case{"BackspaceSelectionOnce", "abcd", 1, 3, E{key(keyBackspace)},
             D{{"abcd", "", 1, 3, 1, 1, -1, -1}}, {"ad", 1, 1, -1, -1}},
        Case{"Paste", "abcd", 1, 3, E{key(keyV, modSuper)}, D{{"abcd", "xy", 1, 3, 3, 3, -1, -1}},
             {"axyd", 3, 3, -1, -1}, "xy"},
        Case{"WordDeleteBackward", "hello world", 11, 11, E{key(keyBackspace, modAlt)},
             D{{"hello world", "", 6, 11, 6, 6, -1, -1}}, {"hello ", 6, 6, -1, -1}},
        Case{"EnterInSingleLineChangesNothing", "ab", 2, 2, E{key(keyEnter)}, D{},
             {"ab", 2, 2, -1, -1}},
        Case{"ArrowIsSelectionOnly", "ab", 2, 2, E{key(keyLeft)}, D{{"ab", "", -1, -1, 1, 1, -1, -1}},
             {"ab", 1, 1, -1, -1}},
        Case{"UnboundKeySendsNothing", "ab", 2, 2, E{key(290)}, D{}, {"ab", 2, 2, -1, -1}},

        // An input method's preedit grows, moves its caret, and is committed.
        Case{"PreeditThenCommit", "ab", 1, 1,
             E{preedit("n", 1), preedit("ni", 2), preedit("ni", 0), commit("\u4f60")},
             D{{"ab", "n", 1, 1, 2, 2, 1, 2},
               {"anb", "ni", 1, 2, 3, 3, 1, 3},
               {"anib", "", -1, -1, 1, 1, 1, 3},
               {"anib", "\u4f60", 1, 3, 2, 2, -1, -1}},
             {"a\u4f60b", 2, 2, -1, -1}},
        Case{"PreeditReplacesSelection", "abcd", 1, 3, E{preedit("x", 1)},
             D{{"abcd", "x", 1, 3, 2, 2, 1, 2}}, {"axd", 2, 2, 1, 2}},
        Case{"AstralPreedit", "\U0001F600", 2, 2, E{preedit("\U0001F601a", 1)},
             D{{"\U0001F600", "\U0001F601a", 2, 2, 4, 4, 2, 5}}, {"\U0001F600\U0001F601a", 4, 4, 2, 5}},
        Case{"HiddenPreeditIsRemoved", "ab", 2, 2, E{preedit("xy", 2), hide()},
             D{{"ab", "xy", 2, 2, 4, 4, 2, 4}, {"abxy", "", 2, 4, 2, 2, -1, -1}},
             {"ab", 2, 2, -1, -1}},
        Case{"CommitWithoutPreeditInsertsAtCaret", "ab", 1, 1, E{commit("\u3042")},
             D{{"ab", "\u3042", 1, 1, 2, 2, -1, -1}}, {"a\u3042b", 2, 2, -1, -1}},
        // A host edit ends composing and keeps the composing text.
        Case{"TypingEndsComposing", "", 0, 0, E{preedit("ka", 2), ch("!")},
             D{{"", "ka", 0, 0, 2, 2, 0, 2}, {"ka", "!", 2, 2, 3, 3, -1, -1}},
             {"ka!", 3, 3, -1, -1}},
        Case{"DeleteSurroundingBeforeCaret", "abcdef", 4, 4, E{deleteAround(-2, 2)},
             D{{"abcdef", "", 2, 4, 2, 2, -1, -1}}, {"abef", 2, 2, -1, -1}},
        Case{"DeleteSurroundingClippedToText", "abc", 1, 1, E{deleteAround(-5, 6), deleteAround(3, 9)},
             D{{"abc", "", 0, 2, 0, 0, -1, -1}}, {"c", 0, 0, -1, -1}},
        // Around a preedit the offsets count in the text without it, from its start.
        Case{"DeleteSurroundingKeepsPreedit", "abcd", 2, 2,
             E{preedit("x", 1), deleteAround(-2, 1), deleteAround(0, 1)},
             D{{"abcd", "x", 2, 2, 3, 3, 2, 3},
               {"abxcd", "", 0, 1, 2, 2, 1, 2},
               {"bxcd", "", 2, 3, 2, 2, 1, 2}},
             {"bxd", 2, 2, 1, 2}},
        Case{"DeleteSurroundingAcrossPreedit", "abcd", 2, 2, E{preedit("x", 0), deleteAround(-1, 2)},
             D{{"abcd", "x", 2, 2, 2, 2, 2, 3}, {"abxcd", "x", 1, 4, 1, 1, 1, 2}},
             {"axd", 1, 1, 1, 2}}));

TEST(Composing, SurroundingTextLeavesThePreeditOut) {
  textinputModel m;
  m.clientID = 1;
  m.SetEditingState("abcd", 3, 1);
  EXPECT_EQ(m.SurroundingText().text, U"abcd");
  EXPECT_EQ(m.SurroundingText().cursor, 1u);
  EXPECT_EQ(m.SurroundingText().anchor, 3u);
  m.Preedit(U"xy", 1);
  EXPECT_EQ(m.SurroundingText().text, U"ad");
  EXPECT_EQ(m.SurroundingText().cursor, 1u);
  EXPECT_EQ(m.SurroundingText().anchor, 1u);
}

// Without a client, input method events change nothing and ask for nothing.
TEST(Composing, IgnoredWithoutClient) {
  textinputModel m;
  m.SetEditingState("ab", 1, 1);
  EXPECT_TRUE(m.Preedit(U"x", 1).empty());
  EXPECT_TRUE(m.Commit(U"x").empty());
  EXPECT_TRUE(m.DeleteSurrounding(-1, 1).empty());
  EXPECT_EQ(m.WireState(), (wireEditingState{"ab", 1, 1, -1, -1}));
}

// The application's own state is the base of the next delta; a corrected selection is
// reported as a selection-only delta, a valid one not at all.
TEST(Composing, ApplicationStateIsTheBaseOfDeltas) {
  textinputModel m;
  m.clientID = 1;
  EXPECT_FALSE(m.SetEditingState("a\U0001F600", 3, 3, 1, 3));
  EXPECT_EQ(m.WireState(), (wireEditingState{"a\U0001F600", 3, 3, 1, 3}));
  EXPECT_EQ(m.TakeDelta(), std::nullopt);
  EXPECT_TRUE(m.SetEditingState("a\U0001F600", 2, 9));
  EXPECT_EQ(m.TakeDelta(), (editingDelta{"a\U0001F600", "", -1, -1, 1, 3, -1, -1}));
  EXPECT_EQ(m.TakeDelta(), std::nullopt);
  // A composing range that does not fit the text is none.
  for (auto [b, e] : {std::pair{0, 0}, {2, 1}, {0, 9}, {2, 3}, {-1, 2}}) {
    m.SetEditingState("a\U0001F600", 0, 0, b, e);
    EXPECT_FALSE(m.composing()) << b << "," << e;
  }
}

}  // namespace
}  // namespace ferrowind
