// The ATK object types behind AccessibleTree: one for the application, one for the
// window's frame, and one per kind of semantics node (plain; text field with the text
// interface; slider with the value interface). Each asks its AccessibleTree for what it
// shows, so an object always answers from the last applied batch.
//
// Thread safety: main thread only, like AccessibleTree.
#pragma once

#include <atk/atk.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "embedder/semantics_node.h"
#include "src/accessibility/semantics_roles.h"

namespace ferrowind::accessibility {

class AccessibleTree;

enum class NodeKind { Plain, Text, Value };
NodeKind kindOf(const embedder::SemanticsNode& node);

// New objects, each with one reference for the caller.
AtkObject* newApplicationObject(AccessibleTree* owner, const std::string& name);
AtkObject* newWindowObject(AccessibleTree* owner);
AtkObject* newNodeObject(AccessibleTree* owner, int32_t id, NodeKind kind);

NodeKind kindOfObject(AtkObject* object);
// Cuts a node or container object off its tree: from now on it answers as defunct.
void detachObject(AtkObject* object);

AtkRole atkRoleOf(const embedder::SemanticsNode& node);
// Our states and the ATK states they stand for (one ATK state may stand for one of ours or
// two), shared by the state sets and the change events.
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
// The ATK states of a node's state set.
void addAtkStates(AtkStateSet* set, uint32_t states);

}  // namespace ferrowind::accessibility
