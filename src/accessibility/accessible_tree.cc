/*
 * Keeps ATK objects in step with the semantics tree and tells screen readers what changed. A
 * change goes into the tree first, which returns a list of events, and apply then turns them into
 * ATK signals in that order. Objects are created when first asked for, by a reader or by an event
 * that needs one, and are kept in a map that owns one reference to each; ObjectOf only lends them.
 * Requests from the objects go out through the dispatch hook.
 */
#include "src/accessibility/accessible_tree.h"

#include <atk/atk.h>

#include <algorithm>

#include "src/accessibility/accessible_objects.h"
#include "internal/utf8/utf8.h"
#include "src/accessibility/text_offsets.h"

namespace ferrowind::accessibility {

using Kind = TreeEvent::Kind;

AccessibleTree::AccessibleTree(const std::string& applicationName, Hooks hooks)
    : hooks(std::move(hooks)) {
  // The application comes first because it is the window's parent.
  application = newApplicationObject(this, applicationName);
  window = newWindowObject(this);
  atk_object_set_parent(window, application);
}

AccessibleTree::~AccessibleTree() {
  for (auto& [id, object] : objects) {
    // Detached before the reference is dropped, since a reader may hold its own and call the
    // object after this tree is gone. release() would not do here: it erases from the map being
    // walked.
    detachObject(object);
    g_object_unref(object);
  }
  detachObject(window);
  detachObject(application);
  g_object_unref(window);
  g_object_unref(application);
}

void AccessibleTree::Update(embedder::SemanticsNode node) {
  // The tree already holds the new state while the events are told, so a listener that asks back
  // sees the result of the change.
  for (const TreeEvent& e : tree.Update(std::move(node))) apply(e);
}

// No event is needed: ActionsOf reads the custom actions each time it is called.
void AccessibleTree::UpdateCustomAction(embedder::SemanticsCustomAction action) {
  customActions.Update(std::move(action));
}

void AccessibleTree::Clear() {
  customActions.Clear();
  for (const TreeEvent& e : tree.Clear()) apply(e);
}

void AccessibleTree::SetWindowTitle(const std::string& title) {
  atk_object_set_name(window, title.c_str());
}

void AccessibleTree::SetWindowActive(bool active) {
  // Repeated reports are dropped here, so telling a reader again takes RepeatActivation.
  if (active == windowActive) return;
  // Set before the signals, so a listener reading the frame's states gets the new value.
  windowActive = active;
  if (active) {
    activate();
    return;
  }
  atk_object_notify_state_change(window, ATK_STATE_ACTIVE, FALSE);
  g_signal_emit_by_name(window, "deactivate");
}

void AccessibleTree::RepeatActivation() {
  if (windowActive) activate();
}

// The window is announced before the focused node, so a reader knows the window by the time it
// hears of something inside it.
void AccessibleTree::activate() {
  atk_object_notify_state_change(window, ATK_STATE_ACTIVE, TRUE);
  g_signal_emit_by_name(window, "activate");
  announceFocus();
}

void AccessibleTree::announceFocus() {
  if (const auto focused = tree.FocusedId()) tellFocused(ObjectOf(*focused));
}

void AccessibleTree::tellFocused(AtkObject* o) {
  if (o == nullptr) return;
  atk_object_notify_state_change(o, ATK_STATE_FOCUSED, TRUE);
  // The focus tracker, which the bridge passes on as the "focus:" event, tells an object
  // only when it differs from the last one told: forgetting that one tells it again.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  atk_focus_tracker_notify(nullptr);
  atk_focus_tracker_notify(o);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// Edits take the same path as updates from the framework, so both are told by the same signals.
void AccessibleTree::FocusedTextEdited(const std::string& text, int32_t selectionBase,
                                       int32_t selectionExtent) {
  for (const TreeEvent& e : tree.EditFocusedText(text, selectionBase, selectionExtent)) apply(e);
}

std::vector<NodeAction> AccessibleTree::ActionsOf(const embedder::SemanticsNode& node) const {
  return nodeActions(node, customActions);
}

void AccessibleTree::Announce(const std::string& text) {
  g_signal_emit_by_name(window, "announcement", text.c_str());
}

// The object is lent: a caller that keeps it must add a reference. An id that isn't in the tree
// gives null.
AtkObject* AccessibleTree::ObjectOf(int32_t id) {
  auto it = objects.find(id);
  if (it != objects.end()) return it->second;
  return tree.Find(id) != nullptr ? make(id) : nullptr;
}

// A node without a parent is the root, which sits in the frame.
AtkObject* AccessibleTree::ParentObjectOf(int32_t id) {
  const auto parent = tree.ParentOf(id);
  return parent ? ObjectOf(*parent) : window;
}

WindowPlacement AccessibleTree::Placement() const {
  return hooks.placement ? hooks.placement() : WindowPlacement{};
}

// The window parameter is the placement and hides the member of that name. Passing it in lets a
// caller work out several rectangles from one query.
Extents AccessibleTree::ExtentsOf(int32_t id, const WindowPlacement& window,
                                  bool relativeToWindow) {
  return toScreen(tree.ViewRectOf(id), window, relativeToWindow);
}

void AccessibleTree::Dispatch(int32_t id, FlutterSemanticsAction action, internal::Bytes data) {
  if (hooks.dispatch) hooks.dispatch(id, action, std::move(data));
}

// The id must be in the tree; ObjectOf checks that first.
AtkObject* AccessibleTree::make(int32_t id) {
  const embedder::SemanticsNode& node = *tree.Find(id);
  AtkObject* o = newNodeObject(this, id, kindOf(node));
  // Stored before the setters run, so that a lookup of this id during them finds this object and
  // doesn't make a second one.
  objects[id] = o;
  atk_object_set_role(o, atkRoleOf(node));
  atk_object_set_name(o, nameOf(node).c_str());
  atk_object_set_description(o, descriptionOf(node).c_str());
  atk_object_set_accessible_id(o, node.identifier.c_str());
  // May create the parent too, and through it the ancestors up to the root: asking first for a
  // deep node builds its whole chain.
  atk_object_set_parent(o, ParentObjectOf(id));
  return o;
}

void AccessibleTree::release(int32_t id) {
  auto it = objects.find(id);
  if (it == objects.end()) return;
  AtkObject* o = it->second;
  // Taken out of the map before detachObject sends its signal, so a listener can't be handed the
  // dying object. The map's reference is dropped last.
  objects.erase(it);
  detachObject(o);
  g_object_unref(o);
}

void AccessibleTree::apply(const TreeEvent& e) {
  // Objects are made when first asked for; an event about a node nobody has seen yet
  // needs no object made just to tell it.
  auto known = [this](int32_t id) -> AtkObject* {
    auto it = objects.find(id);
    return it != objects.end() ? it->second : nullptr;
  };
  // Null when the node is already gone from the tree, as with a removal; the cases that read it
  // check.
  const embedder::SemanticsNode* node = tree.Find(e.id);
  switch (e.kind) {
    case Kind::Added:
      return;
    case Kind::RoleChanged: {
      AtkObject* o = known(e.id);
      if (o == nullptr || node == nullptr) return;
      if (kindOfObject(o) == kindOf(*node)) {
        atk_object_set_role(o, atkRoleOf(*node));
        return;
      }
      // Another kind of object: the old one leaves its parent and a new one takes its place.
      AtkObject* parent = ParentObjectOf(e.id);
      // Read before the release, because a detached object answers -1. The new object is then
      // added at the same index.
      const gint index = atk_object_get_index_in_parent(o);
      g_signal_emit_by_name(parent, "children-changed::remove", index, o);
      release(e.id);
      // The map no longer has the id, so ObjectOf makes a fresh object of the new kind.
      g_signal_emit_by_name(parent, "children-changed::add", index, ObjectOf(e.id));
      return;
    }
    case Kind::NameChanged:
      if (AtkObject* o = known(e.id); o != nullptr && node != nullptr) {
        atk_object_set_name(o, nameOf(*node).c_str());
        atk_object_set_description(o, descriptionOf(*node).c_str());
        atk_object_set_accessible_id(o, node->identifier.c_str());
      }
      return;
    case Kind::StatesChanged:
      if (AtkObject* o = known(e.id)) {
        // The focus is told by FocusLost and FocusGained, in their order.
        const StateSet told = e.changed & ~Focused;
        // The changed bits choose what is told and the new states give its value: when Enabled
        // goes off, ENABLED and SENSITIVE are both told as false.
        for (const auto& [ours, atk] : kAtkStates) {
          if ((told & ours) != 0) atk_object_notify_state_change(o, atk, (e.states & ours) != 0);
        }
      }
      return;
    case Kind::FocusLost:
      if (AtkObject* o = known(e.id)) atk_object_notify_state_change(o, ATK_STATE_FOCUSED, FALSE);
      return;
    case Kind::FocusGained:
      // A reader follows focus even to objects it has not asked for yet.
      tellFocused(ObjectOf(e.id));
      return;
    case Kind::TextChanged:
      if (AtkObject* o = known(e.id)) {
        // Only the part that changed: the common start and end stay.
        const std::u32string was = internal::DecodeUtf8(e.oldText);
        const std::u32string is = internal::DecodeUtf8(e.newText);
        size_t head = 0;
        while (head < was.size() && head < is.size() && was[head] == is[head]) ++head;
        size_t tail = 0;
        // The tail may not reach into the head. From "aa" to "aaa" the head is 2 and the tail has
        // to stay 0, giving one insertion at 2; without the limit the tail would count the same
        // letters again and the lengths would come out wrong.
        while (tail < was.size() - head && tail < is.size() - head &&
               was[was.size() - 1 - tail] == is[is.size() - 1 - tail]) {
          ++tail;
        }
        // From "cat" to "cart" the head is 2 and the tail 1, so nothing is removed and one
        // character is inserted at 2. When both happen, the removal is told first and both use the
        // same start.
        const gint start = static_cast<gint>(head);
        const gint removed = static_cast<gint>(was.size() - head - tail);
        const gint inserted = static_cast<gint>(is.size() - head - tail);
        if (removed > 0) {
          const std::string gone = characterSlice(e.oldText, start, start + removed);
          g_signal_emit_by_name(o, "text-remove", start, removed, gone.c_str());
        }
        if (inserted > 0) {
          const std::string added = characterSlice(e.newText, start, start + inserted);
          g_signal_emit_by_name(o, "text-insert", start, inserted, added.c_str());
        }
      }
      return;
    case Kind::CaretMoved:
      if (AtkObject* o = known(e.id); o != nullptr && node != nullptr) {
        // The event counts UTF-16 units and the signal characters. A negative index, meaning no
        // caret, is told as 0.
        g_signal_emit_by_name(o, "text-caret-moved",
                              charactersFromUtf16(node->value, std::max(e.index, 0)));
        g_signal_emit_by_name(o, "text-selection-changed");
      }
      return;
    case Kind::ValueChanged:
      if (AtkObject* o = known(e.id)) g_object_notify(G_OBJECT(o), "accessible-value");
      return;
    case Kind::ChildRemoved: {
      AtkObject* parent = e.id < 0 ? window : known(e.id);
      // The child's object has to be in the map still, so this event must come before the child's
      // Removed. A child nobody has seen is not reported.
      AtkObject* child = known(e.child);
      if (parent != nullptr && child != nullptr) {
        g_signal_emit_by_name(parent, "children-changed::remove", e.index, child);
      }
      return;
    }
    case Kind::ChildAdded: {
      AtkObject* parent = e.id < 0 ? window : known(e.id);
      if (parent == nullptr) return;  // nobody has looked inside it yet
      // Here the object is made if needed, because the signal carries it.
      AtkObject* child = ObjectOf(e.child);
      if (child == nullptr) return;
      // Matters for a child that already had an object under another parent; a new one got its
      // parent in make.
      atk_object_set_parent(child, parent);
      g_signal_emit_by_name(parent, "children-changed::add", e.index, child);
      return;
    }
    case Kind::Removed:
      release(e.id);
      return;
  }
}

}  // namespace ferrowind::accessibility
