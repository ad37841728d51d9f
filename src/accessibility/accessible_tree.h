// AccessibleTree: the application's semantics tree as accessible objects (ATK), for the
// desktop's accessibility bus. An application object holds the window's frame; the frame
// holds the semantics root; every semantics node is one object with its role, name,
// description, states, screen extents, children in traversal order and actions, text
// fields also with the text interface and sliders with the value interface. Each applied
// batch emits the change events screen readers listen for.
//
// Actions, focus requests, caret and selection changes that a reader asks for go back to
// the application through `Hooks::dispatch`, only where the node's action bits offer them.
//
// The objects live as long as the tree; a node that leaves the tree has its object marked
// defunct and released, so a reader that still holds it gets empty answers, never a crash.
//
// Thread safety: main thread only (the engine's semantics callbacks and GLib's default main
// context, where ATK and its bus bridge run, both run there).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "embedder/embedder_api.h"
#include "embedder/semantics_node.h"
#include "internal/bytes.h"
#include "src/accessibility/custom_actions.h"
#include "src/accessibility/semantics_extents.h"
#include "src/accessibility/semantics_tree.h"

typedef struct _AtkObject AtkObject;

namespace ferrowind::accessibility {

class AccessibleTree {
 public:
  struct Hooks {
    // Where the window's content area is on the screen; GLFW is asked on the main thread.
    std::function<WindowPlacement()> placement;
    // Sends a semantics action to the engine. `data`: a standard-codec argument or empty.
    std::function<void(int32_t id, FlutterSemanticsAction action, internal::Bytes data)> dispatch;
  };

  AccessibleTree(const std::string& applicationName, Hooks hooks);
  ~AccessibleTree();
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;

  // The application object (the root a bridge exposes) and the window's frame. Borrowed.
  AtkObject* Application() const { return application; }
  AtkObject* Window() const { return window; }

  // One semantics record; the batch end applies the batch and emits its events.
  void Update(embedder::SemanticsNode node);
  // One custom-action record; its batch end makes the batch's actions known.
  void UpdateCustomAction(embedder::SemanticsCustomAction action);
  // Forgets the whole tree (semantics turned off), telling readers.
  void Clear();
  // The frame is named after the window's title; it is active while the window has the
  // keyboard focus (readers follow the active window). Each activation is followed by the
  // focus of the focused node, so that the reader announces the window, then the widget.
  void SetWindowTitle(const std::string& title);
  void SetWindowActive(bool active);
  // Tells the activation (and the focus) again while the window is active, for a reader
  // that was not listening when it happened.
  void RepeatActivation();
  // The host typed into the focused text field: readers hear the text change now, not when
  // the application's next update arrives. `selectionBase`/`selectionExtent` in UTF-16 units.
  void FocusedTextEdited(const std::string& text, int32_t selectionBase, int32_t selectionExtent);
  bool WindowActive() const { return windowActive; }
  // Gives `text` to the screen reader to speak ("announcement" on the window's object).
  void Announce(const std::string& text);

  // For the objects' own calls.
  const SemanticsTree& Tree() const { return tree; }
  // The object of a node in the tree, made on first use; null for other ids. Borrowed.
  AtkObject* ObjectOf(int32_t id);
  // The object of `id`'s parent: the frame for the root.
  AtkObject* ParentObjectOf(int32_t id);
  Extents ExtentsOf(int32_t id, const WindowPlacement& window, bool relativeToWindow);
  // What a reader may ask the node for, custom actions included.
  std::vector<NodeAction> ActionsOf(const embedder::SemanticsNode& node) const;
  WindowPlacement Placement() const;
  void Dispatch(int32_t id, FlutterSemanticsAction action, internal::Bytes data = {});

 private:
  void apply(const TreeEvent& event);
  void activate();
  void announceFocus();
  void tellFocused(AtkObject* o);
  AtkObject* make(int32_t id);
  void release(int32_t id);

  Hooks hooks;
  SemanticsTree tree;
  CustomActions customActions;
  bool windowActive = false;
  AtkObject* application = nullptr;   // owned (one reference)
  AtkObject* window = nullptr;        // owned (one reference)
  std::map<int32_t, AtkObject*> objects;  // one owned reference each
};

}  // namespace ferrowind::accessibility
