#include "embedder/semantics_node.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "internal/utf8/utf8.h"

namespace ferrowind::embedder {
namespace {

// Texts go on to the accessibility bus, whose strings must be UTF-8 (its library aborts the
// process on one that is not): each byte that begins no well-formed sequence becomes U+FFFD,
// as the tree's offsets already count it (one character).
std::string text(const char* s) {
  if (s == nullptr) return {};
  const std::string_view raw(s);
  if (internal::IsValidUtf8(raw)) return std::string(raw);
  std::string out;
  out.reserve(raw.size() + 8);
  for (size_t i = 0; i < raw.size();) {
    const size_t length = internal::Utf8SequenceLength(raw, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(raw, i, length);
      i += length;
    }
  }
  return out;
}

// A forged count with a null list reads as no entries rather than a wild read.
std::vector<int32_t> ids(const int32_t* list, size_t count) {
  if (list == nullptr) return {};
  return std::vector<int32_t>(list, list + count);
}

// Whether an engine record of `size` bytes holds the field at `offset` of `bytes` length.
constexpr bool covers(size_t size, size_t offset, size_t bytes) { return size >= offset + bytes; }

#define FERROWIND_HAS(record, field) \
  covers((record).struct_size, offsetof(std::remove_cvref_t<decltype(record)>, field), \
         sizeof((record).field))

// An enum field of the engine's record by its bits. Flag sets travel in enum-typed fields, so
// any bits may be there (a newer engine's, or garbage); reading the field as its enum type
// would be undefined for a value outside the enumerators' range.
template <class E>
uint32_t bitsOf(const E& field) {
  static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(uint32_t));
  uint32_t bits;
  std::memcpy(&bits, &field, sizeof bits);
  return bits;
}

// The older bits of a tristate: none is neither bit.
uint32_t tristate(uint32_t t, uint32_t has, uint32_t is) {
  if (t == kFlutterTristateTrue) return has | is;
  if (t == kFlutterTristateFalse) return has;
  return 0;
}

}  // namespace

uint32_t flagBitsOf(const FlutterSemanticsFlags& f) {
  uint32_t bits = 0;
  if (FERROWIND_HAS(f, is_checked)) {
    switch (bitsOf(f.is_checked)) {
      case kFlutterCheckStateTrue:
        bits |= kFlutterSemanticsFlagHasCheckedState | kFlutterSemanticsFlagIsChecked;
        break;
      case kFlutterCheckStateFalse:
        bits |= kFlutterSemanticsFlagHasCheckedState;
        break;
      case kFlutterCheckStateMixed:
        bits |= kFlutterSemanticsFlagHasCheckedState | kFlutterSemanticsFlagIsCheckStateMixed;
        break;
      default:
        break;
    }
  }
  struct tri {
    FlutterTristate FlutterSemanticsFlags::*field;
    size_t offset;
    uint32_t has, is;
  };
  const tri tristates[] = {
      {&FlutterSemanticsFlags::is_selected, offsetof(FlutterSemanticsFlags, is_selected),
       kFlutterSemanticsFlagHasSelectedState, kFlutterSemanticsFlagIsSelected},
      {&FlutterSemanticsFlags::is_enabled, offsetof(FlutterSemanticsFlags, is_enabled),
       kFlutterSemanticsFlagHasEnabledState, kFlutterSemanticsFlagIsEnabled},
      {&FlutterSemanticsFlags::is_toggled, offsetof(FlutterSemanticsFlags, is_toggled),
       kFlutterSemanticsFlagHasToggledState, kFlutterSemanticsFlagIsToggled},
      {&FlutterSemanticsFlags::is_expanded, offsetof(FlutterSemanticsFlags, is_expanded),
       kFlutterSemanticsFlagHasExpandedState, kFlutterSemanticsFlagIsExpanded},
      {&FlutterSemanticsFlags::is_required, offsetof(FlutterSemanticsFlags, is_required),
       kFlutterSemanticsFlagHasRequiredState, kFlutterSemanticsFlagIsRequired},
      // A focused state at all is what the older bits call focusable.
      {&FlutterSemanticsFlags::is_focused, offsetof(FlutterSemanticsFlags, is_focused),
       kFlutterSemanticsFlagIsFocusable, kFlutterSemanticsFlagIsFocused},
  };
  for (const tri& t : tristates) {
    if (covers(f.struct_size, t.offset, sizeof(FlutterTristate))) {
      bits |= tristate(bitsOf(f.*(t.field)), t.has, t.is);
    }
  }
  struct flag {
    bool FlutterSemanticsFlags::*field;
    size_t offset;
    uint32_t bit;
  };
#define FERROWIND_FLAG(field, bit) \
  flag { &FlutterSemanticsFlags::field, offsetof(FlutterSemanticsFlags, field), bit }
  const flag flags[] = {
      FERROWIND_FLAG(is_button, kFlutterSemanticsFlagIsButton),
      FERROWIND_FLAG(is_text_field, kFlutterSemanticsFlagIsTextField),
      FERROWIND_FLAG(is_in_mutually_exclusive_group,
                     kFlutterSemanticsFlagIsInMutuallyExclusiveGroup),
      FERROWIND_FLAG(is_header, kFlutterSemanticsFlagIsHeader),
      FERROWIND_FLAG(is_obscured, kFlutterSemanticsFlagIsObscured),
      FERROWIND_FLAG(scopes_route, kFlutterSemanticsFlagScopesRoute),
      FERROWIND_FLAG(names_route, kFlutterSemanticsFlagNamesRoute),
      FERROWIND_FLAG(is_hidden, kFlutterSemanticsFlagIsHidden),
      FERROWIND_FLAG(is_image, kFlutterSemanticsFlagIsImage),
      FERROWIND_FLAG(is_live_region, kFlutterSemanticsFlagIsLiveRegion),
      FERROWIND_FLAG(has_implicit_scrolling, kFlutterSemanticsFlagHasImplicitScrolling),
      FERROWIND_FLAG(is_multiline, kFlutterSemanticsFlagIsMultiline),
      FERROWIND_FLAG(is_read_only, kFlutterSemanticsFlagIsReadOnly),
      FERROWIND_FLAG(is_link, kFlutterSemanticsFlagIsLink),
      FERROWIND_FLAG(is_slider, kFlutterSemanticsFlagIsSlider),
      FERROWIND_FLAG(is_keyboard_key, kFlutterSemanticsFlagIsKeyboardKey),
  };
#undef FERROWIND_FLAG
  for (const flag& b : flags) {
    if (covers(f.struct_size, b.offset, sizeof(bool)) && f.*(b.field)) bits |= b.bit;
  }
  return bits;
}

