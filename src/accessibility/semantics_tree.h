// SemanticsTree: the application's semantics nodes by id, as of the last batch applied,
// and the changes each batch makes, told as the events a screen reader listens for.
//
// The engine sends a batch one node at a time and then a batch-end record; `Update` keeps
// the nodes of an open batch aside and applies them all when the end arrives, so a reader
// never sees half a batch. A node that no longer hangs from the root (id 0) leaves the tree
// with its descendants. Within a batch's events the focus leaves its old node before it
// reaches the new one, so a reader never sees two focused nodes.
//
// Text the host itself typed into the focused field (`EditFocusedText`) is shown at once,
// before the application's own update of the field arrives; an update that only catches up
// with typing already shown is not told again.
//
// Thread safety: not synchronised; one thread (the main thread, where the engine calls the
// semantics callbacks and where the accessibility bus is served) uses it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "embedder/semantics_node.h"
#include "src/accessibility/semantics_extents.h"
#include "src/accessibility/semantics_roles.h"

namespace ferrowind::accessibility {

struct TreeEvent {
  enum class Kind {
    Added,               // `id` joined the tree (parents come before their children)
    RoleChanged,         // `id`'s role is now roleOf(node)
    NameChanged,         // `id`'s name, description or identifier changed
    StatesChanged,       // `changed` states of `id` flipped; `states` holds the new set
    FocusGained,         // `id` became the focused node (after every FocusLost of its batch)
    TextChanged,         // a text field's value went from `oldText` to `newText`
    CaretMoved,          // a text field's selection moved; `index` is the new extent
    ValueChanged,        // a slider's value changed
    ChildRemoved,        // `child` left `id`'s children, from position `index` (old list)
    ChildAdded,          // `child` joined `id`'s children at position `index` (new list)
    Removed,             // `id` left the tree (after its parent's ChildRemoved)
    FocusLost,           // `id`, still in the tree, is no longer the focused node
  };
  Kind kind;
  int32_t id = 0;
  int32_t child = 0;
  int32_t index = 0;
  StateSet changed = 0, states = 0;
  std::string oldText, newText;

  friend bool operator==(const TreeEvent&, const TreeEvent&) = default;
};

class SemanticsTree {
 public:
  static constexpr int32_t RootId = 0;

  // Takes one record of a batch; the batch-end record applies the batch and returns its
  // events (none for the other records).
  std::vector<TreeEvent> Update(embedder::SemanticsNode node);

  // Forgets every node (semantics were turned off): the events remove the root and
  // everything under it. An open batch is dropped.
  std::vector<TreeEvent> Clear();

  // The host typed into the focused text field (not a password field): its text and its
  // selection (UTF-16 offsets) are now these, and the events tell the change. Nothing when
  // no text field has the focus.
  std::vector<TreeEvent> EditFocusedText(const std::string& text, int32_t selectionBase,
                                         int32_t selectionExtent);

  // The node with `id` in the applied tree, or null.
  const embedder::SemanticsNode* Find(int32_t id) const;
  // The focused node (the first in traversal order, should several say so), if any.
  std::optional<int32_t> FocusedId() const;
  // The parent of `id`, or nothing for the root and for nodes not in the tree.
  std::optional<int32_t> ParentOf(int32_t id) const;
  // The transforms from `id` up to the root, its own first.
  TransformChain ChainOf(int32_t id) const;
  // `id`'s rect in the view's physical pixels.
  embedder::SemanticsRect ViewRectOf(int32_t id) const;

 private:
  struct entry {
    embedder::SemanticsNode node;
    std::optional<int32_t> parent;
  };
  struct typedText {
    std::string value;
    int32_t selectionBase, selectionExtent;
    friend bool operator==(const typedText&, const typedText&) = default;
  };
  std::vector<TreeEvent> applyBatch();
  void catchUpWithTyping(embedder::SemanticsNode& update);

  std::map<int32_t, entry> nodes;                   // the applied tree, reachable nodes only
  std::map<int32_t, embedder::SemanticsNode> batch;  // the open batch, by id
  std::vector<int32_t> order;                       // the applied tree's ids in traversal order
  // What the host typed into a field since the application last confirmed it, oldest first.
  std::map<int32_t, std::vector<typedText>> typing;
};

}  // namespace ferrowind::accessibility
