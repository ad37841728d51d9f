#include "src/accessibility/semantics_tree.h"

#include <algorithm>

namespace ferrowind::accessibility {

using embedder::SemanticsNode;
using Kind = TreeEvent::Kind;

namespace {
// How many of the host's own edits of a field an update may still be catching up from; an
// application confirms each within a frame or two.
constexpr size_t kTypingKept = 64;
}  // namespace

std::vector<TreeEvent> SemanticsTree::Update(SemanticsNode node) {
  if (node.id != embedder::SemanticsBatchEnd) {
    batch[node.id] = std::move(node);  // a node sent twice in one batch: the last one counts
    return {};
  }
  return applyBatch();
}

void SemanticsTree::catchUpWithTyping(SemanticsNode& update) {
  auto typed = typing.find(update.id);
  if (typed == typing.end()) return;
  std::vector<typedText>& shown = typed->second;
  const typedText says{update.value, update.textSelectionBase, update.textSelectionExtent};
  auto reached = std::find(shown.begin(), shown.end(), says);
  if (reached == shown.end() || reached + 1 == shown.end()) {
    // Caught up with everything typed, or gone its own way: the update counts as it is.
    typing.erase(typed);
    return;
  }
  // Behind what was typed since: the field keeps showing the latest.
  shown.erase(shown.begin(), reached + 1);
  update.value = shown.back().value;
  update.textSelectionBase = shown.back().selectionBase;
  update.textSelectionExtent = shown.back().selectionExtent;
}

std::vector<TreeEvent> SemanticsTree::applyBatch() {
  for (auto& [id, n] : batch) catchUpWithTyping(n);
  // The candidate tree: the applied nodes with the batch's in their places.
  std::map<int32_t, const SemanticsNode*> candidate;
  for (const auto& [id, e] : nodes) candidate[id] = &e.node;
  for (const auto& [id, n] : batch) candidate[id] = &n;

  // Walk from the root in traversal order: parents before children, each node once (a
  // node listed twice, or a cycle, keeps its first place).
  std::map<int32_t, entry> next;
  std::vector<int32_t> walk;
  if (candidate.contains(RootId)) {
    next[RootId] = {*candidate[RootId], std::nullopt};
    walk.push_back(RootId);
    for (size_t i = 0; i < walk.size(); ++i) {
      const int32_t id = walk[i];
      // Children that are not described, or already placed, are not shown under this node.
      std::vector<int32_t> shown;
      for (int32_t child : next[id].node.children) {
        if (!candidate.contains(child) || next.contains(child)) continue;
        next[child] = {*candidate[child], id};
        walk.push_back(child);
        shown.push_back(child);
      }
      next[id].node.children = std::move(shown);
    }
  }
  batch.clear();

  std::vector<TreeEvent> added, changes, focusLost, focusGained, childRemoved, childAdded, removed;
  for (int32_t id : walk) {
    const entry& now = next[id];
    auto old = nodes.find(id);
    if (old == nodes.end()) {
      added.push_back({.kind = Kind::Added, .id = id});
      if (now.node.Has(kFlutterSemanticsFlagIsFocused)) {
        focusGained.push_back({.kind = Kind::FocusGained, .id = id});
      }
      continue;
    }
    const SemanticsNode& was = old->second.node;
    const SemanticsNode& is = now.node;
    if (roleOf(was) != roleOf(is)) changes.push_back({.kind = Kind::RoleChanged, .id = id});
    if (nameOf(was) != nameOf(is) || descriptionOf(was) != descriptionOf(is) ||
        was.identifier != is.identifier) {
      changes.push_back({.kind = Kind::NameChanged, .id = id});
    }
    const StateSet before = statesOf(was), after = statesOf(is);
    if (before != after) {
      changes.push_back(
          {.kind = Kind::StatesChanged, .id = id, .changed = before ^ after, .states = after});
    }
    const bool wasFocused = was.Has(kFlutterSemanticsFlagIsFocused);
    if (!wasFocused && is.Has(kFlutterSemanticsFlagIsFocused)) {
      focusGained.push_back({.kind = Kind::FocusGained, .id = id});
    } else if (wasFocused && !is.Has(kFlutterSemanticsFlagIsFocused)) {
      focusLost.push_back({.kind = Kind::FocusLost, .id = id});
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
        if (stays == next.end() || stays->second.parent != id) {
          childRemoved.push_back(
              {.kind = Kind::ChildRemoved, .id = id, .child = c, .index = static_cast<int32_t>(i)});
        }
      }
      for (size_t i = 0; i < newKids.size(); ++i) {
        const int32_t c = newKids[i];
        auto was_at = nodes.find(c);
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
  order = std::move(walk);
  std::erase_if(typing, [this](const auto& t) { return !nodes.contains(t.first); });

  std::vector<TreeEvent> events;
  for (auto* list :
       {&added, &changes, &focusLost, &focusGained, &childRemoved, &childAdded, &removed}) {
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
  order.clear();
  typing.clear();
  return events;
}

std::vector<TreeEvent> SemanticsTree::EditFocusedText(const std::string& text,
                                                      int32_t selectionBase,
                                                      int32_t selectionExtent) {
  const std::optional<int32_t> focused = FocusedId();
  if (!focused) return {};
  SemanticsNode& field = nodes[*focused].node;
  // A password field's value is not its text.
  if (!offersText(field) || field.Has(kFlutterSemanticsFlagIsObscured)) return {};
  std::vector<TreeEvent> events;
  if (field.value != text) {
    events.push_back(
        {.kind = Kind::TextChanged, .id = field.id, .oldText = field.value, .newText = text});
  }
  if (field.textSelectionBase != selectionBase || field.textSelectionExtent != selectionExtent) {
    events.push_back({.kind = Kind::CaretMoved, .id = field.id, .index = selectionExtent});
  }
  if (events.empty()) return events;
  // The state before the typing counts as one the application may still be catching up from.
  std::vector<typedText>& shown = typing[field.id];
  if (shown.empty()) {
    shown.push_back({field.value, field.textSelectionBase, field.textSelectionExtent});
  }
  // An application that never confirms would have the list grow with every key.
  if (shown.size() >= kTypingKept) shown.erase(shown.begin());
  field.value = text;
  field.textSelectionBase = selectionBase;
  field.textSelectionExtent = selectionExtent;
  shown.push_back({text, selectionBase, selectionExtent});
  return events;
}

std::optional<int32_t> SemanticsTree::FocusedId() const {
  for (int32_t id : order) {
    if (nodes.at(id).node.Has(kFlutterSemanticsFlagIsFocused)) return id;
  }
  return std::nullopt;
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
