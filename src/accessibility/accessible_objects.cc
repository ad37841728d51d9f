/*
 * Answers a screen reader's ATK calls by looking each node up, at the moment of the call, in the
 * tree that owns the object. An instance keeps just an owner pointer, an id and a kind, so there
 * is no cached text or state to go stale, and a lost owner or a vanished id yields empty answers
 * or the defunct state. Requests in the other direction (focus, actions, selection, slider steps)
 * leave as semantics actions through the owner's Dispatch and change nothing here. The functions
 * at the end create the objects, which must get their owner right after g_object_new, and detach
 * them before the owner dies.
 */
#include "src/accessibility/accessible_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "internal/utf8/utf8.h"
#include "plugin/channel_value.h"
#include "plugin/standard_message_codec.h"
#include "src/accessibility/accessible_tree.h"
#include "src/accessibility/semantics_roles.h"
#include "src/accessibility/text_offsets.h"

namespace ferrowind::accessibility {

using embedder::SemanticsNode;

namespace {

// ---------------------------------------------------------------------------------------
// Instance records. `owner` is null once the object is cut off its tree.

struct FerrowindNode {
  // Must stay the first member: GObject treats a pointer to an instance as a pointer to its parent
  // type, and self() and ATK_OBJECT rely on both having the same address.
  AtkObject parent;
  // Borrowed, not counted. A client's reference can keep this object alive longer than the tree,
  // which is why detachObject clears the pointer.
  AccessibleTree* owner;
  // The key for the owner's tree, -1 until newNodeObject sets it. Keeping an id instead of a node
  // pointer means a removed node is simply not found.
  int32_t id;
  // Fixed at creation, together with the GType it selects. AccessibleTree::apply compares it with
  // the node's present kind to decide whether the object must be replaced.
  NodeKind kind;
};
struct FerrowindNodeClass {
  AtkObjectClass parent_class;
};
// Adds no data. It is a type of its own because ATK interfaces belong to a GType, not to an
// instance, so only these objects answer as AtkText; FerrowindValueNode does the same for
// AtkValue.
struct FerrowindTextNode {
  FerrowindNode parent;
};
struct FerrowindTextNodeClass {
  FerrowindNodeClass parent_class;
};
struct FerrowindValueNode {
  FerrowindNode parent;
};
struct FerrowindValueNodeClass {
  FerrowindNodeClass parent_class;
};
struct FerrowindContainer {  // the application and the window's frame
  AtkObject parent;
  AccessibleTree* owner;
};
struct FerrowindContainerClass {
  AtkObjectClass parent_class;
};
struct FerrowindApplication {
  FerrowindContainer parent;
};
struct FerrowindApplicationClass {
  FerrowindContainerClass parent_class;
};
struct FerrowindWindow {
  FerrowindContainer parent;
};
struct FerrowindWindowClass {
  FerrowindContainerClass parent_class;
};

// Unchecked cast, for node objects only. It takes a gpointer so that AtkObject, AtkComponent,
// AtkAction, AtkText and AtkValue pointers all pass without a cast of their own.
FerrowindNode* self(gpointer object) { return static_cast<FerrowindNode*>(object); }

// A non-null result also proves that the owner is set, so handlers that tested it use
// self(o)->owner without another check. The pointer belongs to the tree and must not be kept past
// the call.
const SemanticsNode* nodeOf(gpointer object) {
  FerrowindNode* n = self(object);
  return n->owner != nullptr ? n->owner->Tree().Find(n->id) : nullptr;
}

// ATK's ref_child gives its caller a reference, while ObjectOf and Window lend theirs, so one is
// added here. Null passes through.
AtkObject* ref(AtkObject* o) { return o != nullptr ? ATK_OBJECT(g_object_ref(o)) : nullptr; }

// ---------------------------------------------------------------------------------------
// Nodes: AtkObject, component and action.

void nodeComponentInit(AtkComponentIface* iface);
// Declared early because the type macros below refer to these functions.
void nodeActionInit(AtkActionIface* iface);
void nodeTextInit(AtkTextIface* iface);
void nodeValueInit(AtkValueIface* iface);

// The text and value types name this one as their parent, so they inherit its component and action
// interfaces and its AtkObject handlers.
G_DEFINE_TYPE_WITH_CODE(FerrowindNode, ferrowind_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, nodeComponentInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, nodeActionInit))
G_DEFINE_TYPE_WITH_CODE(FerrowindTextNode, ferrowind_text_node, ferrowind_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, nodeTextInit))
G_DEFINE_TYPE_WITH_CODE(FerrowindValueNode, ferrowind_value_node, ferrowind_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, nodeValueInit))

