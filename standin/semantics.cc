#include "standin/semantics.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace ferrowind::standin {
namespace {

using Json = nlohmann::json;
using internal::Expected;
using internal::Fail;

// Reads an optional integer: a missing key gives the fallback, while a key that is present with
// null, a string or a fraction such as 1.0 is an error.
template <class T>
Expected<T> Integer(const Json& node, const char* key, T fallback) {
  if (!node.contains(key)) return fallback;
  const Json& v = node[key];
  if (!v.is_number_integer()) return Fail(std::string(key) + " must be an integer");
  const int64_t n = v.get<int64_t>();
  // The comparison is made in 64 bits before narrowing, so flags of -1 are refused instead of
  // wrapping to 4294967295.
  if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) {
    return Fail(std::string(key) + " is out of range");
  }
  return static_cast<T>(n);
}

Expected<std::string> Text(const Json& node, const char* key) {
  if (!node.contains(key)) return std::string();
  if (!node[key].is_string()) return Fail(std::string(key) + " must be a string");
  return node[key].get<std::string>();
}

// A missing key leaves `out` as it was, which is how the identity transform survives as the
// default. An error can leave `out` half filled; Node then drops the whole node.
template <size_t N>
Expected<void> Numbers(const Json& node, const char* key, std::array<double, N>& out) {
  if (!node.contains(key)) return {};
  const Json& v = node[key];
  if (!v.is_array() || v.size() != N) {
    return Fail(std::string(key) + " must be a list of " + std::to_string(N) + " numbers");
  }
  for (size_t i = 0; i < N; ++i) {
    if (!v[i].is_number()) return Fail(std::string(key) + " must hold numbers");
    out[i] = v[i].get<double>();
  }
  return {};
}

Expected<SemanticsNodeSpec> Node(const Json& j) {
  if (!j.is_object()) return Fail("each node must be an object");
  // Checked separately because Integer would turn a missing id into its fallback 0, which is the
  // id of the root.
  if (!j.contains("id")) return Fail("a node needs an id");
  SemanticsNodeSpec n;
  auto id = Integer<int32_t>(j, "id", 0);
  if (!id) return std::unexpected(id.error());
  if (*id < 0) return Fail("id must not be negative");
  n.id = *id;
  // The elements of one braced list must have the same type, so the fields are grouped by type and
  // fallback. A new field belongs in the group whose pointer type and default match its own.
  for (auto [key, field] : {std::pair{"flags", &n.flags}, std::pair{"actions", &n.actions}}) {
    auto v = Integer<uint32_t>(j, key, 0);
    if (!v) return std::unexpected(v.error());
    *field = *v;
  }
  for (auto [key, field] :
       {std::pair{"label", &n.label}, std::pair{"value", &n.value}, std::pair{"hint", &n.hint},
        std::pair{"increased_value", &n.increased_value},
        std::pair{"decreased_value", &n.decreased_value}, std::pair{"tooltip", &n.tooltip},
        std::pair{"identifier", &n.identifier}}) {
    auto v = Text(j, key);
    if (!v) return std::unexpected(v.error());
    *field = std::move(*v);
  }
  // The fallback repeats the default of the struct. Negative values are accepted here, unlike for
  // id and heading_level.
  for (auto [key, field] : {std::pair{"text_selection_base", &n.text_selection_base},
                            std::pair{"text_selection_extent", &n.text_selection_extent}}) {
    auto v = Integer<int32_t>(j, key, -1);
    if (!v) return std::unexpected(v.error());
    *field = *v;
  }
  auto level = Integer<int32_t>(j, "heading_level", 0);
  if (!level) return std::unexpected(level.error());
  if (*level < 0) return Fail("heading_level must not be negative");
  n.heading_level = *level;
  if (auto r = Numbers(j, "rect", n.rect); !r) return std::unexpected(r.error());
  if (auto r = Numbers(j, "transform", n.transform); !r) return std::unexpected(r.error());
  if (j.contains("children")) {
    const Json& c = j["children"];
    if (!c.is_array()) return Fail("children must be a list of ids");
    for (const Json& child : c) {
      // The range is tested before narrowing, since 4294967296 cut to 32 bits would become 0 and
      // name the root. Whether a child is described anywhere is not checked;
      // SemanticsTreeIds::Apply copes with ids that are not.
      if (!child.is_number_integer() || child.get<int64_t>() < 0 ||
          child.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        return Fail("children must be a list of ids");
      }
      n.children.push_back(child.get<int32_t>());
    }
  }
  return n;
}

bool Bit(uint32_t bits, FlutterSemanticsFlag flag) { return (bits & flag) != 0; }

