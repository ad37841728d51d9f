// The engine's semantics callbacks, apart from the other entry points: they touch only the
// engine record's semantics fields, so the accessibility tree's fuzz target links them
// without the rest of the engine binding.
#include <cstddef>

#include "embedder/embedder.h"
#include "embedder/embedder_proxy.h"

namespace ferrowind::embedder {
namespace {

// The record behind an engine-pointer box; null when the box or the record is missing.
FlutterEngine* record(void* userData) {
  auto** box = static_cast<FlutterEngine**>(userData);
  return box ? *box : nullptr;
}

}  // namespace

void proxy_update_semantics_node_callback(const FlutterSemanticsNode* node, void* userData) {
  FlutterEngine* e = record(userData);
  if (!e || !e->SemanticsNodeUpdate || !node) return;
  if (node->id == SemanticsBatchEnd) {
    e->SemanticsNodeUpdate(SemanticsNode{.id = SemanticsBatchEnd});
    return;
  }
  e->SemanticsNodeUpdate(SemanticsNode::FromEngine(*node));
}

void proxy_update_semantics_custom_action_callback(const FlutterSemanticsCustomAction* action,
                                                   void* userData) {
  FlutterEngine* e = record(userData);
  if (!e || !e->SemanticsCustomActionUpdate || !action) return;
  if (action->id == SemanticsBatchEnd) {
    e->SemanticsCustomActionUpdate(SemanticsCustomAction{.id = SemanticsBatchEnd});
    return;
  }
  e->SemanticsCustomActionUpdate(SemanticsCustomAction::FromEngine(*action));
}

void proxy_update_semantics_callback2(const FlutterSemanticsUpdate2* update, void* userData) {
  FlutterEngine* e = record(userData);
  if (!e || !update) return;
  auto covers = [update](size_t offset, size_t size) { return update->struct_size >= offset + size; };
  const FlutterViewId view =
      covers(offsetof(FlutterSemanticsUpdate2, view_id), sizeof(update->view_id)) ? update->view_id
                                                                                  : 0;
  if (view != 0) return;
  if (e->SemanticsCustomActionUpdate &&
      covers(offsetof(FlutterSemanticsUpdate2, custom_actions), sizeof(update->custom_actions)) &&
      update->custom_actions != nullptr) {
    for (size_t i = 0; i < update->custom_action_count; ++i) {
      if (const FlutterSemanticsCustomAction2* a = update->custom_actions[i]) {
        e->SemanticsCustomActionUpdate(SemanticsCustomAction::FromEngine2(*a));
      }
    }
  }
  if (e->SemanticsCustomActionUpdate) {
    e->SemanticsCustomActionUpdate(SemanticsCustomAction{.id = SemanticsBatchEnd});
  }
  if (!e->SemanticsNodeUpdate) return;
  if (covers(offsetof(FlutterSemanticsUpdate2, nodes), sizeof(update->nodes)) &&
      update->nodes != nullptr) {
    for (size_t i = 0; i < update->node_count; ++i) {
      const FlutterSemanticsNode2* n = update->nodes[i];
      // The batch-end id is no node of a whole update.
      if (n == nullptr) continue;
      SemanticsNode node = SemanticsNode::FromEngine2(*n);
      if (node.id == SemanticsBatchEnd) continue;
      e->SemanticsNodeUpdate(std::move(node));
    }
  }
  e->SemanticsNodeUpdate(SemanticsNode{.id = SemanticsBatchEnd});
}

}  // namespace ferrowind::embedder
