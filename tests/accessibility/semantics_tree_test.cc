// Batches applied to the tree and the events a reader hears about them.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "src/accessibility/semantics_tree.h"

namespace ferrowind::accessibility {

// GoogleTest finds this printer by argument-dependent lookup, which does not look into unnamed
// namespaces, so it stands before the one below. Without it a failed comparison would show an
// event as raw bytes.
std::ostream& operator<<(std::ostream& os, const TreeEvent& e) {
  // Indexed by the enum's numeric value: the names must stay in the order in which Kind declares
  // its enumerators, and a new kind needs its name at the same place.
  static const char* names[] = {"Added",      "RoleChanged", "NameChanged",  "StatesChanged",
                                "FocusGained", "TextChanged", "CaretMoved",   "ValueChanged",
                                "ChildRemoved", "ChildAdded", "Removed",     "FocusLost"};
  os << names[static_cast<int>(e.kind)] << "(" << e.id;
  if (e.kind == TreeEvent::Kind::ChildAdded || e.kind == TreeEvent::Kind::ChildRemoved) {
    os << ", child " << e.child << " at " << e.index;
  }
  if (e.kind == TreeEvent::Kind::StatesChanged) os << ", changed " << e.changed << " now " << e.states;
  if (e.kind == TreeEvent::Kind::TextChanged) os << ", \"" << e.oldText << "\" -> \"" << e.newText << "\"";
  // For this kind the index is the caret's offset in the text, not a child's place.
  if (e.kind == TreeEvent::Kind::CaretMoved) os << ", " << e.index;
  return os << ")";
}

namespace {

using embedder::SemanticsNode;
using K = TreeEvent::Kind;

// Flags left at their default make a plain label, or a group once it has children. Designated
// initializers must follow the declaration order of the fields.
SemanticsNode node(int32_t id, std::vector<int32_t> children = {}, std::string label = "") {
  return {.id = id, .label = std::move(label), .children = std::move(children)};
}

// Each node must come back without events, since the tree holds them until the end marker; that
// last update returns the events of the whole batch. The nodes are taken by value because the tree
// consumes them, so a constant table can be passed again and again.
std::vector<TreeEvent> batch(SemanticsTree& tree, std::vector<SemanticsNode> nodes) {
  for (SemanticsNode& n : nodes) EXPECT_TRUE(tree.Update(std::move(n)).empty());
  return tree.Update(SemanticsNode{.id = embedder::SemanticsBatchEnd});
}

// A text field showing "ab" with a collapsed selection, so its caret stands at offset 2, behind
// the last letter. It is child 3 of the root wherever it is used.
const SemanticsNode kField = [] {
  SemanticsNode n = node(3);
  n.flags = kFlutterSemanticsFlagIsTextField;
  n.value = "ab";
  n.textSelectionBase = n.textSelectionExtent = 2;
  return n;
}();

TEST(SemanticsTreeTest, NothingIsAppliedBeforeTheBatchEnds) {
  SemanticsTree tree;
  EXPECT_TRUE(tree.Update(node(0, {1})).empty());
  EXPECT_TRUE(tree.Update(node(1)).empty());
  EXPECT_EQ(tree.Find(0), nullptr);
  tree.Update(SemanticsNode{.id = embedder::SemanticsBatchEnd});
  ASSERT_NE(tree.Find(1), nullptr);
  EXPECT_EQ(tree.ParentOf(1), 0);
}

// Every case starts from its own fresh tree and sends one more batch. Nodes that the second batch
// leaves out keep what they had: removing node 2 resends only the root, and nodes 1 and 3 cause no
// events.
TEST(SemanticsTreeTest, BatchesGiveTheEventsReadersListenFor) {
  struct Case {
    const char* name;
    std::vector<SemanticsNode> second;  // applied after the first tree: root {1, 2, 3}
    std::vector<TreeEvent> events;
  };
  SemanticsNode renamed = node(1, {}, "new");
  SemanticsNode pressed = node(2, {}, "b");
  // The flag says that the node can be enabled or disabled, and the flag for being enabled is
  // missing, so it reads as disabled.
  pressed.flags = kFlutterSemanticsFlagHasEnabledState;  // was enabled (no enabled state)
  SemanticsNode focused = node(2, {}, "b");
  focused.flags = kFlutterSemanticsFlagIsFocused;
  SemanticsNode typed = kField;
  typed.value = "abc";
  typed.textSelectionBase = typed.textSelectionExtent = 3;
  SemanticsNode button = node(2, {}, "b");
  button.flags = kFlutterSemanticsFlagIsButton;
  // The label stays "one", so the expected event can come only from the hint.
  SemanticsNode hinted = node(1, {}, "one");
  hinted.hint = "does things";
  // The order of events is part of the expectation. A removed child is reported at its place in
  // the old list, so emptying the root gives 0, 1, 2 and not 0 three times; an added child has its
  // place in the new list. A moved node keeps its identity and is neither Removed nor Added. In
  // the cycle, node 1 does not even change its role, because the link back to the root does not
  // count as a child.
  const Case cases[] = {
      {"the same nodes again: nothing", {node(1, {}, "one"), node(2, {}, "b")}, {}},
      {"a node added at the end",
       {node(0, {1, 2, 3, 4}), node(4, {}, "four")},
       {{.kind = K::Added, .id = 4}, {.kind = K::ChildAdded, .id = 0, .child = 4, .index = 3}}},
      {"a node removed from the middle",
       {node(0, {1, 3})},
       {{.kind = K::ChildRemoved, .id = 0, .child = 2, .index = 1}, {.kind = K::Removed, .id = 2}}},
      {"a subtree added: only its top is announced",
       {node(0, {1, 2, 3, 5}), node(5, {6}), node(6, {}, "six")},
       {{.kind = K::Added, .id = 5},
        {.kind = K::Added, .id = 6},
        {.kind = K::ChildAdded, .id = 0, .child = 5, .index = 3}}},
      {"a node moved to another parent",
       {node(1, {2}, "one"), node(0, {1, 3})},
       {{.kind = K::RoleChanged, .id = 1},  // a label with a child groups it
        {.kind = K::ChildRemoved, .id = 0, .child = 2, .index = 1},
        {.kind = K::ChildAdded, .id = 1, .child = 2, .index = 0}}},
      {"renamed", {renamed}, {{.kind = K::NameChanged, .id = 1}}},
      {"a hint is the description", {hinted}, {{.kind = K::NameChanged, .id = 1}}},
      {"disabled",
       {pressed},
       {{.kind = K::StatesChanged, .id = 2, .changed = Enabled, .states = Showing | Visible}}},
      {"focused",
       {focused},
       {{.kind = K::StatesChanged,
         .id = 2,
         .changed = Focused,
         .states = Enabled | Focused | Showing | Visible},
        {.kind = K::FocusGained, .id = 2}}},
      {"a label became a button", {button}, {{.kind = K::RoleChanged, .id = 2}}},
      {"typing into the field",
       {typed},
       {{.kind = K::TextChanged, .id = 3, .oldText = "ab", .newText = "abc"},
        {.kind = K::CaretMoved, .id = 3, .index = 3}}},
      {"the root replaced by nothing: everything goes",
       {node(0, {})},
       {{.kind = K::ChildRemoved, .id = 0, .child = 1, .index = 0},
        {.kind = K::ChildRemoved, .id = 0, .child = 2, .index = 1},
        {.kind = K::ChildRemoved, .id = 0, .child = 3, .index = 2},
        {.kind = K::Removed, .id = 1},
        {.kind = K::Removed, .id = 2},
        {.kind = K::Removed, .id = 3}}},
      // A child the batch never describes is not shown, and a cycle does not hang.
      {"a child never described", {node(0, {1, 2, 3, 9})}, {}},
      {"a child listed twice", {node(0, {1, 2, 3, 1})}, {}},
      {"a cycle", {node(1, {0}, "one")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SemanticsTree tree;
    // The events of this first batch are dropped; only those of the second are compared.
    batch(tree, {node(0, {1, 2, 3}), node(1, {}, "one"), node(2, {}, "b"), kField});
    EXPECT_EQ(batch(tree, c.second), c.events);
  }
}

// Changes the focus bit alone, on a copy, so a field stays a field. The cast makes the complement
// an unsigned mask.
SemanticsNode focusedOn(SemanticsNode n, bool focused) {
  n.flags = focused ? n.flags | kFlutterSemanticsFlagIsFocused
                    : n.flags & ~static_cast<uint32_t>(kFlutterSemanticsFlagIsFocused);
  return n;
}

TEST(SemanticsTreeTest, TheFocusLeavesItsNodeBeforeItReachesTheNext) {
  SemanticsTree tree;
  batch(tree, {node(0, {1, 2}), node(1, {}, "one"), focusedOn(node(2, {}, "two"), true)});
  EXPECT_EQ(tree.FocusedId(), 2);
  // The node gaining the focus comes first in traversal order; its news still comes last.
  const auto events =
      batch(tree, {focusedOn(node(1, {}, "one"), true), focusedOn(node(2, {}, "two"), false)});
  // An assertion that ends the test here, since the lines below index into the list.
  ASSERT_EQ(events.size(), 4u);
  // Both nodes change state, 1 by gaining the focus and 2 by losing it; only the kinds are checked
  // here, not which node comes first.
  EXPECT_EQ(events[0].kind, K::StatesChanged);
  EXPECT_EQ(events[1].kind, K::StatesChanged);
  EXPECT_EQ(events[2], (TreeEvent{.kind = K::FocusLost, .id = 2}));
  EXPECT_EQ(events[3], (TreeEvent{.kind = K::FocusGained, .id = 1}));
  EXPECT_EQ(tree.FocusedId(), 1);
}

// The tree tells typed text ahead of the application and must then recognise the application's
// late echoes. With "abc" and "abcd" typed, the update "abc" is already old: it causes no event
// and must not set the field back. Once the application has caught up, the earlier texts are
// forgotten, so a later "ab" is a real change and is told.
TEST(SemanticsTreeTest, TypingIsToldAtOnceAndNotAgainWhenTheApplicationCatchesUp) {
  // Focused, because typed text goes to the node that has the focus.
  auto field = [](std::string value, int32_t caret) {
    SemanticsNode n = focusedOn(kField, true);
    n.value = std::move(value);
    n.textSelectionBase = n.textSelectionExtent = caret;
    return n;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int32_t>> typed;  // after "ab": what the host typed
    std::vector<SemanticsNode> updates;                 // then the application's updates
    std::vector<TreeEvent> events;                      // what the updates tell
    std::string shown;                                  // the field's text in the end
  };
  const Case cases[] = {
      {"caught up", {{"abc", 3}}, {field("abc", 3)}, {}, "abc"},
      {"an update from before the typing", {{"abc", 3}}, {field("ab", 2)}, {}, "abc"},
      {"two keys ahead, then caught up one by one",
       {{"abc", 3}, {"abcd", 4}},
       {field("abc", 3), field("abcd", 4)},
       {},
       "abcd"},
      {"the application changed the text otherwise",
       {{"abc", 3}},
       {field("xyz", 3)},
       {{.kind = K::TextChanged, .id = 3, .oldText = "abc", .newText = "xyz"}},
       "xyz"},
      {"typed after catching up: told again",
       {{"abc", 3}},
       {field("abc", 3), field("ab", 2)},
       {{.kind = K::TextChanged, .id = 3, .oldText = "abc", .newText = "ab"},
        {.kind = K::CaretMoved, .id = 3, .index = 2}},
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SemanticsTree tree;
    batch(tree, {node(0, {3}), field("ab", 2)});
    // The text last told, which the next event must carry as its old text.
    std::string before = "ab";
    for (const auto& [text, caret] : c.typed) {
      const std::vector<TreeEvent> told{
          {.kind = K::TextChanged, .id = 3, .oldText = before, .newText = text},
          {.kind = K::CaretMoved, .id = 3, .index = caret}};
      // The same offset twice means a bare caret with nothing selected.
      EXPECT_EQ(tree.EditFocusedText(text, caret, caret), told);
      before = text;
    }
    std::vector<TreeEvent> events;
    // One batch for each update, so that the tree sees every intermediate text and not just the
    // last.
    for (const SemanticsNode& update : c.updates) {
      for (TreeEvent& e : batch(tree, {update})) events.push_back(std::move(e));
    }
    EXPECT_EQ(events, c.events);
    // An empty event list alone would not show whether a stale update had silently overwritten the
    // typed text.
    EXPECT_EQ(tree.Find(3)->value, c.shown);
  }
}

// Each tree fails one condition: nothing has the focus, the focused node is no text field, or the
// field is obscured. A password's typed text must not reach the events.
TEST(SemanticsTreeTest, TypingIsToldOnlyForAFocusedTextFieldThatShowsItsText) {
  SemanticsNode password = focusedOn(kField, true);
  password.flags |= kFlutterSemanticsFlagIsObscured;
  const std::vector<std::pair<const char*, std::vector<SemanticsNode>>> trees{
      {"no focus", {node(0, {3}), kField}},
      {"a focused button", {node(0, {1}), focusedOn(node(1, {}, "one"), true)}},
      {"a password field", {node(0, {3}), password}},
  };
  for (const auto& [name, nodes] : trees) {
    SCOPED_TRACE(name);
    SemanticsTree tree;
    batch(tree, nodes);
    EXPECT_EQ(tree.EditFocusedText("abc", 3, 3), std::vector<TreeEvent>{});
  }
}

// The root's parent is the window, written as id -1. Clearing reports only the root as a removed
// child, then each node as Removed, parent before child.
TEST(SemanticsTreeTest, TheRootIsToldToTheWindowAndClearRemovesAll) {
  SemanticsTree tree;
  const auto first = batch(tree, {node(0, {1}), node(1, {}, "one")});
  const std::vector<TreeEvent> arrived{{.kind = K::Added, .id = 0},
                                       {.kind = K::Added, .id = 1},
                                       {.kind = K::ChildAdded, .id = -1, .child = 0}};
  EXPECT_EQ(first, arrived);
  const std::vector<TreeEvent> gone{{.kind = K::ChildRemoved, .id = -1, .child = 0},
                                    {.kind = K::Removed, .id = 0},
                                    {.kind = K::Removed, .id = 1}};
  EXPECT_EQ(tree.Clear(), gone);
  EXPECT_EQ(tree.Find(0), nullptr);
  // After a clear the next tree arrives whole again.
  EXPECT_EQ(batch(tree, {node(0, {1}), node(1, {}, "one")}), arrived);
}

}  // namespace
}  // namespace ferrowind::accessibility

namespace ferrowind::accessibility {
namespace {

// The bus takes UTF-8 strings only (its library aborts on others): the engine's texts are
// made well-formed when their records are read, each stray byte one U+FFFD.
TEST(SemanticsRecords, TextsThatAreNotUtf8BecomeWellFormed) {
  // Zeroed first, so text pointers not set below are null; struct_size tells the reader which
  // fields the record has.
  FlutterSemanticsNode legacy{};
  legacy.struct_size = sizeof legacy;
  // The byte e9 opens a three-byte sequence, but the string ends there, so it becomes one U+FFFD,
  // written ef bf bd.
  legacy.label = "caf\xe9";
  legacy.value = "ok\xff\xfe!";
  legacy.hint = "fine \xc3\xa9";
  const embedder::SemanticsNode fromLegacy = embedder::SemanticsNode::FromEngine(legacy);
  EXPECT_EQ(fromLegacy.label, "caf\xEF\xBF\xBD");
  EXPECT_EQ(fromLegacy.value, "ok\xEF\xBF\xBD\xEF\xBF\xBD!");
  EXPECT_EQ(fromLegacy.hint, "fine \xc3\xa9");

  FlutterSemanticsNode2 whole{};
  whole.struct_size = sizeof whole;
  whole.label = "\xed\xa0\x80";  // a surrogate's encoding: three stray bytes
  whole.tooltip = "t\x80";
  // These four bytes would decode to 0x110000, one more than the highest code point, so each of
  // them is replaced by itself.
  whole.identifier = "\xf4\x90\x80\x80";  // past U+10FFFF
  const embedder::SemanticsNode fromWhole = embedder::SemanticsNode::FromEngine2(whole);
  EXPECT_EQ(fromWhole.label, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(fromWhole.tooltip, "t\xEF\xBF\xBD");
  EXPECT_EQ(fromWhole.identifier, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

  // The label is written in two pieces because a hex escape takes every hex digit that follows:
  // the "c" of "chive" would otherwise become part of it.
  const FlutterSemanticsCustomAction2 action{sizeof action, 7, kFlutterSemanticsActionTap,
                                             "Ar\xff" "chive", nullptr};
  EXPECT_EQ(embedder::SemanticsCustomAction::FromEngine2(action).label, "Ar\xEF\xBF\xBD" "chive");
}

// Flag sets travel in enum-typed fields, so any bits may come (a newer engine's): they are
// read as bits, never as the enum (undefined outside its enumerators' range; the address
// sanitizer build checks it).
TEST(SemanticsRecords, AnyBitsInFlagAndActionFieldsAreKept) {
  const uint32_t all = 0xFFFFFFFF;
  FlutterSemanticsNode legacy{};
  legacy.struct_size = sizeof legacy;
  // Copying the bytes puts the pattern into the field without ever forming an enum value, which a
  // cast would do.
  std::memcpy(&legacy.flags, &all, sizeof all);
  std::memcpy(&legacy.actions, &all, sizeof all);
  const embedder::SemanticsNode fromLegacy = embedder::SemanticsNode::FromEngine(legacy);
  EXPECT_EQ(fromLegacy.flags, all);
  EXPECT_EQ(fromLegacy.actions, all);

  FlutterSemanticsNode2 whole{};
  whole.struct_size = sizeof whole;
  std::memcpy(&whole.actions, &all, sizeof all);
  // No expectation reads this field back; it is set so that the conversion meets a direction
  // outside the enum as well.
  std::memcpy(&whole.text_direction, &all, sizeof all);
  FlutterSemanticsFlags flags{};
  flags.struct_size = sizeof flags;
  std::memcpy(&flags.is_checked, &all, sizeof all);
  std::memcpy(&flags.is_enabled, &all, sizeof all);
  // The record only points to the flag set, so the set must live until the conversion below is
  // done.
  whole.flags2 = &flags;
  const embedder::SemanticsNode fromWhole = embedder::SemanticsNode::FromEngine2(whole);
  EXPECT_EQ(fromWhole.actions, all);
  EXPECT_EQ(fromWhole.flags, 0u);  // neither state is one the engine defines

  // The action is left zero here and overwritten by the copy below, as no enumerator has all bits
  // set.
  FlutterSemanticsCustomAction2 action{sizeof action, 7, {}, "a", nullptr};
  std::memcpy(&action.override_action, &all, sizeof all);
  EXPECT_EQ(embedder::SemanticsCustomAction::FromEngine2(action).overrideAction, all);
}

}  // namespace
}  // namespace ferrowind::accessibility