// The `has` bit decides first: without it the answer is none, even if the `is` bit is set.
FlutterTristate Tristate(uint32_t bits, FlutterSemanticsFlag has, FlutterSemanticsFlag is) {
  if (!Bit(bits, has)) return kFlutterTristateNone;
  return Bit(bits, is) ? kFlutterTristateTrue : kFlutterTristateFalse;
}

// The current record of the flags, as the engine derives it from the framework's bits.
FlutterSemanticsFlags FlagsRecord(uint32_t b) {
  FlutterSemanticsFlags f{};
  f.struct_size = sizeof(FlutterSemanticsFlags);
  // The order of the tests matters: mixed wins over checked when both bits are set, and neither
  // counts without the has-state bit.
  f.is_checked = !Bit(b, kFlutterSemanticsFlagHasCheckedState) ? kFlutterCheckStateNone
                 : Bit(b, kFlutterSemanticsFlagIsCheckStateMixed) ? kFlutterCheckStateMixed
                 : Bit(b, kFlutterSemanticsFlagIsChecked)         ? kFlutterCheckStateTrue
                                                                  : kFlutterCheckStateFalse;
  f.is_selected =
      Tristate(b, kFlutterSemanticsFlagHasSelectedState, kFlutterSemanticsFlagIsSelected);
  f.is_enabled = Tristate(b, kFlutterSemanticsFlagHasEnabledState, kFlutterSemanticsFlagIsEnabled);
  f.is_toggled = Tristate(b, kFlutterSemanticsFlagHasToggledState, kFlutterSemanticsFlagIsToggled);
  f.is_expanded =
      Tristate(b, kFlutterSemanticsFlagHasExpandedState, kFlutterSemanticsFlagIsExpanded);
  f.is_required =
      Tristate(b, kFlutterSemanticsFlagHasRequiredState, kFlutterSemanticsFlagIsRequired);
  // Focus has no has-state bit in this mapping; being focusable plays that part, so a focusable
  // node without focus reads as false and other nodes as none.
  f.is_focused = Tristate(b, kFlutterSemanticsFlagIsFocusable, kFlutterSemanticsFlagIsFocused);
  f.is_button = Bit(b, kFlutterSemanticsFlagIsButton);
  f.is_text_field = Bit(b, kFlutterSemanticsFlagIsTextField);
  f.is_in_mutually_exclusive_group = Bit(b, kFlutterSemanticsFlagIsInMutuallyExclusiveGroup);
  f.is_header = Bit(b, kFlutterSemanticsFlagIsHeader);
  f.is_obscured = Bit(b, kFlutterSemanticsFlagIsObscured);
  f.scopes_route = Bit(b, kFlutterSemanticsFlagScopesRoute);
  f.names_route = Bit(b, kFlutterSemanticsFlagNamesRoute);
  f.is_hidden = Bit(b, kFlutterSemanticsFlagIsHidden);
  f.is_image = Bit(b, kFlutterSemanticsFlagIsImage);
  f.is_live_region = Bit(b, kFlutterSemanticsFlagIsLiveRegion);
  f.has_implicit_scrolling = Bit(b, kFlutterSemanticsFlagHasImplicitScrolling);
  f.is_multiline = Bit(b, kFlutterSemanticsFlagIsMultiline);
  f.is_read_only = Bit(b, kFlutterSemanticsFlagIsReadOnly);
  f.is_link = Bit(b, kFlutterSemanticsFlagIsLink);
  f.is_slider = Bit(b, kFlutterSemanticsFlagIsSlider);
  f.is_keyboard_key = Bit(b, kFlutterSemanticsFlagIsKeyboardKey);
  return f;
}

}  // namespace

nlohmann::ordered_json DescribeSemanticsUpdate(const SemanticsUpdate& update) {
  // Starting from an explicit array makes an empty update come out as [] and not as null.
  nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
  for (const SemanticsNodeSpec& n : update) {
    nodes.push_back({{"id", n.id},
                     {"flags", n.flags},
                     {"actions", n.actions},
                     {"label", n.label},
                     {"value", n.value},
                     {"hint", n.hint},
                     {"increased_value", n.increased_value},
                     {"decreased_value", n.decreased_value},
                     {"tooltip", n.tooltip},
                     {"identifier", n.identifier},
                     {"heading_level", n.heading_level},
                     {"text_selection_base", n.text_selection_base},
                     {"text_selection_extent", n.text_selection_extent},
                     {"rect", n.rect},
                     {"transform", n.transform},
                     {"children", n.children}});
  }
  return nodes;
}

Expected<SemanticsUpdate> ParseSemanticsUpdate(std::string_view json) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line turns into an ordinary error.
  const Json parsed = Json::parse(json, nullptr, false);
  if (parsed.is_discarded()) return Fail("semantics needs a JSON list of nodes");
  if (!parsed.is_array()) return Fail("semantics needs a JSON list of nodes");
  SemanticsUpdate update;
  for (const Json& j : parsed) {
    auto node = Node(j);
    if (!node) return internal::Wrapped("bad semantics node", node.error());
    update.push_back(std::move(*node));
  }
  return update;
}