gint nodeNChildren(AtkObject* o) {
  const SemanticsNode* n = nodeOf(o);
  return n != nullptr ? static_cast<gint>(n->children.size()) : 0;
}

// An index out of range gives null. The child's object may be created by this very call, since
// ObjectOf makes objects on demand.
AtkObject* nodeRefChild(AtkObject* o, gint i) {
  const SemanticsNode* n = nodeOf(o);
  if (n == nullptr || i < 0 || static_cast<size_t>(i) >= n->children.size()) return nullptr;
  return ref(self(o)->owner->ObjectOf(n->children[static_cast<size_t>(i)]));
}

// Gives the position among the parent's children: with children 4, 9, 7 the node 9 answers 1. A
// defunct node, or one its parent doesn't list, answers -1.
gint nodeIndexInParent(AtkObject* o) {
  FerrowindNode* s = self(o);
  if (nodeOf(o) == nullptr) return -1;
  const auto parent = s->owner->Tree().ParentOf(s->id);
  if (!parent) return 0;  // the root, the frame's only child
  const auto& siblings = s->owner->Tree().Find(*parent)->children;
  auto it = std::find(siblings.begin(), siblings.end(), s->id);
  return it != siblings.end() ? static_cast<gint>(it - siblings.begin()) : -1;
}

// The caller owns the new set. A defunct object reports DEFUNCT alone, with none of the states it
// had before.
AtkStateSet* nodeRefStateSet(AtkObject* o) {
  AtkStateSet* set = atk_state_set_new();
  const SemanticsNode* n = nodeOf(o);
  if (n == nullptr) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  addAtkStates(set, statesOf(*n));
  return set;
}

// The heading's rank as readers look for it: the "level" attribute, as toolkits give it.
AtkAttributeSet* nodeGetAttributes(AtkObject* o) {
  const SemanticsNode* n = nodeOf(o);
  if (n == nullptr) return nullptr;
  const int32_t level = headingLevelOf(*n);
  if (level <= 0) return nullptr;
  // The caller frees the list, the attribute and both strings with GLib's allocator, so each has
  // to be allocated by it; a string literal as the name would break that.
  auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribute->name = g_strdup("level");
  attribute->value = g_strdup_printf("%d", level);
  return g_slist_prepend(nullptr, attribute);
}

// Runs inside g_object_new, before newNodeObject fills in the fields. With a null owner, a call
// arriving in between gets the defunct answers.
void ferrowind_node_init(FerrowindNode* n) {
  n->owner = nullptr;
  n->id = -1;
  n->kind = NodeKind::Plain;
}

// Name, description, role and parent are not overridden: AtkObject's own getters return what
// AccessibleTree stored with the atk_object_set_ calls.
void ferrowind_node_class_init(FerrowindNodeClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = nodeNChildren;
  atk->ref_child = nodeRefChild;
  atk->get_index_in_parent = nodeIndexInParent;
  atk->ref_state_set = nodeRefStateSet;
  atk->get_attributes = nodeGetAttributes;
}

// Empty, but the type macros require these functions to exist.
void ferrowind_text_node_init(FerrowindTextNode*) {}
void ferrowind_text_node_class_init(FerrowindTextNodeClass*) {}
void ferrowind_value_node_init(FerrowindValueNode*) {}
void ferrowind_value_node_class_init(FerrowindValueNodeClass*) {}

