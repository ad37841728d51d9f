// What a reader is told about one node: role and states from the flags, name, actions,
// the switch that turns semantics on, and text offsets between the framework's UTF-16 and
// the bus's characters.
#include <gtest/gtest.h>

#include "src/accessibility/semantics_roles.h"
#include "src/accessibility/semantics_switch.h"
#include "src/accessibility/text_offsets.h"

namespace ferrowind::accessibility {
namespace {

using embedder::SemanticsNode;

// The default label gives the node something to say, which matters for the role: with no flags a
// labelled node is a Label, an unlabelled one a Panel.
SemanticsNode withFlags(uint32_t flags, std::string label = "x") {
  SemanticsNode n;
  n.id = 1;
  n.flags = flags;
  n.label = std::move(label);
  return n;
}

TEST(SemanticsRolesTest, FlagsGiveTheRole) {
  struct Case {
    const char* name;
    SemanticsNode node;
    Role role;
  };
  // It has the label "x" like the plain text case; the children alone turn the role from Label to
  // Panel. Their ids belong to no node here, as roleOf is given just this one node.
  SemanticsNode group = withFlags(0);
  group.children = {2, 3};
  // The last three rows fix which flag wins: text field over button, checked state over button,
  // link over header. A change in the order of the checks in roleOf would show there first.
  const Case cases[] = {
      {"button", withFlags(kFlutterSemanticsFlagIsButton), Role::PushButton},
      {"check box", withFlags(kFlutterSemanticsFlagHasCheckedState), Role::CheckBox},
      {"radio button",
       withFlags(kFlutterSemanticsFlagHasCheckedState |
                 kFlutterSemanticsFlagIsInMutuallyExclusiveGroup),
       Role::RadioButton},
      {"toggle (switch)", withFlags(kFlutterSemanticsFlagHasToggledState), Role::ToggleButton},
      {"text field", withFlags(kFlutterSemanticsFlagIsTextField), Role::Entry},
      {"password field",
       withFlags(kFlutterSemanticsFlagIsTextField | kFlutterSemanticsFlagIsObscured),
       Role::PasswordText},
      {"slider", withFlags(kFlutterSemanticsFlagIsSlider), Role::Slider},
      {"link", withFlags(kFlutterSemanticsFlagIsLink), Role::Link},
      {"image", withFlags(kFlutterSemanticsFlagIsImage), Role::Image},
      {"heading", withFlags(kFlutterSemanticsFlagIsHeader), Role::Heading},
      {"plain text", withFlags(0), Role::Label},
      {"nothing to say", withFlags(0, ""), Role::Panel},
      {"a group of children", group, Role::Panel},
      // The more specific kind wins where the framework sets several.
      {"text field that is also a button",
       withFlags(kFlutterSemanticsFlagIsTextField | kFlutterSemanticsFlagIsButton), Role::Entry},
      {"checkable button",
       withFlags(kFlutterSemanticsFlagIsButton | kFlutterSemanticsFlagHasCheckedState),
       Role::CheckBox},
      {"header link", withFlags(kFlutterSemanticsFlagIsHeader | kFlutterSemanticsFlagIsLink),
       Role::Link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(roleOf(c.node), c.role);
  }
}

TEST(SemanticsRolesTest, FlagsGiveTheStates) {
  struct Case {
    const char* name;
    uint32_t flags;
    StateSet states;
  };
  // Shared by every row but "hidden", which loses both states together.
  constexpr StateSet shown = Showing | Visible;
  // Many flags come in pairs: one says the property applies, the other gives its value.
  // HasEnabledState alone means disabled, while neither flag means enabled; IsChecked without
  // HasCheckedState is ignored. A text field is focusable even without the focusable flag, and
  // read-only replaces Editable.
  const Case cases[] = {
      {"no flags: usable and shown", 0, Enabled | shown},
      {"disabled", kFlutterSemanticsFlagHasEnabledState, shown},
      {"enabled", kFlutterSemanticsFlagHasEnabledState | kFlutterSemanticsFlagIsEnabled,
       Enabled | shown},
      {"hidden", kFlutterSemanticsFlagIsHidden, Enabled},
      {"focusable and focused", kFlutterSemanticsFlagIsFocusable | kFlutterSemanticsFlagIsFocused,
       Enabled | Focusable | Focused | shown},
      {"unchecked box", kFlutterSemanticsFlagHasCheckedState, Enabled | Checkable | shown},
      {"checked box", kFlutterSemanticsFlagHasCheckedState | kFlutterSemanticsFlagIsChecked,
       Enabled | Checkable | Checked | shown},
      {"mixed box", kFlutterSemanticsFlagHasCheckedState | kFlutterSemanticsFlagIsCheckStateMixed,
       Enabled | Checkable | Indeterminate | shown},
      {"checked without a checked state means nothing", kFlutterSemanticsFlagIsChecked,
       Enabled | shown},
      {"switch on", kFlutterSemanticsFlagHasToggledState | kFlutterSemanticsFlagIsToggled,
       Enabled | Checkable | Checked | Pressed | shown},
      {"selected tab", kFlutterSemanticsFlagHasSelectedState | kFlutterSemanticsFlagIsSelected,
       Enabled | Selectable | Selected | shown},
      {"collapsed", kFlutterSemanticsFlagHasExpandedState, Enabled | Expandable | shown},
      {"expanded", kFlutterSemanticsFlagHasExpandedState | kFlutterSemanticsFlagIsExpanded,
       Enabled | Expandable | Expanded | shown},
      {"text field", kFlutterSemanticsFlagIsTextField,
       Enabled | Focusable | Editable | SingleLine | shown},
      {"multi-line field", kFlutterSemanticsFlagIsTextField | kFlutterSemanticsFlagIsMultiline,
       Enabled | Focusable | Editable | MultiLine | shown},
      {"read-only field", kFlutterSemanticsFlagIsTextField | kFlutterSemanticsFlagIsReadOnly,
       Enabled | Focusable | ReadOnly | SingleLine | shown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole set, so a state too many fails just as a missing one does.
    EXPECT_EQ(statesOf(withFlags(c.flags)), c.states);
  }
}

// Name and description are checked together because the tooltip may serve as either, and must not
// be read out twice.
TEST(SemanticsRolesTest, TooltipIsTheDescriptionWithoutAHintOrTheNameWithoutALabel) {
  struct Case {
    const char* label;
    const char* hint;
    const char* tooltip;
    const char* name;
    const char* description;
  };
  // The label comes first for the name and the hint for the description; the tooltip fills in
  // where one is empty. With both present it is not told at all (third row), and with neither it
  // goes to the name alone (fourth row).
  const Case cases[] = {
      {"Save", "", "", "Save", ""},
      {"Save", "", "Saves the file", "Save", "Saves the file"},
      {"Save", "Double tap to save", "Saves the file", "Save", "Double tap to save"},
      // An icon button with only a tooltip is named by it, and not told twice.
      {"", "", "Saves the file", "Saves the file", ""},
      {"", "Double tap to save", "Saves the file", "Saves the file", "Double tap to save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + "|" + c.hint + "|" + c.tooltip);
    SemanticsNode n;
    n.label = c.label;
    n.hint = c.hint;
    n.tooltip = c.tooltip;
    EXPECT_EQ(nameOf(n), c.name);
    EXPECT_EQ(descriptionOf(n), c.description);
  }
}

TEST(SemanticsRolesTest, HeadingLevelMakesAHeadingOfThatRank) {
  // Without the level this node would be a plain Label.
  SemanticsNode leveled = withFlags(0);
  leveled.headingLevel = 2;
  EXPECT_EQ(roleOf(leveled), Role::Heading);
  EXPECT_EQ(headingLevelOf(leveled), 2);
  // A header flag alone is a heading of no stated rank.
  EXPECT_EQ(headingLevelOf(withFlags(kFlutterSemanticsFlagIsHeader)), 0);
  // A level on something more specific (a link) is no heading.
  SemanticsNode link = withFlags(kFlutterSemanticsFlagIsLink);
  link.headingLevel = 3;
  EXPECT_EQ(roleOf(link), Role::Link);
  // The rank follows the role: the node still carries level 3, but as a link it reports 0, the
  // same answer as for a heading without a rank.
  EXPECT_EQ(headingLevelOf(link), 0);
}

TEST(SemanticsRolesTest, OnlyOfferedActionsAreListed) {
  SemanticsNode n;
  // A node with no action bits gives an empty list, not a default action.
  EXPECT_TRUE(actionsOf(n).empty());
  // Four actions are offered and three are listed: Copy has no entry in the expected list.
  n.actions = kFlutterSemanticsActionTap | kFlutterSemanticsActionIncrease |
              kFlutterSemanticsActionCopy | kFlutterSemanticsActionFocus;
  // The first two strings are the name and the localized name, which are equal as long as no
  // custom action relabels one.
  const std::vector<NodeAction> expected{
      {"click", "click", kFlutterSemanticsActionTap},
      {"increase", "increase", kFlutterSemanticsActionIncrease},
      {"focus", "focus", kFlutterSemanticsActionFocus}};
  EXPECT_EQ(actionsOf(n), expected);
  // Grabbing focus asks for the focus action where there is one, else reports the focus.
  EXPECT_EQ(focusActionOf(n), kFlutterSemanticsActionFocus);
  // With the focus action gone, the request falls back to reporting the focus, as the button does
  // in the accessible tree's test.
  n.actions = kFlutterSemanticsActionTap;
  EXPECT_EQ(focusActionOf(n), kFlutterSemanticsActionDidGainAccessibilityFocus);
}

// Covers both steps of the decision: reading the override from the text of the environment
// variable, then weighing it against what the bus says.
TEST(SemanticsSwitchTest, OverrideAndBusStatusDecide) {
  struct Case {
    const char* env;
    BusStatus bus;
    bool wanted;
  };
  // An unset and an empty variable both mean no override, so the bus decides and either of its two
  // flags is enough. "on" needs neither flag, and "off" wins even against both.
  const Case cases[] = {
      {nullptr, {}, false},
      {"", {}, false},
      {nullptr, {.isEnabled = true}, true},
      {nullptr, {.screenReaderEnabled = true}, true},
      {"on", {}, true},
      {"off", {.isEnabled = true, .screenReaderEnabled = true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env != nullptr ? c.env : "(unset)");
    auto o = parseOverride(c.env);
    // Stops the test here on a parse error, since the next line dereferences the result.
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(semanticsWanted(*o, c.bus), c.wanted);
  }
  // Any other word is an error, not a silent fallback to the bus. The message names the variable,
  // the two accepted words and what was given.
  auto bad = parseOverride("yes");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(), "FERROWIND_ACCESSIBILITY must be \"on\" or \"off\", got \"yes\"");
}

TEST(TextOffsetsTest, Utf16UnitsAndCharactersMeet) {
  // "a", U+00E9 (2 bytes, 1 unit), U+1F600 (4 bytes, 2 units), "b".
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
  // The text is 1 + 2 + 4 + 1 = 8 bytes and 1 + 1 + 2 + 1 = 5 UTF-16 units, but 4 characters.
  EXPECT_EQ(characterCount(text), 4);
  struct Case {
    int32_t units, characters;
  };
  // Each pair is a boundary between characters and must convert both ways: 4 units are 1 + 1 + 2,
  // the first three characters. Unit 3 is left out because it falls inside the pair of units for
  // U+1F600 and has no character offset of its own.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{4, 3}, Case{5, 4}}) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(charactersFromUtf16(text, c.units), c.characters);
    EXPECT_EQ(utf16FromCharacters(text, c.characters), c.units);
  }
  EXPECT_EQ(charactersFromUtf16(text, 99), 4);  // past the end: clamped
  // A negative offset from the framework clamps to the start, unlike a reader's negative caret
  // offset, which the accessible tree takes as the end.
  EXPECT_EQ(charactersFromUtf16(text, -3), 0);
  // Offsets count characters and the end is exclusive, so 2 to 3 is the one four-byte character,
  // never a part of it.
  EXPECT_EQ(characterSlice(text, 2, 3), "\xF0\x9F\x98\x80");
  // An end of -1 means up to the end of the text.
  EXPECT_EQ(characterSlice(text, 1, -1), "\xC3\xA9\xF0\x9F\x98\x80" "b");
  // An end past the text is clamped. A start past it, or an end before the start, gives an empty
  // string in the lines below.
  EXPECT_EQ(characterSlice(text, 3, 99), "b");
  EXPECT_EQ(characterSlice(text, 5, 9), "");
  EXPECT_EQ(characterSlice(text, 3, 1), "");
  // A stray byte is one character, never a reason to lose the rest.
  EXPECT_EQ(characterCount("a\xFF" "b"), 3);
  // The stray byte is character 1, so "b" is still found at 2. The literal is split because "b" is
  // a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(characterSlice("a\xFF" "b", 2, 3), "b");
}

}  // namespace
}  // namespace ferrowind::accessibility
