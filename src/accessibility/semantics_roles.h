// What an assistive technology is told about one semantics node, decided from the node
// alone: its role, its states, its name and description, and the actions it can be asked
// to do. Pure functions, kept apart from the toolkit objects so that the mapping can be
// read and tested as tables.
//
// Thread safety: pure functions on plain values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "embedder/embedder_api.h"
#include "embedder/semantics_node.h"

namespace ferrowind::accessibility {

enum class Role {
  Panel,  // anything without a more precise role, the root included
  PushButton,
  CheckBox,
  ToggleButton,
  RadioButton,
  Entry,
  PasswordText,
  Slider,
  Link,
  Image,
  Heading,
  Label,
};

// One bit each; a node's states are a mask of them.
enum State : uint32_t {
  Enabled = 1u << 0,  // also "sensitive": the two always go together for these widgets
  Focusable = 1u << 1,
  Focused = 1u << 2,
  Checkable = 1u << 3,
  Checked = 1u << 4,
  Indeterminate = 1u << 5,
  Pressed = 1u << 6,
  Selectable = 1u << 7,
  Selected = 1u << 8,
  Expandable = 1u << 9,
  Expanded = 1u << 10,
  Editable = 1u << 11,
  MultiLine = 1u << 12,
  SingleLine = 1u << 13,
  ReadOnly = 1u << 14,
  Showing = 1u << 15,
  Visible = 1u << 16,
};
using StateSet = uint32_t;

Role roleOf(const embedder::SemanticsNode& node);
StateSet statesOf(const embedder::SemanticsNode& node);

// The accessible name: the label, else the tooltip (a button with only a tooltip is named
// by it).
const std::string& nameOf(const embedder::SemanticsNode& node);
// The accessible description: the hint, else the tooltip where the label names the node.
const std::string& descriptionOf(const embedder::SemanticsNode& node);
// The heading's rank (1 the highest) for a heading, else 0; a header flag without a level
// is a heading of no stated rank (0).
int32_t headingLevelOf(const embedder::SemanticsNode& node);

// Whether the node is shown as text the reader can walk (the text interface).
bool offersText(const embedder::SemanticsNode& node);
// Whether the node is shown as a value with a range (the value interface).
bool offersValue(const embedder::SemanticsNode& node);

// One action a reader can ask a node for. The texts point into literals or into the
// application's custom-action labels (see custom_actions.h), so they stay valid until the
// next custom-action batch.
struct NodeAction {
  std::string_view name;           // for scripts: "click", or a custom action's label
  std::string_view localizedName;  // for speech: the name, or the application's label
  FlutterSemanticsAction action;
  int32_t customId = -1;  // a custom action's id, sent as its argument
  friend bool operator==(const NodeAction&, const NodeAction&) = default;
};
// The node's standard actions, in a fixed order, only those its action bits offer; each
// spoken under its name.
std::vector<NodeAction> actionsOf(const embedder::SemanticsNode& node);

// What "grab focus" sends: the focus action where the node offers it, otherwise the
// accessibility-focus notice.
FlutterSemanticsAction focusActionOf(const embedder::SemanticsNode& node);

}  // namespace ferrowind::accessibility
