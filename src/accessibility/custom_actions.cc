/*
 * Collects custom-action records until the batch end, then merges them into the lookup that
 * nodeActions reads while building one node's action list. argumentOf later turns a chosen entry
 * of that list into the bytes sent with it.
 */
#include "src/accessibility/custom_actions.h"

#include "plugin/channel_value.h"
#include "plugin/standard_message_codec.h"

namespace ferrowind::accessibility {

using embedder::SemanticsCustomAction;

void CustomActions::Update(SemanticsCustomAction action) {
  if (action.id != embedder::SemanticsBatchEnd) {
    pending.push_back(std::move(action));
    return;
  }
  // Merges rather than replaces: ids absent from this batch keep their records, and a later record
  // with the same id wins.
  for (SemanticsCustomAction& a : pending) known[a.id] = std::move(a);
  pending.clear();
}

const SemanticsCustomAction* CustomActions::Find(int32_t id) const {
  auto it = known.find(id);
  return it != known.end() ? &it->second : nullptr;
}

void CustomActions::Clear() {
  known.clear();
  pending.clear();
}

std::vector<NodeAction> nodeActions(const embedder::SemanticsNode& node,
                                    const CustomActions& custom) {
  std::vector<NodeAction> out = actionsOf(node);
  const bool offersCustom = node.Offers(kFlutterSemanticsActionCustomAction);
  for (int32_t id : node.customActions) {
    const SemanticsCustomAction* c = custom.Find(id);
    if (c == nullptr || c->label.empty()) continue;
    // An override relabels only an action already in the list, whether or not the node offers the
    // custom action; if the standard action is absent, nothing is added.
    if (c->overrideAction != 0) {
      for (NodeAction& a : out) {
        if (a.action == static_cast<FlutterSemanticsAction>(c->overrideAction)) {
          a.localizedName = c->label;
        }
      }
    } else if (offersCustom) {
      out.push_back({.name = c->label,
                     .localizedName = c->label,
                     .action = kFlutterSemanticsActionCustomAction,
                     .customId = id});
    }
  }
  return out;
}

internal::Bytes argumentOf(const NodeAction& action) {
  // Standard actions keep customId at -1, so they carry no argument.
  if (action.customId < 0) return {};
  auto encoded = plugin::StandardMessageCodec::GetInstance().EncodeMessage(
      plugin::ChannelValue(action.customId));
  return encoded ? std::move(*encoded) : internal::Bytes{};
}

}  // namespace ferrowind::accessibility