SemanticsNode SemanticsNode::FromEngine2(const FlutterSemanticsNode2& n) {
  SemanticsNode node;
  // A record shorter than a field leaves the field at its default, as the engine's own
  // readers of host records do.
#define FERROWIND_READ(target, field, convert) \
  if (FERROWIND_HAS(n, field)) target = convert(n.field)
  auto same = [](auto v) { return v; };
  FERROWIND_READ(node.id, id, same);
  FERROWIND_READ(node.flags, flags__deprecated__, bitsOf);
  FERROWIND_READ(node.actions, actions, bitsOf);
  FERROWIND_READ(node.textSelectionBase, text_selection_base, same);
  FERROWIND_READ(node.textSelectionExtent, text_selection_extent, same);
  FERROWIND_READ(node.scrollPosition, scroll_position, same);
  FERROWIND_READ(node.scrollExtentMax, scroll_extent_max, same);
  FERROWIND_READ(node.scrollExtentMin, scroll_extent_min, same);
  FERROWIND_READ(node.label, label, text);
  FERROWIND_READ(node.hint, hint, text);
  FERROWIND_READ(node.value, value, text);
  FERROWIND_READ(node.increasedValue, increased_value, text);
  FERROWIND_READ(node.decreasedValue, decreased_value, text);
  auto direction = [](const auto& d) { return static_cast<int32_t>(bitsOf(d)); };
  FERROWIND_READ(node.textDirection, text_direction, direction);
  FERROWIND_READ(node.tooltip, tooltip, text);
  FERROWIND_READ(node.headingLevel, heading_level, same);
  FERROWIND_READ(node.identifier, identifier, text);
#undef FERROWIND_READ
  if (FERROWIND_HAS(n, rect)) node.rect = {n.rect.left, n.rect.top, n.rect.right, n.rect.bottom};
  if (FERROWIND_HAS(n, transform)) {
    const FlutterTransformation& t = n.transform;
    node.transform = {t.scaleX, t.skewX, t.transX, t.skewY, t.scaleY, t.transY,
                      t.pers0,  t.pers1, t.pers2};
  }
  if (FERROWIND_HAS(n, children_in_traversal_order)) {
    node.children = ids(n.children_in_traversal_order, n.child_count);
  }
  if (FERROWIND_HAS(n, custom_accessibility_actions)) {
    node.customActions =
        ids(n.custom_accessibility_actions, n.custom_accessibility_actions_count);
  }
  if (FERROWIND_HAS(n, flags2) && n.flags2 != nullptr) node.flags = flagBitsOf(*n.flags2);
  if (node.headingLevel < 0) node.headingLevel = 0;
  return node;
}

SemanticsNode SemanticsNode::FromEngine(const FlutterSemanticsNode& n) {
  SemanticsNode node;
  node.id = n.id;
  node.flags = bitsOf(n.flags);
  node.actions = bitsOf(n.actions);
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
  node.textDirection = static_cast<int32_t>(bitsOf(n.text_direction));
  node.rect = {n.rect.left, n.rect.top, n.rect.right, n.rect.bottom};
  const FlutterTransformation& t = n.transform;
  node.transform = {t.scaleX, t.skewX, t.transX, t.skewY, t.scaleY, t.transY,
                    t.pers0,  t.pers1, t.pers2};
  node.children = ids(n.children_in_traversal_order, n.child_count);
  node.customActions = ids(n.custom_accessibility_actions, n.custom_accessibility_actions_count);
  // Engines older than the tooltip hand a shorter record: the field is not theirs to read.
  if (n.struct_size >= offsetof(FlutterSemanticsNode, tooltip) + sizeof(n.tooltip)) {
    node.tooltip = text(n.tooltip);
  }
  if (n.struct_size >= offsetof(FlutterSemanticsNode, heading_level) + sizeof(n.heading_level)) {
    node.headingLevel = std::max(n.heading_level, 0);
  }
  return node;
}

SemanticsCustomAction SemanticsCustomAction::FromEngine(const FlutterSemanticsCustomAction& a) {
  return {a.id, bitsOf(a.override_action), text(a.label), text(a.hint)};
}

SemanticsCustomAction SemanticsCustomAction::FromEngine2(const FlutterSemanticsCustomAction2& a) {
  SemanticsCustomAction action;
  if (FERROWIND_HAS(a, id)) action.id = a.id;
  if (FERROWIND_HAS(a, override_action)) action.overrideAction = bitsOf(a.override_action);
  if (FERROWIND_HAS(a, label)) action.label = text(a.label);
  if (FERROWIND_HAS(a, hint)) action.hint = text(a.hint);
  return action;
}

}  // namespace ferrowind::embedder
