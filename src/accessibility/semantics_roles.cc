#include "src/accessibility/semantics_roles.h"

#include <algorithm>
#include <array>

namespace ferrowind::accessibility {

using embedder::SemanticsNode;

Role roleOf(const SemanticsNode& n) {
  // The most specific kind wins: a text field that is also a button is edited, not pressed.
  if (n.Has(kFlutterSemanticsFlagIsTextField)) {
    return n.Has(kFlutterSemanticsFlagIsObscured) ? Role::PasswordText : Role::Entry;
  }
  if (n.Has(kFlutterSemanticsFlagIsSlider)) return Role::Slider;
  if (n.Has(kFlutterSemanticsFlagHasCheckedState)) {
    return n.Has(kFlutterSemanticsFlagIsInMutuallyExclusiveGroup) ? Role::RadioButton
                                                                  : Role::CheckBox;
  }
  if (n.Has(kFlutterSemanticsFlagHasToggledState)) return Role::ToggleButton;
  if (n.Has(kFlutterSemanticsFlagIsButton)) return Role::PushButton;
  if (n.Has(kFlutterSemanticsFlagIsLink)) return Role::Link;
  if (n.Has(kFlutterSemanticsFlagIsImage)) return Role::Image;
  if (n.Has(kFlutterSemanticsFlagIsHeader) || n.headingLevel > 0) return Role::Heading;
  // Text with nothing inside it reads as a label; a node with children groups them.
  if (n.children.empty() && !(n.label.empty() && n.tooltip.empty() && n.value.empty())) {
    return Role::Label;
  }
  return Role::Panel;
}

StateSet statesOf(const SemanticsNode& n) {
  StateSet s = 0;
  auto set = [&s](bool on, StateSet bits) {
    if (on) s |= bits;
  };
  // A node that says nothing about being enabled is usable.
  set(!n.Has(kFlutterSemanticsFlagHasEnabledState) || n.Has(kFlutterSemanticsFlagIsEnabled),
      Enabled);
  const bool textField = n.Has(kFlutterSemanticsFlagIsTextField);
  set(n.Has(kFlutterSemanticsFlagIsFocusable) || textField ||
          n.Offers(kFlutterSemanticsActionFocus),
      Focusable);
  set(n.Has(kFlutterSemanticsFlagIsFocused), Focused);
  // The flag for having a checked state gates the value flags: IsChecked on a node without that
  // state is ignored.
  const bool checkable = n.Has(kFlutterSemanticsFlagHasCheckedState);
  set(checkable, Checkable);
  set(checkable && n.Has(kFlutterSemanticsFlagIsChecked), Checked);
  set(checkable && n.Has(kFlutterSemanticsFlagIsCheckStateMixed), Indeterminate);
  // A toggle is told both ways: switched on, it adds Checkable, Pressed and Checked, 8 + 64 + 16 =
  // 88; switched off, only Checkable.
  const bool toggled =
      n.Has(kFlutterSemanticsFlagHasToggledState) && n.Has(kFlutterSemanticsFlagIsToggled);
  set(n.Has(kFlutterSemanticsFlagHasToggledState), Checkable);
  set(toggled, Pressed | Checked);
  set(n.Has(kFlutterSemanticsFlagHasSelectedState), Selectable);
  set(n.Has(kFlutterSemanticsFlagIsSelected), Selected);
  const bool expandable = n.Has(kFlutterSemanticsFlagHasExpandedState);
  set(expandable, Expandable);
  set(expandable && n.Has(kFlutterSemanticsFlagIsExpanded), Expanded);
  // ReadOnly can be set on any node, Editable only on a text field that is not read-only, so the
  // two never meet.
  const bool readOnly = n.Has(kFlutterSemanticsFlagIsReadOnly);
  set(textField && !readOnly, Editable);
  set(readOnly, ReadOnly);
  if (textField) set(true, n.Has(kFlutterSemanticsFlagIsMultiline) ? MultiLine : SingleLine);
  set(!n.Has(kFlutterSemanticsFlagIsHidden), Showing | Visible);
  return s;
}

const std::string& nameOf(const SemanticsNode& n) { return n.label.empty() ? n.tooltip : n.label; }

const std::string& descriptionOf(const SemanticsNode& n) {
  static const std::string none;
  if (!n.hint.empty()) return n.hint;
  // A tooltip that already names the node is not said twice.
  return n.label.empty() ? none : n.tooltip;
}

int32_t headingLevelOf(const SemanticsNode& n) {
  return roleOf(n) == Role::Heading ? std::max(n.headingLevel, 0) : 0;
}

bool offersText(const SemanticsNode& n) { return n.Has(kFlutterSemanticsFlagIsTextField); }

bool offersValue(const SemanticsNode& n) {
  // Excluding text fields keeps the two interfaces apart: a slider that is also a text field has
  // role Entry or PasswordText and offers text alone.
  return !offersText(n) && n.Has(kFlutterSemanticsFlagIsSlider);
}

std::vector<NodeAction> actionsOf(const SemanticsNode& n) {
  struct listed {
    std::string_view name;
    FlutterSemanticsAction action;
  };
  // Names are literals with static storage, so the string_views in the result outlive this call;
  // the table's order is the result's order.
  static constexpr std::array<listed, 10> kListed{{
      {"click", kFlutterSemanticsActionTap},
      {"press-and-hold", kFlutterSemanticsActionLongPress},
      {"increase", kFlutterSemanticsActionIncrease},
      {"decrease", kFlutterSemanticsActionDecrease},
      {"scroll-up", kFlutterSemanticsActionScrollUp},
      {"scroll-down", kFlutterSemanticsActionScrollDown},
      {"scroll-left", kFlutterSemanticsActionScrollLeft},
      {"scroll-right", kFlutterSemanticsActionScrollRight},
      {"focus", kFlutterSemanticsActionFocus},
      {"dismiss", kFlutterSemanticsActionDismiss},
  }};
  std::vector<NodeAction> out;
  for (const listed& a : kListed) {
    if (n.Offers(a.action)) {
      out.push_back({.name = a.name, .localizedName = a.name, .action = a.action});
    }
  }
  return out;
}

FlutterSemanticsAction focusActionOf(const SemanticsNode& n) {
  return n.Offers(kFlutterSemanticsActionFocus) ? kFlutterSemanticsActionFocus
                                                : kFlutterSemanticsActionDidGainAccessibilityFocus;
}

}  // namespace ferrowind::accessibility