// Any of the four result pointers may be null. A defunct node reports a default Extents.
void nodeGetExtents(AtkComponent* c, gint* x, gint* y, gint* width, gint* height,
                    AtkCoordType coords) {
  FerrowindNode* s = self(c);
  Extents e;
  if (nodeOf(c) != nullptr) {
    // Asked once: each answer is a round trip to the window system, and readers ask this
    // of every node they walk.
    const WindowPlacement w = s->owner->Placement();
    // Window and parent coordinates both start out relative to the window; the parent case is
    // finished below.
    e = s->owner->ExtentsOf(s->id, w, coords != ATK_XY_SCREEN);
    // The root's parent is the frame, whose origin is the window's: nothing to take off.
    if (coords == ATK_XY_PARENT) {
      if (const auto parent = s->owner->Tree().ParentOf(s->id)) {
        const Extents origin = s->owner->ExtentsOf(*parent, w, true);
        // Both rectangles are relative to the window, so the difference is the place within the
        // parent: a node at (120, 80) in a parent at (100, 50) gives (20, 30).
        e.x -= origin.x;
        e.y -= origin.y;
      }
    }
  }
  if (x != nullptr) *x = e.x;
  if (y != nullptr) *y = e.y;
  if (width != nullptr) *width = e.width;
  if (height != nullptr) *height = e.height;
}

// TRUE means the request was dispatched, not that the focus has moved; a move is told later by the
// tree's FocusGained event.
gboolean nodeGrabFocus(AtkComponent* c) {
  const SemanticsNode* n = nodeOf(c);
  if (n == nullptr) return FALSE;
  self(c)->owner->Dispatch(n->id, focusActionOf(*n));
  return TRUE;
}

void nodeComponentInit(AtkComponentIface* iface) {
  iface->get_extents = nodeGetExtents;
  iface->grab_focus = nodeGrabFocus;
}

// Finds the action at an index, or nothing when the index is out of range or the node is gone. The
// list is built anew on each call, so an index holds only as long as the node's actions stay the
// same. The result is a copy because the list ends with this function.
std::optional<NodeAction> nodeAction(AtkAction* a, gint i) {
  const SemanticsNode* n = nodeOf(a);
  if (n == nullptr || i < 0) return std::nullopt;
  const auto actions = self(a)->owner->ActionsOf(*n);
  if (static_cast<size_t>(i) >= actions.size()) return std::nullopt;
  return actions[static_cast<size_t>(i)];
}

gint nodeNActions(AtkAction* a) {
  const SemanticsNode* n = nodeOf(a);
  return n != nullptr ? static_cast<gint>(self(a)->owner->ActionsOf(*n).size()) : 0;
}

// The names are literals or the tree's custom-action labels, whole strings, so the text
// stays valid and terminated until the next custom-action batch.
const gchar* nodeActionName(AtkAction* a, gint i) {
  auto action = nodeAction(a, i);
  return action ? action->name.data() : nullptr;
}

const gchar* nodeActionLocalizedName(AtkAction* a, gint i) {
  auto action = nodeAction(a, i);
  return action ? action->localizedName.data() : nullptr;
}

// Looks the action up again by index, so one that has gone since the reader listed it gives FALSE.
// Dispatch returns nothing, so TRUE says only that the action was sent.
gboolean nodeDoAction(AtkAction* a, gint i) {
  auto action = nodeAction(a, i);
  if (!action) return FALSE;
  self(a)->owner->Dispatch(self(a)->id, action->action, argumentOf(*action));
  return TRUE;
}

void nodeActionInit(AtkActionIface* iface) {
  iface->get_n_actions = nodeNActions;
  iface->get_name = nodeActionName;
  iface->get_localized_name = nodeActionLocalizedName;
  iface->do_action = nodeDoAction;
}

// ---------------------------------------------------------------------------------------
// Text fields: the value is the text, the selection comes from the node; offsets on the
// bus are characters, the framework's are UTF-16 units.

const std::string& textOf(const SemanticsNode* n) {
  // Static because the function returns a reference, which has to stay valid after the return when
  // there is no node.
  static const std::string empty;
  return n != nullptr ? n->value : empty;
}

// Offsets outside the text read as its end (so -1 as the end offset means the end), and a
// range may come in either order.
gchar* textGetText(AtkText* t, gint start, gint end) {
  const std::string& text = textOf(nodeOf(t));
  const int32_t count = characterCount(text);
  start = offsetInText(start, count);
  end = offsetInText(end, count);
  // The caller frees the copy with g_free. For "hello", a start of 0 and an end of -1 become 0 and
  // 5, the whole text.
  return g_strdup(characterSlice(text, std::min(start, end), std::max(start, end)).c_str());
}

// Counts characters, not bytes or UTF-16 units: an "a" followed by one emoji above U+FFFF is 2
// here and 3 in the framework's offsets.
gint textCharacterCount(AtkText* t) { return characterCount(textOf(nodeOf(t))); }

