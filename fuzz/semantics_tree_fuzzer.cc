// Fuzz target: the application's semantics into the accessibility tree, then a screen
// reader's questions. The bytes are a sequence of batches, each delivered as the engine
// does: through the older per-record callbacks (nodes, then custom actions, each closed by
// the batch-end record) or through one whole update (update_semantics_callback2). Nodes carry
// arbitrary ids, flags, actions, selections, texts (not always UTF-8), geometry, children
// (cycles, repeats, unknown ids, the node itself) and custom actions. After each batch every
// object reachable from the application object is asked what a reader asks: name,
// description, role, states, attributes, parent and index, children, extents, actions, text
// (with offsets in and out of range) and value.
#include <atk/atk.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "embedder/embedder.h"
#include "embedder/embedder_proxy.h"
#include "fuzz/fuzz_check.h"
#include "src/accessibility/accessible_tree.h"

using ferrowind::fuzz::Require;
namespace fw = ferrowind;

namespace {

// A cursor over the fuzz input, which it borrows and does not copy. Past the end byte() gives 0,
// so any input is a complete run. The order of the reads is the input format: adding, removing or
// moving one changes what saved inputs mean.
class reader {
 public:
  reader(const uint8_t* data, size_t size) : data(data), size(size) {}
  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  template <class T>
  T number() {
    // Taken byte by byte so that a number cut off by the end of the input keeps zeros in its
    // remaining bytes. The memcpy then needs no alignment and uses the machine's own byte order.
    uint8_t raw[sizeof(T)] = {};
    for (auto& b : raw) b = byte();
    T v;
    std::memcpy(&v, raw, sizeof v);
    return v;
  }
  // Small ids mostly, so that children find their nodes; now and then any int32.
  int32_t id() {
    const uint8_t b = byte();
    // A byte of 25 gives id 1; 240 and above give up that byte and take four more for the full
    // value.
    return b < 240 ? b % 12 : number<int32_t>();
  }
  std::string text() {
    const size_t wanted = byte() % 24;  // read first: it moves `at`
    // Clamped to what is left: with 2 bytes remaining and 7 wanted, n is 2. That keeps `at` from
    // passing size.
    const size_t n = std::min<size_t>(wanted, size - std::min(at, size));
    std::string out(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return out;  // a C string ends at its first NUL, as the engine's
  }
  double coordinate() {
    const uint8_t b = byte();
    if (b == 255) return number<double>();  // NaN, infinities, anything
    // Signed tens from -1280 to 1270: byte 5 gives 50, byte 254 gives -20. Byte 255 would have
    // been -10, but it is the escape above.
    return static_cast<double>(static_cast<int8_t>(b)) * 10.0;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

// Everything one node's record points at, kept alive for its delivery.
struct nodeStore {
  std::string label, hint, value, increased, decreased, tooltip, identifier;
  std::vector<int32_t> children, actions;
  // Reached by a node only when deliver() points its flags2 here.
  FlutterSemanticsFlags flags2{};
};

// Flag sets travel in enum-typed fields: any bits are stored as they are, never through the
// enum type (a value outside its enumerators would be undefined to form).
template <class E>
void setBits(E& field, uint32_t bits) {
  // The copy writes four bytes, so a field of another size would be overrun or left partly unset.
  static_assert(sizeof(E) == sizeof bits);
  std::memcpy(&field, &bits, sizeof bits);
}
template <class E>
void copyBits(E& to, const E& from) {
  std::memcpy(&to, &from, sizeof to);
}

// The tree of the current run. The engine record outlives each run's tree, so its handlers look
// the tree up here at call time and drop the update when it is null.
fw::accessibility::AccessibleTree* currentTree = nullptr;

// The engine record the callbacks reach; never destroyed (its destructor belongs to the
// engine binding, which this target does not link).
fw::embedder::FlutterEngine* engineRecord() {
  static auto* engine = [] {
    auto* e = new fw::embedder::FlutterEngine;
    e->SemanticsNodeUpdate = [](const fw::embedder::SemanticsNode& node) {
      if (currentTree != nullptr) currentTree->Update(node);
    };
    e->SemanticsCustomActionUpdate = [](const fw::embedder::SemanticsCustomAction& action) {
      if (currentTree != nullptr) currentTree->UpdateCustomAction(action);
    };
    return e;
  }();
  return engine;
}

void askText(AtkText* text, reader& in) {
  const gint count = atk_text_get_character_count(text);
  // For a text of 5 characters: 0, 5, 6, -1, the largest gint, and a drawn offset from -4 to 251.
  const gint offsets[] = {0, count, count + 1, -1, G_MAXINT, static_cast<gint>(in.byte()) - 4};
  for (gint offset : offsets) {
    atk_text_get_character_at_offset(text, offset);
    // An end of -1 means up to the end of the text. The start is raised to 0, so negative offsets
    // are tried only in the other calls.
    g_free(atk_text_get_text(text, std::max(offset, 0), -1));
    // ATK itself answers a negative offset with nothing (and -1 as the range).
    for (AtkTextGranularity granularity : {ATK_TEXT_GRANULARITY_CHAR, ATK_TEXT_GRANULARITY_LINE}) {
      gint start = 0, end = 0;
      gchar* piece = atk_text_get_string_at_offset(text, offset, granularity, &start, &end);
      Require(piece == nullptr || (start >= 0 && start <= end && end <= count),
              "a character or line range lies in the text", [&] {
                return "offset " + std::to_string(offset) + " gave " + std::to_string(start) +
                       ".." + std::to_string(end) + " of " + std::to_string(count);
              });
      g_free(piece);
    }
  }
  const gint caret = atk_text_get_caret_offset(text);
  Require(caret >= 0 && caret <= count, "the caret lies in the text");
  for (gint i = 0; i < atk_text_get_n_selections(text); ++i) {
    gint start = 0, end = 0;
    g_free(atk_text_get_selection(text, i, &start, &end));
    Require(start >= 0 && start <= end && end <= count, "a selection lies in the text");
  }
  // The caret and selection change only after the checks above, which therefore see the state the
  // batch left.
  if (in.byte() & 1) atk_text_set_caret_offset(text, offsets[in.byte() % std::size(offsets)]);
  if (in.byte() & 1) atk_text_set_selection(text, 0, offsets[in.byte() % 6], offsets[in.byte() % 6]);
}

// Walks depth first and asks each object once per call chain: the insert into `seen` fails for an
// object already met, which ends loops and repeats.
void ask(AtkObject* object, reader& in, std::set<AtkObject*>& seen, int depth) {
  if (object == nullptr || !seen.insert(object).second) return;
  // `seen` cannot stop an endless chain of newly made objects, so the depth is bounded as well.
  Require(depth < 10000, "the tree is finite");
  const gchar* name = atk_object_get_name(object);
  Require(name == nullptr || g_utf8_validate(name, -1, nullptr), "a name is UTF-8");
  const gchar* description = atk_object_get_description(object);
  Require(description == nullptr || g_utf8_validate(description, -1, nullptr),
          "a description is UTF-8");
  atk_object_get_role(object);
  // The state set comes with a reference and the attribute set as an owned list, so both are
  // released here; the name and description strings above stay with the object.
  if (AtkStateSet* states = atk_object_ref_state_set(object)) g_object_unref(states);
  if (AtkAttributeSet* attributes = atk_object_get_attributes(object)) atk_attribute_set_free(attributes);
  atk_object_get_parent(object);
  atk_object_get_index_in_parent(object);
  if (ATK_IS_COMPONENT(object)) {
    gint x, y, w, h;
    atk_component_get_extents(ATK_COMPONENT(object), &x, &y, &w, &h, ATK_XY_SCREEN);
    atk_component_get_extents(ATK_COMPONENT(object), &x, &y, &w, &h, ATK_XY_WINDOW);
  }
  if (ATK_IS_ACTION(object)) {
    AtkAction* action = ATK_ACTION(object);
    const gint n = atk_action_get_n_actions(action);
    // Runs one index below and one past the valid range: with 2 actions, i is -1, 0, 1, 2.
    for (gint i = -1; i <= n; ++i) {
      atk_action_get_name(action, i);
      atk_action_get_description(action, i);
      atk_action_get_localized_name(action, i);
    }
    // Picks from the same widened range, -1 to n. With n = 2, byte 7 gives 7 % 4 - 1 = 2, one past
    // the last action.
    if (in.byte() & 1) atk_action_do_action(action, static_cast<gint>(in.byte()) % (n + 2) - 1);
  }
  if (ATK_IS_TEXT(object)) askText(ATK_TEXT(object), in);
  if (ATK_IS_VALUE(object)) {
    gdouble value = 0;
    gchar* text = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(object), &value, &text);
    g_free(text);
    if (in.byte() & 1) atk_value_set_value(ATK_VALUE(object), in.coordinate());
  }
  const gint children = atk_object_get_n_accessible_children(object);
  // Indexes -1 and `children` must yield no child. A null inside the range is passed over without
  // complaint.
  for (gint i = -1; i <= children; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(object, i);
    if (child == nullptr) continue;
    Require(i >= 0 && i < children, "only children in range exist");
    ask(child, in, seen, depth + 1);
    // The reference is held until the child's whole subtree has been asked, then given back.
    g_object_unref(child);
  }
}

// Builds one batch in both record forms over the same storage, then sends just one form. The
// stores and vectors are locals, so what the records point at stays valid until the proxy calls
// return.
void deliver(reader& in) {
  const bool whole = in.byte() & 1;
  const size_t nodeCount = in.byte() % 10;
  // Sized once up front, since addresses of the elements and of their strings are kept below;
  // growing a vector would leave them dangling.
  std::vector<nodeStore> stores(nodeCount);
  std::vector<FlutterSemanticsNode> legacy(nodeCount);
  std::vector<FlutterSemanticsNode2> nodes(nodeCount);
  std::vector<FlutterSemanticsNode2*> nodePointers;
  for (size_t i = 0; i < nodeCount; ++i) {
    nodeStore& s = stores[i];
    FlutterSemanticsNode2& n = nodes[i];
    n.struct_size = sizeof n;
    // Only the first node spends a byte on this choice; if it is odd the id is 0 and no id is
    // read, which often gives the batch a node 0.
    n.id = i == 0 && (in.byte() & 1) ? 0 : in.id();
    setBits(n.flags__deprecated__, in.number<uint32_t>());
    setBits(n.actions, in.number<uint32_t>());
    // From -128 to 127, so positions can be negative or lie beyond a text of at most 23 bytes.
    n.text_selection_base = static_cast<int8_t>(in.byte());
    n.text_selection_extent = static_cast<int8_t>(in.byte());
    s.label = in.text();
    s.value = in.text();
    if (in.byte() & 1) {
      s.hint = in.text();
      s.increased = in.text();
      s.decreased = in.text();
      s.tooltip = in.text();
      s.identifier = in.text();
    }
    // The pointers are taken once the strings are final, because assigning to a string can move
    // its buffer. Strings that were not drawn are passed as empty, not as null.
    n.label = s.label.c_str();
    n.hint = s.hint.c_str();
    n.value = s.value.c_str();
    n.increased_value = s.increased.c_str();
    n.decreased_value = s.decreased.c_str();
    n.tooltip = s.tooltip.c_str();
    n.identifier = s.identifier.c_str();
    n.text_direction = static_cast<FlutterTextDirection>(in.byte() % 3);
    n.rect = {in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
    // Unit scale with a drawn translation; one byte value in 256 also replaces the horizontal
    // scale, which may then be zero or negative.
    n.transform = {1, 0, in.coordinate(), 0, 1, in.coordinate(), 0, 0, 1};
    if (in.byte() == 255) n.transform.scaleX = in.coordinate();
    for (size_t c = in.byte() % 5; c > 0; --c) s.children.push_back(in.id());
    // Count and address are read after the last push_back, which could have moved the array. Both
    // orders share that one array.
    n.child_count = s.children.size();
    n.children_in_traversal_order = s.children.data();
    n.children_in_hit_test_order = s.children.data();
    // These ids come from the same small range as those of the custom actions below, so some of
    // them match.
    for (size_t c = in.byte() % 3; c > 0; --c) s.actions.push_back(in.id());
    n.custom_accessibility_actions_count = s.actions.size();
    n.custom_accessibility_actions = s.actions.data();
    n.platform_view_id = -1;
    n.heading_level = in.byte() % 8;
    // The short circuit means the per-record route reads no byte here, so the same bytes after the
    // first can decode differently on the two routes. Without flags2 the pointer stays null.
    if (whole && (in.byte() & 1)) {
      s.flags2.struct_size = sizeof s.flags2;
      s.flags2.is_text_field = in.byte() & 1;
      s.flags2.is_button = in.byte() & 1;
      s.flags2.is_slider = in.byte() & 1;
      s.flags2.is_checked = static_cast<FlutterCheckState>(in.byte() % 4);
      s.flags2.is_focused = static_cast<FlutterTristate>(in.byte() % 3);
      n.flags2 = &s.flags2;
    }
    nodePointers.push_back(&n);
    // The older record: the same fields, up to where it ends.
    FlutterSemanticsNode& l = legacy[i];
    // Each form states its own size. The pointers copied below still lead into `stores`, so
    // nothing is duplicated.
    l.struct_size = sizeof l;
    l.id = n.id;
    copyBits(l.flags, n.flags__deprecated__);
    copyBits(l.actions, n.actions);
    l.text_selection_base = n.text_selection_base;
    l.text_selection_extent = n.text_selection_extent;
    l.label = n.label;
    l.hint = n.hint;
    l.value = n.value;
    l.increased_value = n.increased_value;
    l.decreased_value = n.decreased_value;
    l.tooltip = n.tooltip;
    l.text_direction = n.text_direction;
    l.rect = n.rect;
    l.transform = n.transform;
    l.child_count = n.child_count;
    l.children_in_traversal_order = n.children_in_traversal_order;
    l.children_in_hit_test_order = n.children_in_hit_test_order;
    l.custom_accessibility_actions_count = n.custom_accessibility_actions_count;
    l.custom_accessibility_actions = n.custom_accessibility_actions;
    l.platform_view_id = -1;
    l.heading_level = n.heading_level;
  }
  const size_t actionCount = in.byte() % 4;
  std::vector<std::string> actionLabels(actionCount);
  std::vector<FlutterSemanticsCustomAction2> actions(actionCount);
  std::vector<FlutterSemanticsCustomAction2*> actionPointers;
  for (size_t i = 0; i < actionCount; ++i) {
    actionLabels[i] = in.text();
    // The label is read before the id, and the override starts empty because its raw bits are set
    // on the next line.
    actions[i] = {sizeof(FlutterSemanticsCustomAction2), in.id(), {}, actionLabels[i].c_str(), ""};
    setBits(actions[i].override_action, in.number<uint32_t>());
    actionPointers.push_back(&actions[i]);
  }

  fw::embedder::FlutterEngine* engine = engineRecord();
  // The callbacks' user data is the address of a pointer to the engine, hence the extra
  // indirection through this local.
  void* box = &engine;
  if (whole) {
    FlutterSemanticsUpdate2 update{sizeof update, nodePointers.size(), nodePointers.data(),
                                   actionPointers.size(), actionPointers.data(), 0};
    fw::embedder::proxy_update_semantics_callback2(&update, box);
    return;
  }
  for (const FlutterSemanticsCustomAction2& a : actions) {
    FlutterSemanticsCustomAction action{sizeof(FlutterSemanticsCustomAction), a.id, {}, a.label,
                                        a.hint};
    copyBits(action.override_action, a.override_action);
    fw::embedder::proxy_update_semantics_custom_action_callback(&action, box);
  }
  // Id -1 marks the end of the list. The nodes follow with a closing record of their own.
  FlutterSemanticsCustomAction actionsEnd{sizeof(FlutterSemanticsCustomAction), -1};
  fw::embedder::proxy_update_semantics_custom_action_callback(&actionsEnd, box);
  for (const FlutterSemanticsNode& n : legacy) fw::embedder::proxy_update_semantics_node_callback(&n, box);
  FlutterSemanticsNode nodesEnd{};
  nodesEnd.struct_size = sizeof nodesEnd;
  nodesEnd.id = -1;
  fw::embedder::proxy_update_semantics_node_callback(&nodesEnd, box);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reader in(data, size);
  std::vector<std::string> heard;
  fw::accessibility::AccessibleTree tree(
      "fuzz", {.placement = [] { return fw::accessibility::WindowPlacement{.x = 10, .y = 20, .width = 400, .height = 300}; },
               .dispatch = [](int32_t, FlutterSemanticsAction, fw::internal::Bytes) {}});
  // Set before the first delivery, or the handlers would drop its updates.
  currentTree = &tree;
  tree.SetWindowTitle("fuzz");
  // The tree lives across batches, so later ones change nodes that earlier ones made. Input is
  // checked only between batches: one that runs out midway finishes on zeros. Empty input delivers
  // nothing.
  for (int batches = 0; !in.done() && batches < 20; ++batches) {
    deliver(in);
    if (in.byte() % 5 == 0) tree.SetWindowActive(in.byte() & 1);
    // Emptied for each batch, so objects that survive an update are asked again.
    std::set<AtkObject*> seen;
    ask(tree.Application(), in, seen, 0);
  }
  // Cleared before `tree` is destroyed on return, so the lasting engine record is not left
  // pointing at a dead tree.
  currentTree = nullptr;
  return 0;
}
