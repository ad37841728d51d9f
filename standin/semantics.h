// The stand-in's side of the semantics tree: the nodes an application describes (what the
// `semantics` scenario step and the demo send), their JSON form in scenario files, and the
// engine records built from them for the host's callbacks.
//
// JSON form: a list of objects, each with `id` and optionally `flags`, `actions` (numbers),
// `label`, `value`, `hint`, `increased_value`, `decreased_value`, `text_selection_base`,
// `text_selection_extent`, `rect` ([left, top, right, bottom]), `transform` (9 numbers,
// default identity), `children` (ids in traversal order; hit-test order is the reverse),
// `heading_level` (0: not a heading), `identifier` and `tooltip`.
//
// Thread safety: plain values and pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "standin/engine_abi.h"
#include "internal/errors/failure.h"

namespace ferrowind::standin {

struct SemanticsNodeSpec {
  int32_t id = 0;
  uint32_t flags = 0, actions = 0;
  std::string label, value, hint, increased_value, decreased_value, tooltip, identifier;
  int32_t heading_level = 0;
  int32_t text_selection_base = -1, text_selection_extent = -1;
  std::array<double, 4> rect{};
  std::array<double, 9> transform{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<int32_t> children;

  friend bool operator==(const SemanticsNodeSpec&, const SemanticsNodeSpec&) = default;
};

using SemanticsUpdate = std::vector<SemanticsNodeSpec>;

internal::Expected<SemanticsUpdate> ParseSemanticsUpdate(std::string_view json);

// The nodes as the `semantics_update` transcript event lists them: every member of the JSON
// form, each present.
nlohmann::ordered_json DescribeSemanticsUpdate(const SemanticsUpdate& update);

// Engine records for one update; the records point into this object, which must outlive
// the callbacks that read them.
class SemanticsRecords {
 public:
  explicit SemanticsRecords(const SemanticsUpdate& update);
  SemanticsRecords(const SemanticsRecords&) = delete;
  SemanticsRecords& operator=(const SemanticsRecords&) = delete;

  // The per-node records of the older callback.
  const std::vector<FlutterSemanticsNode>& nodes() const { return nodes_; }
  // The whole update of update_semantics_callback2 for view 0, with its flags both as the
  // older bits and as the current record. No custom actions.
  const FlutterSemanticsUpdate2& update2() const { return update2_; }

 private:
  SemanticsUpdate update_;
  std::vector<std::vector<int32_t>> hit_test_;  // per node, the reverse of its children
  std::vector<FlutterSemanticsNode> nodes_;
  std::vector<FlutterSemanticsFlags> flags2_;
  std::vector<FlutterSemanticsNode2> nodes2_;
  std::vector<FlutterSemanticsNode2*> node_pointers_;
  FlutterSemanticsUpdate2 update2_{};
};

// The tree as the engine keeps it across updates: an update replaces the nodes it names,
// and a node no longer reachable from the root (id 0) leaves the tree.
class SemanticsTreeIds {
 public:
  void Apply(const SemanticsUpdate& update);
  bool Holds(int32_t id) const { return live_.contains(id); }

 private:
  std::map<int32_t, std::vector<int32_t>> children_;
  std::set<int32_t> live_;
};

}  // namespace ferrowind::standin