// The caret is the selection's extent, the end that moves. A negative extent means there is no
// selection, and the caret then reads as 0.
gint textCaretOffset(AtkText* t) {
  const SemanticsNode* n = nodeOf(t);
  if (n == nullptr || n->textSelectionExtent < 0) return 0;
  return charactersFromUtf16(n->value, n->textSelectionExtent);
}

// 0 at the end of the text and past it.
gunichar textCharacterAt(AtkText* t, gint offset) {
  const std::string& text = textOf(nodeOf(t));
  const int32_t count = characterCount(text);
  offset = offsetInText(offset, count);
  if (offset == count) return 0;
  const std::string c = characterSlice(text, offset, offset + 1);
  // GLib returns -1 or -2 for a broken or cut-off sequence; both become U+FFFD, the replacement
  // character, so that a reader gets a valid code point.
  const gunichar u = g_utf8_get_char_validated(c.c_str(), static_cast<gssize>(c.size()));
  return c.empty() ? 0 : (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2) ? 0xFFFD : u);
}

// A field has at most one selection. A bare caret, where base and extent are equal, does not count
// as one.
gint textNSelections(AtkText* t) {
  const SemanticsNode* n = nodeOf(t);
  return n != nullptr && n->textSelectionBase >= 0 &&
                 n->textSelectionBase != n->textSelectionExtent
             ? 1
             : 0;
}

gchar* textGetSelection(AtkText* t, gint number, gint* start, gint* end) {
  const SemanticsNode* n = nodeOf(t);
  *start = *end = 0;
  // This test also covers a missing node, for which textNSelections is 0, so n is not null below.
  if (number != 0 || textNSelections(t) == 0) return nullptr;
  // The base lies after the extent when the user selected backwards: base 7 and extent 3 are
  // reported as 3 to 7, since ATK expects start before end.
  const gint a = charactersFromUtf16(n->value, n->textSelectionBase);
  const gint b = charactersFromUtf16(n->value, n->textSelectionExtent);
  *start = std::min(a, b);
  *end = std::max(a, b);
  return g_strdup(characterSlice(n->value, *start, *end).c_str());
}

// setSelection with {"base": .., "extent": ..} in UTF-16 units, where the node offers it.
gboolean sendSelection(AtkText* t, gint base, gint extent) {
  const SemanticsNode* n = nodeOf(t);
  if (n == nullptr || !n->Offers(kFlutterSemanticsActionSetSelection)) return FALSE;
  // Clamping happens in characters, before the conversion to UTF-16, so -1 becomes the end of the
  // text. Base and extent are not sorted, which keeps the direction of the selection.
  const int32_t count = characterCount(n->value);
  base = offsetInText(base, count);
  extent = offsetInText(extent, count);
  using plugin::ChannelValue;
  // With a value of one emoji above U+FFFF and then "b", the character offset 1 is sent as 2,
  // because the emoji takes two UTF-16 units.
  plugin::ChannelMap args{
      {ChannelValue("base"), ChannelValue(utf16FromCharacters(n->value, base))},
      {ChannelValue("extent"), ChannelValue(utf16FromCharacters(n->value, extent))}};
  auto data = plugin::StandardMessageCodec::GetInstance().EncodeMessage(ChannelValue(args));
  if (!data) return FALSE;
  self(t)->owner->Dispatch(n->id, kFlutterSemanticsActionSetSelection, std::move(*data));
  return TRUE;
}

gboolean textSetSelection(AtkText* t, gint number, gint start, gint end) {
  return number == 0 ? sendSelection(t, start, end) : FALSE;
}
// With one selection per field, adding one is the same request as setting it.
gboolean textAddSelection(AtkText* t, gint start, gint end) { return sendSelection(t, start, end); }
// Removing the selection means collapsing it to the caret, so the caret stays where it was.
gboolean textRemoveSelection(AtkText* t, gint number) {
  if (number != 0) return FALSE;
  const gint caret = textCaretOffset(t);
  return sendSelection(t, caret, caret);
}
// A caret is sent as an empty selection, with base and extent equal.
gboolean textSetCaretOffset(AtkText* t, gint offset) { return sendSelection(t, offset, offset); }

