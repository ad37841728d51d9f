// The table of our states to ATK's, shared by the state sets and the change events.
#pragma once

#include <array>
#include <utility>

#include "src/accessibility/semantics_roles.h"

namespace ferrowind::accessibility {

// Rows are looked up by our bit, and one bit may have several rows: Enabled turns on both ENABLED
// and SENSITIVE. The array size is written out, so a new row needs the 18 raised too.
inline constexpr std::array<std::pair<uint32_t, AtkStateType>, 18> kAtkStates{{
    {Enabled, ATK_STATE_ENABLED},
    {Enabled, ATK_STATE_SENSITIVE},
    {Focusable, ATK_STATE_FOCUSABLE},
    {Focused, ATK_STATE_FOCUSED},
    {Checkable, ATK_STATE_CHECKABLE},
    {Checked, ATK_STATE_CHECKED},
    {Indeterminate, ATK_STATE_INDETERMINATE},
    {Pressed, ATK_STATE_PRESSED},
    {Selectable, ATK_STATE_SELECTABLE},
    {Selected, ATK_STATE_SELECTED},
    {Expandable, ATK_STATE_EXPANDABLE},
    {Expanded, ATK_STATE_EXPANDED},
    {Editable, ATK_STATE_EDITABLE},
    {MultiLine, ATK_STATE_MULTI_LINE},
    {SingleLine, ATK_STATE_SINGLE_LINE},
    {ReadOnly, ATK_STATE_READ_ONLY},
    {Showing, ATK_STATE_SHOWING},
    {Visible, ATK_STATE_VISIBLE},
}};

// Calls `each` in table order for every row whose bit is set: Enabled | Focused gives ENABLED,
// SENSITIVE, FOCUSED. Zero gives no calls.
template <class F>
void forEachAtkState(uint32_t states, F each) {
  for (const auto& [ours, atk] : kAtkStates) {
    if ((states & ours) != 0) each(atk);
  }
}

}  // namespace ferrowind::accessibility
