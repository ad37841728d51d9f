/*
 * Reads semantics nodes from JSON, builds the engine's records from them and tracks which node ids
 * are in the tree. ParseSemanticsUpdate has Node check and fill one spec per list entry, and a
 * single bad entry refuses the whole update. SemanticsRecords then lays out a C view over its own
 * copy of such an update. SemanticsTreeIds works on the same specs separately, keeping only ids
 * and child lists from one update to the next.
 */
#include "standin/semantics.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace ferrowind::standin {
namespace {

using Json = nlohmann::json;
using internal::Expected;
using internal::Fail;

template <class T>
Expected<T> Integer(const Json& node, const char* key, T fallback) {
  if (!node.contains(key)) return fallback;
  const Json& v = node[key];
  if (!v.is_number_integer()) return Fail(std::string(key) + " must be an integer");
  const int64_t n = v.get<int64_t>();
  // Both types used here, int32_t and uint32_t, fit in int64_t, so the comparison is made without
  // wrapping. For flags, -1 is refused and 4294967295 is accepted.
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

template <size_t N>
Expected<void> Numbers(const Json& node, const char* key, std::array<double, N>& out) {
  // An absent key leaves out untouched, which is how the zero rect and the identity transform of a
  // new spec survive.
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
  // Checked apart from Integer, whose fallback of 0 would otherwise turn a node without an id into
  // the root.
  if (!j.contains("id")) return Fail("a node needs an id");
  SemanticsNodeSpec n;
  auto id = Integer<int32_t>(j, "id", 0);
  if (!id) return std::unexpected(id.error());
  if (*id < 0) return Fail("id must not be negative");
  n.id = *id;
  // Each pair ties a JSON key to the address of its field in n, so one loop body reads and checks
  // them all.
  for (auto [key, field] : {std::pair{"flags", &n.flags}, std::pair{"actions", &n.actions}}) {
    auto v = Integer<uint32_t>(j, key, 0);
    if (!v) return std::unexpected(v.error());
    *field = *v;
  }
  for (auto [key, field] :
       {std::pair{"label", &n.label}, std::pair{"value", &n.value}, std::pair{"hint", &n.hint},
        std::pair{"increased_value", &n.increased_value},
        std::pair{"decreased_value", &n.decreased_value}}) {
    auto v = Text(j, key);
    if (!v) return std::unexpected(v.error());
    *field = std::move(*v);
  }
  for (auto [key, field] : {std::pair{"text_selection_base", &n.text_selection_base},
                            std::pair{"text_selection_extent", &n.text_selection_extent}}) {
    auto v = Integer<int32_t>(j, key, -1);
    if (!v) return std::unexpected(v.error());
    *field = *v;
  }
  if (auto r = Numbers(j, "rect", n.rect); !r) return std::unexpected(r.error());
  if (auto r = Numbers(j, "transform", n.transform); !r) return std::unexpected(r.error());
  if (j.contains("children")) {
    const Json& c = j["children"];
    if (!c.is_array()) return Fail("children must be a list of ids");
    // Only the form and range of the ids are checked. A child may name a node that this update
    // does not describe, for example one from an earlier update.
    for (const Json& child : c) {
      if (!child.is_number_integer() || child.get<int64_t>() < 0 ||
          child.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
        return Fail("children must be a list of ids");
      }
      n.children.push_back(child.get<int32_t>());
    }
  }
  return n;
}

}  // namespace

Expected<SemanticsUpdate> ParseSemanticsUpdate(std::string_view json) {
  const Json parsed = Json::parse(json, nullptr, false);
  if (parsed.is_discarded()) return Fail("semantics needs a JSON list of nodes");
  // An empty list passes and gives an update without nodes.
  if (!parsed.is_array()) return Fail("semantics needs a JSON list of nodes");
  SemanticsUpdate update;
  for (const Json& j : parsed) {
    auto node = Node(j);
    if (!node) return internal::Wrapped("bad semantics node", node.error());
    update.push_back(std::move(*node));
  }
  return update;
}

// The update is copied first because the records below hold raw pointers into its strings and
// child lists. Pointers into the caller's argument would dangle once that was destroyed.
SemanticsRecords::SemanticsRecords(const SemanticsUpdate& update) : update_(update) {
  hit_test_.reserve(update_.size());
  nodes_.reserve(update_.size());
  for (const SemanticsNodeSpec& n : update_) {
    // Children [4, 7, 9] are stored as [9, 7, 4]. The record needs a pointer to this order as
    // well, so the reversed list has to live as long as the object.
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
    r.tooltip = "";
    r.text_direction = kFlutterTextDirectionLTR;
    r.rect = {n.rect[0], n.rect[1], n.rect[2], n.rect[3]};
    const auto& t = n.transform;
    r.transform = {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]};
    r.child_count = n.children.size();
    r.children_in_traversal_order = n.children.data();
    // back() is this node's own list, since one was appended at the top of this same pass.
    r.children_in_hit_test_order = hit_test_.back().data();
    r.custom_accessibility_actions_count = 0;
    r.custom_accessibility_actions = nullptr;
    // In the embedder API, -1 says that the node has no platform view.
    r.platform_view_id = -1;
    nodes_.push_back(r);
  }
}

void SemanticsTreeIds::Apply(const SemanticsUpdate& update) {
  for (const SemanticsNodeSpec& n : update) children_[n.id] = n.children;
  // Reachability is worked out afresh for each update, because one changed child list can detach a
  // whole subtree.
  live_.clear();
  std::vector<int32_t> pending;
  // Until the root has been described, nothing is live, and the nodes given so far are dropped at
  // the end.
  if (children_.contains(0)) pending.push_back(0);
  while (!pending.empty()) {
    const int32_t id = pending.back();
    pending.pop_back();
    auto it = children_.find(id);
    // A child never described is not in the tree; a cycle or a shared child is visited once.
    if (it == children_.end() || !live_.insert(id).second) continue;
    for (int32_t child : it->second) pending.push_back(child);
  }
  // Forgets detached nodes for good. With 0 -> 1 -> 2, an update that empties the children of 0
  // removes 1 and 2; naming 1 as a child again later does not restore it until it is described
  // again.
  std::erase_if(children_, [this](const auto& entry) { return !live_.contains(entry.first); });
}

}  // namespace ferrowind::standin