// Characters one at a time, everything else a line at a time: these fields hold few lines.
gchar* textStringAtOffset(AtkText* t, gint offset, AtkTextGranularity granularity, gint* start,
                          gint* end) {
  const std::string& text = textOf(nodeOf(t));
  const gint count = characterCount(text);
  offset = offsetInText(offset, count);
  // At the end of the text start and end are both the count, and the string is empty.
  if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
    *start = offset;
    *end = std::min(offset + 1, count);
  } else {
    // Decoded to one element per character, so that the offsets can index it directly; in the
    // UTF-8 text they would land on bytes.
    const std::u32string chars = internal::DecodeUtf8(text);
    gint from = offset, to = offset;
    while (from > 0 && chars[static_cast<size_t>(from - 1)] != U'\n') --from;
    while (to < count && chars[static_cast<size_t>(to)] != U'\n') ++to;
    // In "ab\ncd" the offset 1 gives 0 to 3, "ab\n", and so does 2, the break itself; 4 and the
    // end offset 5 both give 3 to 5, "cd".
    if (to < count) ++to;  // the line's own break belongs to it
    *start = from;
    *end = to;
  }
  return g_strdup(characterSlice(text, *start, *end).c_str());
}

void nodeTextInit(AtkTextIface* iface) {
  iface->get_text = textGetText;
  iface->get_character_count = textCharacterCount;
  iface->get_caret_offset = textCaretOffset;
  iface->get_character_at_offset = textCharacterAt;
  iface->get_n_selections = textNSelections;
  iface->get_selection = textGetSelection;
  iface->set_selection = textSetSelection;
  iface->add_selection = textAddSelection;
  iface->remove_selection = textRemoveSelection;
  iface->set_caret_offset = textSetCaretOffset;
  iface->get_string_at_offset = textStringAtOffset;
}

// ---------------------------------------------------------------------------------------
// Sliders: the framework gives the value as text ("40%"); its number is the value, on a
// range of 0 to 100.

constexpr double kValueMin = 0, kValueMax = 100;

// strtod reads the leading number and stops at the first character that doesn't fit, so "40%"
// gives 40. Text without a number leaves end at text and gives 0; "inf" and "nan" do parse, and
// isfinite turns them into 0.
double numberOf(const SemanticsNode* n) {
  if (n == nullptr) return 0;
  const char* text = n->value.c_str();
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  return end != text && std::isfinite(v) ? v : 0;
}

// g_value_init needs a zeroed GValue and gives it its type; setting the double before that would
// fail. The minimum and maximum below follow the same order.
void valueCurrent(AtkValue* v, GValue* out) {
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, numberOf(nodeOf(v)));
}
void valueMinimum(AtkValue*, GValue* out) {
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, kValueMin);
}
void valueMaximum(AtkValue*, GValue* out) {
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, kValueMax);
}
// Gives the number together with the framework's own wording, such as 40 and "40%". Either pointer
// may be null, and the caller frees the text.
void valueAndText(AtkValue* v, gdouble* value, gchar** text) {
  const SemanticsNode* n = nodeOf(v);
  if (value != nullptr) *value = numberOf(n);
  if (text != nullptr) *text = g_strdup(n != nullptr ? n->value.c_str() : "");
}
// The caller owns the new range.
AtkRange* valueRange(AtkValue*) { return atk_range_new(kValueMin, kValueMax, nullptr); }

// The framework moves a slider by steps: a request above the value increases it, one
// below decreases it.
void valueSet(AtkValue* v, gdouble wanted) {
  const SemanticsNode* n = nodeOf(v);
  if (n == nullptr) return;
  const double now = numberOf(n);
  const FlutterSemanticsAction step =
      wanted > now ? kFlutterSemanticsActionIncrease : kFlutterSemanticsActionDecrease;
  // One request sends one step, however far away the wanted value is: from 40, both 45 and 90 send
  // a single Increase. An equal value has to be excluded here, since the choice above would make
  // it a Decrease.
  if (wanted != now && n->Offers(step)) self(v)->owner->Dispatch(n->id, step);
}
// The result tells whether the value held a double, not whether a step was sent.
gboolean valueSetCurrent(AtkValue* v, const GValue* wanted) {
  if (!G_VALUE_HOLDS_DOUBLE(wanted)) return FALSE;
  valueSet(v, g_value_get_double(wanted));
  return TRUE;
}

