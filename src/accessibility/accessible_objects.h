// The ATK object types behind AccessibleTree: one for the application, one for the
// window's frame, and one per kind of semantics node (plain; text field with the text
// interface; slider with the value interface). Each asks its AccessibleTree for what it
// shows, so an object always answers from the last applied batch.
//
// Thread safety: main thread only, like AccessibleTree.
#pragma once

#include <atk/atk.h>

#include <cstdint>
#include <string>

#include "embedder/semantics_node.h"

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
// The ATK states of a node's state set (one ATK state may stand for one of ours or two).
void addAtkStates(AtkStateSet* set, uint32_t states);
// Calls `each` with every ATK state that `states` (our bits) stands for.
template <class F>
void forEachAtkState(uint32_t states, F each);

}  // namespace ferrowind::accessibility

#include "src/accessibility/accessible_objects_inl.h"