// Works on its own copy of the update, because the records keep raw pointers to the strings and
// child lists. Iterating over the parameter instead would leave them dangling once the caller's
// update is gone.
SemanticsRecords::SemanticsRecords(const SemanticsUpdate& update) : update_(update) {
  hit_test_.reserve(update_.size());
  nodes_.reserve(update_.size());
  // This reservation is needed for correctness: each current record stores the address of its
  // element in flags2_, and a reallocation during the loop would invalidate the earlier ones.
  flags2_.reserve(update_.size());
  nodes2_.reserve(update_.size());
  for (const SemanticsNodeSpec& n : update_) {
    // Children 4, 7, 9 in traversal order become 9, 7, 4 here. Both lists have the same length, so
    // child_count serves for the two.
    hit_test_.emplace_back(n.children.rbegin(), n.children.rend());
    FlutterSemanticsNode r{};
    r.struct_size = sizeof(FlutterSemanticsNode);
    r.id = n.id;
    r.flags = static_cast<FlutterSemanticsFlag>(n.flags);
    r.actions = static_cast<FlutterSemanticsAction>(n.actions);
    r.text_selection_base = n.text_selection_base;
    r.text_selection_extent = n.text_selection_extent;
    r.label = n.label.c_str();
    r.hint = n.hint.c_str();
    r.value = n.value.c_str();
    r.increased_value = n.increased_value.c_str();
    r.decreased_value = n.decreased_value.c_str();
    r.tooltip = n.tooltip.c_str();
    r.heading_level = n.heading_level;
    r.text_direction = kFlutterTextDirectionLTR;
    r.rect = {n.rect[0], n.rect[1], n.rect[2], n.rect[3]};
    const auto& t = n.transform;
    // The nine numbers go row by row, so a shift by (10, 20) is written 1, 0, 10, 0, 1, 20, 0, 0,
    // 1.
    r.transform = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]};
    r.child_count = n.children.size();
    r.children_in_traversal_order = n.children.data();
    r.children_in_hit_test_order = hit_test_.back().data();
    r.custom_accessibility_actions_count = 0;
    r.custom_accessibility_actions = nullptr;
    // -1 says that the node has no platform view.
    r.platform_view_id = -1;
    nodes_.push_back(r);

    // The same node in the current record; the bytes up to the tooltip are laid out alike.
    flags2_.push_back(FlagsRecord(n.flags));
    FlutterSemanticsNode2 r2{};
    static_assert(offsetof(FlutterSemanticsNode2, tooltip) == offsetof(FlutterSemanticsNode, tooltip));
    std::memcpy(&r2, &r, offsetof(FlutterSemanticsNode, tooltip) + sizeof(r.tooltip));
    // The copy also brought over the size of the older record, so it has to be replaced. The
    // heading level and identifier lie outside the copied range and are set separately.
    r2.struct_size = sizeof(FlutterSemanticsNode2);
    r2.flags2 = &flags2_.back();
    r2.heading_level = n.heading_level;
    r2.identifier = n.identifier.c_str();
    nodes2_.push_back(r2);
  }
  for (FlutterSemanticsNode2& r2 : nodes2_) node_pointers_.push_back(&r2);
  update2_.struct_size = sizeof(FlutterSemanticsUpdate2);
  update2_.node_count = node_pointers_.size();
  update2_.nodes = node_pointers_.empty() ? nullptr : node_pointers_.data();
  update2_.custom_action_count = 0;
  update2_.custom_actions = nullptr;
  update2_.view_id = 0;
}

// Merges the update, then recomputes the live ids from the root. Given 0 with children 1 and 2,
// and 2 with child 3, all described, an update setting the children of 0 to just 1 leaves 0 and 1
// live. If an id occurs twice in an update, its last entry wins. Without a described root nothing
// is live.
void SemanticsTreeIds::Apply(const SemanticsUpdate& update) {
  for (const SemanticsNodeSpec& n : update) children_[n.id] = n.children;
  live_.clear();
  std::vector<int32_t> pending;
  if (children_.contains(0)) pending.push_back(0);
  while (!pending.empty()) {
    const int32_t id = pending.back();
    pending.pop_back();
    auto it = children_.find(id);
    // A child never described is not in the tree; a cycle or a shared child is visited once.
    if (it == children_.end() || !live_.insert(id).second) continue;
    for (int32_t child : it->second) pending.push_back(child);
  }
  // Forgetting the unreachable nodes means that a later parent naming a dropped id does not bring
  // it back; the node has to be described again.
  std::erase_if(children_, [this](const auto& entry) { return !live_.contains(entry.first); });
}

}  // namespace ferrowind::standin