// ATK has an older set of calls using GValue and a newer one using plain doubles; both are filled
// in and share numberOf and valueSet, so they agree.
void nodeValueInit(AtkValueIface* iface) {
  iface->get_current_value = valueCurrent;
  iface->get_minimum_value = valueMinimum;
  iface->get_maximum_value = valueMaximum;
  iface->set_current_value = valueSetCurrent;
  iface->get_value_and_text = valueAndText;
  iface->get_range = valueRange;
  iface->set_value = valueSet;
}

// ---------------------------------------------------------------------------------------
// The application (one child: the frame) and the frame (one child: the semantics root).

G_DEFINE_TYPE(FerrowindContainer, ferrowind_container, ATK_TYPE_OBJECT)
void ferrowind_container_init(FerrowindContainer* c) { c->owner = nullptr; }
void ferrowind_container_class_init(FerrowindContainerClass*) {}

// For the application and the frame only. It works on both because each begins with a
// FerrowindContainer.
AccessibleTree* ownerOf(gpointer o) { return static_cast<FerrowindContainer*>(o)->owner; }

gint applicationNChildren(AtkObject* o) { return ownerOf(o) != nullptr ? 1 : 0; }
AtkObject* applicationRefChild(AtkObject* o, gint i) {
  return i == 0 && ownerOf(o) != nullptr ? ref(ownerOf(o)->Window()) : nullptr;
}
// The application is the top of the hierarchy and has no parent to be counted in.
gint applicationIndexInParent(AtkObject*) { return -1; }

G_DEFINE_TYPE(FerrowindApplication, ferrowind_application, ferrowind_container_get_type())
void ferrowind_application_init(FerrowindApplication*) {}
void ferrowind_application_class_init(FerrowindApplicationClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = applicationNChildren;
  atk->ref_child = applicationRefChild;
  atk->get_index_in_parent = applicationIndexInParent;
}

// The frame has no child until the root node has arrived. windowRefChild agrees, since ObjectOf
// gives null for an id the tree doesn't hold.
gint windowNChildren(AtkObject* o) {
  AccessibleTree* t = ownerOf(o);
  return t != nullptr && t->Tree().Find(SemanticsTree::RootId) != nullptr ? 1 : 0;
}
AtkObject* windowRefChild(AtkObject* o, gint i) {
  AccessibleTree* t = ownerOf(o);
  return i == 0 && t != nullptr ? ref(t->ObjectOf(SemanticsTree::RootId)) : nullptr;
}
gint windowIndexInParent(AtkObject*) { return 0; }
AtkStateSet* windowRefStateSet(AtkObject* o) {
  AtkStateSet* set = atk_state_set_new();
  if (ownerOf(o) == nullptr) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  // These hold for as long as the frame is attached; only ACTIVE below follows the window.
  for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SHOWING,
                         ATK_STATE_VISIBLE, ATK_STATE_RESIZABLE}) {
    atk_state_set_add_state(set, s);
  }
  if (ownerOf(o)->WindowActive()) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
  return set;
}

// The frame is the origin for window coordinates, and its parent, the application, has no place of
// its own, so both of those give (0, 0). A detached frame reports a default placement.
void windowGetExtents(AtkComponent* c, gint* x, gint* y, gint* width, gint* height,
                      AtkCoordType coords) {
  AccessibleTree* t = ownerOf(c);
  const WindowPlacement w = t != nullptr ? t->Placement() : WindowPlacement{};
  const bool onScreen = coords == ATK_XY_SCREEN;
  if (x != nullptr) *x = onScreen ? w.x : 0;
  if (y != nullptr) *y = onScreen ? w.y : 0;
  if (width != nullptr) *width = w.width;
  if (height != nullptr) *height = w.height;
}

void windowComponentInit(AtkComponentIface* iface) { iface->get_extents = windowGetExtents; }
// Nothing to implement: the interface brings the window signals (activate, deactivate) that
// the bridge passes on as window events.
void windowWindowInit(AtkWindowIface*) {}

G_DEFINE_TYPE_WITH_CODE(FerrowindWindow, ferrowind_window, ferrowind_container_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, windowComponentInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, windowWindowInit))
void ferrowind_window_init(FerrowindWindow*) {}
void ferrowind_window_class_init(FerrowindWindowClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = windowNChildren;
  atk->ref_child = windowRefChild;
  atk->get_index_in_parent = windowIndexInParent;
  atk->ref_state_set = windowRefStateSet;
}

}  // namespace

