// The application's own accessibility actions ("custom actions"): each has an id and a
// label, and either stands alone (a reader lists it beside the node's standard actions,
// under its label) or relabels one standard action (override_action), which keeps its
// name for scripts but is spoken under the application's label.
//
// Thread safety: main thread only, like the semantics tree that uses it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "embedder/embedder_api.h"
#include "embedder/semantics_node.h"
#include "internal/bytes.h"
#include "src/accessibility/semantics_roles.h"

namespace ferrowind::accessibility {

class CustomActions {
 public:
  // One record of the engine's custom-action batch; the batch end applies the batch.
  void Update(embedder::SemanticsCustomAction action);
  const embedder::SemanticsCustomAction* Find(int32_t id) const;
  void Clear();

 private:
  std::map<int32_t, embedder::SemanticsCustomAction> known;
  std::vector<embedder::SemanticsCustomAction> pending;
};

// The node's standard actions (only those its bits offer), relabelled where a custom action
// overrides them, then its own custom actions in the order the node lists them, when the
// node offers the custom action and the id is known.
std::vector<NodeAction> nodeActions(const embedder::SemanticsNode& node,
                                    const CustomActions& custom);

// The argument a dispatched action carries: a custom action's id in the standard codec,
// nothing for the others.
internal::Bytes argumentOf(const NodeAction& action);

}  // namespace ferrowind::accessibility
