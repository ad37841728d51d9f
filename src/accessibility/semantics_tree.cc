/*
 * Holds an open batch aside, then rebuilds the whole tree from the root and compares it with the
 * applied one to produce events. Update fills batch and calls applyBatch at the end record;
 * applyBatch builds next, reads nodes as the old state, and only then replaces nodes. The lookups
 * read the applied tree alone, and the pointers they return last until the next applied batch or
 * Clear.
 */
#include "src/accessibility/semantics_tree.h"

#include <algorithm>

namespace ferrowind::accessibility {

using embedder::SemanticsNode;
using Kind = TreeEvent::Kind;

std::vector<TreeEvent> SemanticsTree::Update(SemanticsNode node) {
  if (node.id != embedder::SemanticsBatchEnd) {
    batch[node.id] = std::move(node);  // a node sent twice in one batch: the last one counts
    return {};
  }
  return applyBatch();
}

std::vector<TreeEvent> SemanticsTree::applyBatch() {
  // The candidate tree: the applied nodes with the batch's in their places.
  std::map<int32_t, const SemanticsNode*> candidate;
  for (const auto& [id, e] : nodes) candidate[id] = &e.node;
  // candidate only points into nodes and batch, so neither may change until the walk has copied
  // what it reaches into next.
  for (const auto& [id, n] : batch) candidate[id] = &n;

  // Walk from the root in traversal order: parents before children, each node once (a
  // node listed twice, or a cycle, keeps its first place).
  std::map<int32_t, entry> next;
  std::vector<int32_t> order;
  // Without a root nothing is reachable: next stays empty and the batch is dropped.
  if (candidate.contains(RootId)) {
    next[RootId] = {*candidate[RootId], std::nullopt};
    order.push_back(RootId);
    // Breadth first, by index because order grows inside the loop. If 0 lists [1, 1, 2] and 2
    // lists [1], then 0 keeps [1, 2] and 2 keeps [].
    for (size_t i = 0; i < order.size(); ++i) {
      const int32_t id = order[i];
      // Children that are not described, or already placed, are not shown under this node.
      std::vector<int32_t> shown;
      for (int32_t child : next[id].node.children) {
        if (!candidate.contains(child) || next.contains(child)) continue;
        next[child] = {*candidate[child], id};
        order.push_back(child);
        shown.push_back(child);
      }
      // Written after the loop, which still reads the old list; ChildAdded positions then index
      // the same list that Find returns.
      next[id].node.children = std::move(shown);
    }
  }
  batch.clear();

  std::vector<TreeEvent> added, changes, childRemoved, childAdded, removed;
  for (int32_t id : order) {
    const entry& now = next[id];
    auto old = nodes.find(id);
    if (old == nodes.end()) {
      added.push_back({.kind = Kind::Added, .id = id});
      if (now.node.Has(kFlutterSemanticsFlagIsFocused)) {
        changes.push_back({.kind = Kind::FocusGained, .id = id});
      }
      continue;
    }
    const SemanticsNode& was = old->second.node;
    const SemanticsNode& is = now.node;
    if (roleOf(was) != roleOf(is)) changes.push_back({.kind = Kind::RoleChanged, .id = id});
    if (nameOf(was) != nameOf(is) || descriptionOf(was) != descriptionOf(is)) {
      changes.push_back({.kind = Kind::NameChanged, .id = id});
    }
    const StateSet before = statesOf(was), after = statesOf(is);
    if (before != after) {
      // XOR leaves the flipped bits: going from Checkable (8) to Checkable and Checked (24) gives
      // changed = 16.
      changes.push_back(
          {.kind = Kind::StatesChanged, .id = id, .changed = before ^ after, .states = after});
    }
    // Only gaining focus has its own event; losing it shows in StatesChanged alone.
    if (!was.Has(kFlutterSemanticsFlagIsFocused) && is.Has(kFlutterSemanticsFlagIsFocused)) {
      changes.push_back({.kind = Kind::FocusGained, .id = id});
    }
    if (offersText(is)) {
      if (was.value != is.value) {
        changes.push_back(
            {.kind = Kind::TextChanged, .id = id, .oldText = was.value, .newText = is.value});
      }
      if (was.textSelectionExtent != is.textSelectionExtent ||
          was.textSelectionBase != is.textSelectionBase) {
        changes.push_back({.kind = Kind::CaretMoved, .id = id, .index = is.textSelectionExtent});
      }
    } else if (offersValue(is) && was.value != is.value) {
      changes.push_back({.kind = Kind::ValueChanged, .id = id});
    }
    // Children: who left (old positions) and who came (new positions).
    const std::vector<int32_t>& oldKids = was.children;
    const std::vector<int32_t>& newKids = is.children;
    if (oldKids != newKids) {
      for (size_t i = 0; i < oldKids.size(); ++i) {
        const int32_t c = oldKids[i];
        auto stays = next.find(c);
        // Positions are those of the full old list: [3, 4, 5] becoming [4] gives 3 at 0 and 5 at
        // 2. A child still in the tree but under another parent counts as gone from here.
        if (stays == next.end() || stays->second.parent != id) {
          childRemoved.push_back(
              {.kind = Kind::ChildRemoved, .id = id, .child = c, .index = static_cast<int32_t>(i)});
        }
      }
      for (size_t i = 0; i < newKids.size(); ++i) {
        const int32_t c = newKids[i];
        auto was_at = nodes.find(c);
        // A node moved between two nodes already in the tree, from 1 to 2, is a ChildRemoved on 1
        // and a ChildAdded on 2, with no Added or Removed.
        if (was_at == nodes.end() || was_at->second.parent != id) {
          childAdded.push_back(
              {.kind = Kind::ChildAdded, .id = id, .child = c, .index = static_cast<int32_t>(i)});
        }
      }
    }
  }
  // Nodes that left the tree, each told once.
  for (const auto& [id, e] : nodes) {
    if (!next.contains(id)) removed.push_back({.kind = Kind::Removed, .id = id});
  }
  // The root itself coming or going is told to the window's frame.
  const bool rootWas = nodes.contains(RootId), rootIs = next.contains(RootId);
  if (!rootWas && rootIs) childAdded.push_back({.kind = Kind::ChildAdded, .id = -1, .child = RootId});
  if (rootWas && !rootIs) {
    childRemoved.push_back({.kind = Kind::ChildRemoved, .id = -1, .child = RootId});
  }
  nodes = std::move(next);

  std::vector<TreeEvent> events;
  // This order lets new nodes be known before a ChildAdded names them, and a moved child leave its
  // old parent before joining the new one.
  for (auto* list : {&added, &changes, &childRemoved, &childAdded, &removed}) {
    for (TreeEvent& e : *list) events.push_back(std::move(e));
  }
  return events;
}

std::vector<TreeEvent> SemanticsTree::Clear() {
  batch.clear();
  std::vector<TreeEvent> events;
  if (nodes.contains(RootId)) {
    events.push_back({.kind = Kind::ChildRemoved, .id = -1, .child = RootId});
  }
  for (const auto& [id, e] : nodes) events.push_back({.kind = Kind::Removed, .id = id});
  nodes.clear();
  return events;
}

const SemanticsNode* SemanticsTree::Find(int32_t id) const {
  auto it = nodes.find(id);
  return it != nodes.end() ? &it->second.node : nullptr;
}

std::optional<int32_t> SemanticsTree::ParentOf(int32_t id) const {
  auto it = nodes.find(id);
  return it != nodes.end() ? it->second.parent : std::nullopt;
}

TransformChain SemanticsTree::ChainOf(int32_t id) const {
  TransformChain chain;
  // Ends at the root, which has no parent; an unknown id gives an empty chain. The order, own
  // transform first, is the one in which mapToView applies them.
  for (auto it = nodes.find(id); it != nodes.end();) {
    chain.push_back(&it->second.node.transform);
    if (!it->second.parent) break;
    it = nodes.find(*it->second.parent);
  }
  return chain;
}

embedder::SemanticsRect SemanticsTree::ViewRectOf(int32_t id) const {
  const SemanticsNode* n = Find(id);
  return n != nullptr ? mapToView(n->rect, ChainOf(id)) : embedder::SemanticsRect{};
}

}  // namespace ferrowind::accessibility
