/*
 * Converts the engine's C semantics records into host values that own their strings and lists.
 * Pointers are followed through two helpers that turn null into an empty result, so a record
 * lacking text or lists still converts.
 */
#include "embedder/semantics_node.h"

#include <cstddef>

namespace ferrowind::embedder {
namespace {

std::string text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

// A forged count with a null list reads as no entries rather than a wild read.
std::vector<int32_t> ids(const int32_t* list, size_t count) {
  if (list == nullptr) return {};
  return std::vector<int32_t>(list, list + count);
}

}  // namespace

SemanticsNode SemanticsNode::FromEngine(const FlutterSemanticsNode& n) {
  SemanticsNode node;
  node.id = n.id;
  node.flags = static_cast<uint32_t>(n.flags);
  node.actions = static_cast<uint32_t>(n.actions);
  node.textSelectionBase = n.text_selection_base;
  node.textSelectionExtent = n.text_selection_extent;
  node.scrollPosition = n.scroll_position;
  node.scrollExtentMax = n.scroll_extent_max;
  node.scrollExtentMin = n.scroll_extent_min;
  node.label = text(n.label);
  node.hint = text(n.hint);
  node.value = text(n.value);
  node.increasedValue = text(n.increased_value);
  node.decreasedValue = text(n.decreased_value);
  node.textDirection = static_cast<int32_t>(n.text_direction);
  node.rect = {n.rect.left, n.rect.top, n.rect.right, n.rect.bottom};
  const FlutterTransformation& t = n.transform;
  // The order must match the row-major layout of SemanticsTransform, which puts the translation at
  // indices 2 and 5.
  node.transform = {t.scaleX, t.skewX, t.transX, t.skewY, t.scaleY, t.transY,
                    t.pers0,  t.pers1, t.pers2};
  node.children = ids(n.children_in_traversal_order, n.child_count);
  node.customActions = ids(n.custom_accessibility_actions, n.custom_accessibility_actions_count);
  // Engines older than the tooltip hand a shorter record: the field is not theirs to read.
  if (n.struct_size >= offsetof(FlutterSemanticsNode, tooltip) + sizeof(n.tooltip)) {
    node.tooltip = text(n.tooltip);
  }
  return node;
}

SemanticsCustomAction SemanticsCustomAction::FromEngine(const FlutterSemanticsCustomAction& a) {
  // Filled by position, so this order must follow the declaration order of the struct's fields.
  return {a.id, static_cast<uint32_t>(a.override_action), text(a.label), text(a.hint)};
}

}  // namespace ferrowind::embedder