// Text is tested first, so a node that offers both text and a value becomes a text object.
NodeKind kindOf(const SemanticsNode& node) {
  if (offersText(node)) return NodeKind::Text;
  if (offersValue(node)) return NodeKind::Value;
  return NodeKind::Plain;
}

AtkObject* newApplicationObject(AccessibleTree* owner, const std::string& name) {
  auto* o = static_cast<FerrowindContainer*>(g_object_new(ferrowind_application_get_type(), nullptr));
  o->owner = owner;
  AtkObject* atk = ATK_OBJECT(o);
  atk_object_set_role(atk, ATK_ROLE_APPLICATION);
  atk_object_set_name(atk, name.c_str());
  return atk;
}

AtkObject* newWindowObject(AccessibleTree* owner) {
  auto* o = static_cast<FerrowindContainer*>(g_object_new(ferrowind_window_get_type(), nullptr));
  o->owner = owner;
  AtkObject* atk = ATK_OBJECT(o);
  atk_object_set_role(atk, ATK_ROLE_FRAME);
  return atk;
}

// The type has to be chosen now, as a GObject can't gain an interface later; a node that changes
// kind needs a new object. Role, name and parent are left to AccessibleTree::make.
AtkObject* newNodeObject(AccessibleTree* owner, int32_t id, NodeKind kind) {
  GType type = kind == NodeKind::Text    ? ferrowind_text_node_get_type()
               : kind == NodeKind::Value ? ferrowind_value_node_get_type()
                                         : ferrowind_node_get_type();
  auto* n = static_cast<FerrowindNode*>(g_object_new(type, nullptr));
  n->owner = owner;
  n->id = id;
  n->kind = kind;
  return ATK_OBJECT(n);
}

// Anything that isn't a node object, such as the frame, counts as Plain, since it has no kind
// field to read.
NodeKind kindOfObject(AtkObject* object) {
  return G_TYPE_CHECK_INSTANCE_TYPE(object, ferrowind_node_get_type()) ? self(object)->kind
                                                                       : NodeKind::Plain;
}

// Nodes and containers have different layouts, so the type is checked before the owner is cleared.
// The reference is not dropped here; that stays with the caller.
void detachObject(AtkObject* object) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(object, ferrowind_node_get_type())) {
    self(object)->owner = nullptr;
  } else if (G_TYPE_CHECK_INSTANCE_TYPE(object, ferrowind_container_get_type())) {
    static_cast<FerrowindContainer*>(static_cast<void*>(object))->owner = nullptr;
  }
  // Comes after the owner is cleared, so a listener that asks back during the signal already gets
  // the defunct answers.
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

AtkRole atkRoleOf(const SemanticsNode& node) {
  switch (roleOf(node)) {
    case Role::PushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case Role::CheckBox:
      return ATK_ROLE_CHECK_BOX;
    case Role::ToggleButton:
      return ATK_ROLE_TOGGLE_BUTTON;
    case Role::RadioButton:
      return ATK_ROLE_RADIO_BUTTON;
    case Role::Entry:
      return ATK_ROLE_ENTRY;
    case Role::PasswordText:
      return ATK_ROLE_PASSWORD_TEXT;
    case Role::Slider:
      return ATK_ROLE_SLIDER;
    case Role::Link:
      return ATK_ROLE_LINK;
    case Role::Image:
      return ATK_ROLE_IMAGE;
    case Role::Heading:
      return ATK_ROLE_HEADING;
    case Role::Label:
      return ATK_ROLE_LABEL;
    case Role::Panel:
      // Panel shares the return below with values outside the list, so the function has an answer
      // for any role.
      break;
  }
  return ATK_ROLE_PANEL;
}

// Walks the whole table instead of stopping at the first match, because one bit can stand for two
// ATK states: Enabled adds both ENABLED and SENSITIVE.
void addAtkStates(AtkStateSet* set, uint32_t states) {
  for (const auto& [ours, atk] : kAtkStates) {
    if ((states & ours) != 0) atk_state_set_add_state(set, atk);
  }
}

}  // namespace ferrowind::accessibility
