// The accessible objects as ATK presents them to the bus bridge, without a bus: what each
// object answers, what readers' requests send to the engine, and the signals a batch emits.
#include "src/accessibility/accessible_tree.h"

#include <atk/atk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrowind::accessibility {
namespace {

using embedder::SemanticsNode;

// One request that reached the engine's side of the tree. The defaulted equality lets a test
// compare the whole list at once, so a missing, extra or reordered request fails as surely as a
// wrong payload.
struct Dispatched {
  int32_t id;
  FlutterSemanticsAction action;
  internal::Bytes data;
  friend bool operator==(const Dispatched&, const Dispatched&) = default;
};

// The transform is row by row and moves the node by (20, 60), which the extents checks add to the
// window's position. Both enabled flags are set, so clearing IsEnabled alone makes a disabled
// button; a node with neither flag counts as enabled.
SemanticsNode buttonNode() {
  SemanticsNode n{.id = 1, .label = "Save", .rect = {0, 0, 80, 30}};
  n.flags = kFlutterSemanticsFlagIsButton | kFlutterSemanticsFlagHasEnabledState |
            kFlutterSemanticsFlagIsEnabled;
  n.actions = kFlutterSemanticsActionTap;
  n.transform = {1, 0, 20, 0, 1, 60, 0, 0, 1};
  return n;
}

// Base and extent are equal, so the selection is a bare caret. The caret counts UTF-16 units, not
// bytes: in "h\xC3\xA9llo" a caret of 2 stands after the two-byte character.
SemanticsNode fieldNode(std::string value, int32_t caret) {
  SemanticsNode n{.id = 2, .label = "Name", .rect = {0, 0, 100, 20}};
  n.flags = kFlutterSemanticsFlagIsTextField;
  n.actions = kFlutterSemanticsActionSetSelection;
  n.value = std::move(value);
  n.textSelectionBase = n.textSelectionExtent = caret;
  return n;
}

// Increase is the only action offered, so a request to lower the value has nothing to send. The
// number a reader gets comes out of the value text: "40%" reads as 40.
SemanticsNode sliderNode() {
  SemanticsNode n{.id = 3, .label = "Volume", .value = "40%"};
  n.flags = kFlutterSemanticsFlagIsSlider;
  n.actions = kFlutterSemanticsActionIncrease;
  return n;
}

// Holds one tree with its two callbacks, and the logs the tests compare. Nodes go in through
// apply(), objects come out through root() and child(), requests land in `sent`, and signal
// handlers write to `heard`.
class AccessibleTreeTest : public ::testing::Test {
 protected:
  // Sends the nodes in the order given and closes the batch with the end marker. A test that left
  // the marker out would be asking about a batch still open.
  void apply(std::vector<SemanticsNode> nodes) {
    for (SemanticsNode& n : nodes) tree.Update(std::move(n));
    tree.Update(SemanticsNode{.id = embedder::SemanticsBatchEnd});
  }
  // Hands the caller a new reference, which the caller must drop.
  AtkObject* root() { return atk_object_ref_accessible_child(tree.Window(), 0); }
  // Goes through the root on every call, so an index follows the root's current children. Only the
  // root's reference is dropped here; the child's passes to the caller.
  AtkObject* child(int i) {
    AtkObject* r = root();
    AtkObject* c = atk_object_ref_accessible_child(r, i);
    g_object_unref(r);
    return c;
  }
  // Asks for a fresh state set each time, so the answer is the object's state now. The set comes
  // with a reference of its own, released once the answer is copied out.
  bool has(AtkObject* o, AtkStateType s) {
    AtkStateSet* set = atk_object_ref_state_set(o);
    const bool on = atk_state_set_contains_state(set, s);
    g_object_unref(set);
    return on;
  }

  // The tree's dispatch callback writes here through `this`, so this too has to be declared before
  // the tree: members are destroyed in reverse order.
  std::vector<Dispatched> sent;
  // Signal handlers log here; the tree's destructor still emits (objects going defunct), so
  // it outlives the tree.
  std::vector<std::string> heard;
  // The placement is fixed at (100, 200), so an expected screen position is that plus the node's
  // place in the window. The pixel ratio keeps its default.
  AccessibleTree tree{
      "app",
      {.placement = [] { return WindowPlacement{.x = 100, .y = 200, .width = 400, .height = 300}; },
       .dispatch = [this](int32_t id, FlutterSemanticsAction a,
                          internal::Bytes d) { sent.push_back({id, a, std::move(d)}); }}};
};

// Asks each kind of object in turn and makes requests along the way. What was sent is compared
// once at the end, so a new request added in between also needs its entry in `expected`.
TEST_F(AccessibleTreeTest, ObjectsAnswerFromTheTree) {
  // The root names its children before their nodes arrive; that works because they all belong to
  // one batch.
  apply({SemanticsNode{.id = 0, .rect = {0, 0, 400, 300}, .children = {1, 2, 3}}, buttonNode(),
         fieldNode("h\xC3\xA9llo", 2), sliderNode()});
  EXPECT_EQ(atk_object_get_role(tree.Application()), ATK_ROLE_APPLICATION);
  ASSERT_EQ(atk_object_get_n_accessible_children(tree.Application()), 1);
  EXPECT_EQ(atk_object_get_role(tree.Window()), ATK_ROLE_FRAME);
  ASSERT_EQ(atk_object_get_n_accessible_children(tree.Window()), 1);
  AtkObject* r = root();
  ASSERT_EQ(atk_object_get_n_accessible_children(r), 3);
  EXPECT_EQ(atk_object_get_parent(r), tree.Window());
  g_object_unref(r);

  AtkObject* button = child(0);
  EXPECT_EQ(atk_object_get_role(button), ATK_ROLE_PUSH_BUTTON);
  EXPECT_STREQ(atk_object_get_name(button), "Save");
  EXPECT_EQ(atk_object_get_index_in_parent(button), 0);
  EXPECT_TRUE(has(button, ATK_STATE_ENABLED));
  EXPECT_TRUE(has(button, ATK_STATE_SHOWING));
  // The interfaces depend on the node's kind: the button has no text interface, while the field
  // below has one.
  EXPECT_FALSE(ATK_IS_TEXT(button));
  gint x, y, w, h;
  // x is 100 + 20 = 120 and y is 200 + 60 = 260; the size stays 80 by 30.
  atk_component_get_extents(ATK_COMPONENT(button), &x, &y, &w, &h, ATK_XY_SCREEN);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{120, 260, 80, 30}));
  // Relative to the window, its position drops out and the node's own offset of (20, 60) remains.
  atk_component_get_extents(ATK_COMPONENT(button), &x, &y, &w, &h, ATK_XY_WINDOW);
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{20, 60}));
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(button)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(button), 0), "click");
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(button), 0));
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(button), 1));  // not offered: nothing sent
  // The button offers no focus action, so this goes out as DidGainAccessibilityFocus, the second
  // entry of `expected`.
  EXPECT_TRUE(atk_component_grab_focus(ATK_COMPONENT(button)));

  AtkObject* field = child(1);
  ASSERT_TRUE(ATK_IS_TEXT(field));
  EXPECT_EQ(atk_object_get_role(field), ATK_ROLE_ENTRY);
  // Characters, not bytes: the text takes 6 bytes.
  EXPECT_EQ(atk_text_get_character_count(ATK_TEXT(field)), 5);
  // The end offset is exclusive, so 1 to 3 gives characters 1 and 2. The string belongs to the
  // caller, hence the g_free.
  gchar* text = atk_text_get_text(ATK_TEXT(field), 1, 3);
  EXPECT_STREQ(text, "\xC3\xA9l");
  g_free(text);
  EXPECT_EQ(atk_text_get_caret_offset(ATK_TEXT(field)), 2);
  // A caret move is sent as a selection whose two ends are equal, here both 4.
  EXPECT_TRUE(atk_text_set_caret_offset(ATK_TEXT(field), 4));

  AtkObject* slider = child(2);
  ASSERT_TRUE(ATK_IS_VALUE(slider));
  gdouble value = 0;
  gchar* valueText = nullptr;
  atk_value_get_value_and_text(ATK_VALUE(slider), &value, &valueText);
  EXPECT_EQ(value, 40);
  EXPECT_STREQ(valueText, "40%");
  g_free(valueText);
  // 50 lies above the current 40, so one Increase goes out with empty data; the number 50 itself
  // is not passed on.
  atk_value_set_value(ATK_VALUE(slider), 50);  // increase: offered
  atk_value_set_value(ATK_VALUE(slider), 30);  // decrease: not offered, nothing sent

  // {"base": 4, "extent": 4} in the standard codec.
  const internal::Bytes selection{0x0d, 0x02, 0x07, 0x04, 'b', 'a', 's', 'e', 0x03, 4, 0, 0, 0,
                                  0x07, 0x06, 'e', 'x', 't', 'e', 'n', 't', 0x03, 4, 0, 0, 0};
  // The refused action at index 1 and the refused decrease have no entry here, and that absence is
  // what proves nothing was sent for them.
  const std::vector<Dispatched> expected{
      {1, kFlutterSemanticsActionTap, {}},
      {1, kFlutterSemanticsActionDidGainAccessibilityFocus, {}},
      {2, kFlutterSemanticsActionSetSelection, selection},
      {3, kFlutterSemanticsActionIncrease, {}},
  };
  EXPECT_EQ(sent, expected);
  for (AtkObject* o : {button, field, slider}) g_object_unref(o);
}

// A reader's offsets come straight from the bus: any int. Outside the text each reads as the
// text's end, with no arithmetic past the int's range.
TEST_F(AccessibleTreeTest, OffsetsOutsideTheTextReadAsItsEnd) {
  apply({SemanticsNode{.id = 0, .rect = {0, 0, 400, 300}, .children = {2}},
         fieldNode("h\xC3\xA9llo", 2)});
  AtkObject* field = child(0);
  ASSERT_TRUE(ATK_IS_TEXT(field));
  AtkText* text = ATK_TEXT(field);
  // ATK itself refuses negative offsets of the reading calls; the others get any int.
  const gint past[] = {G_MAXINT, G_MAXINT - 1, 6, 5};
  // The text has 5 characters, so 5 is the end itself and 6 the first offset beyond it. The values
  // at the int's limits would overflow if the code added to or subtracted from them before
  // clamping.
  const gint outside[] = {G_MAXINT, G_MAXINT - 1, 6, 5, -1, -2, G_MININT};
  for (gint offset : past) {
    SCOPED_TRACE(offset);
    // An end of -1 means up to the text's end. From a start at or past the end the answer must be
    // an empty string, not null, which EXPECT_STREQ would tell apart.
    gchar* tail = atk_text_get_text(text, offset, -1);
    EXPECT_STREQ(tail, "");
    g_free(tail);
    // As an end offset the same values clamp to 5, so the whole text comes back.
    gchar* whole = atk_text_get_text(text, 0, offset);
    EXPECT_STREQ(whole, "h\xC3\xA9llo");
    g_free(whole);
    for (AtkTextGranularity g : {ATK_TEXT_GRANULARITY_CHAR, ATK_TEXT_GRANULARITY_LINE}) {
      // -7 is an offset no answer would hold, so a call that left the two untouched would show.
      gint start = -7, end = -7;
      gchar* at = atk_text_get_string_at_offset(text, offset, g, &start, &end);
      // At the end there is no character left, so the range is the empty 5 to 5. The line there is
      // the text's only one, so its range is 0 to 5.
      EXPECT_EQ(start, g == ATK_TEXT_GRANULARITY_CHAR ? 5 : 0);
      EXPECT_EQ(end, 5);
      g_free(at);
    }
  }
  for (gint offset : outside) {
    SCOPED_TRACE(offset);
    // 0 stands for no character, and offset 5 already has none.
    EXPECT_EQ(atk_text_get_character_at_offset(text, offset), 0u);
    // The call succeeds and sends a request for every one of these offsets, negative ones
    // included, which is why the count below equals the size of `outside`.
    EXPECT_TRUE(atk_text_set_caret_offset(text, offset));
  }
  // Each caret move went to the end: UTF-16 offset 5.
  ASSERT_EQ(sent.size(), std::size(outside));
  // The message of the test above with 5 for both ends instead of 4.
  const internal::Bytes atEnd{0x0d, 0x02, 0x07, 0x04, 'b', 'a', 's', 'e', 0x03, 5, 0, 0, 0,
                              0x07, 0x06, 'e', 'x', 't', 'e', 'n', 't', 0x03, 5, 0, 0, 0};
  for (const Dispatched& d : sent) EXPECT_EQ(d.data, atEnd);
  // An offset inside the text still gives its character, so the zeros above come from the offsets
  // and not from a call that fails for all.
  EXPECT_EQ(atk_text_get_character_at_offset(text, 1), static_cast<gunichar>(0xE9));
  g_object_unref(field);
}

TEST_F(AccessibleTreeTest, ABatchEmitsTheSignalsReadersListenFor) {
  // Handlers are connected only after this first batch, so the log starts with what the second one
  // changes.
  apply({SemanticsNode{.id = 0, .children = {1, 2}}, buttonNode(), fieldNode("ab", 2)});
  AtkObject* r = root();
  AtkObject* button = child(0);
  AtkObject* field = child(1);
  // The plus turns a captureless lambda into the plain function pointer GLib needs. The log
  // therefore travels as the user data, the last argument of each connect.
  g_signal_connect(r, "children-changed::add",
                   G_CALLBACK(+[](AtkObject*, guint index, gpointer, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back(
                         "add " + std::to_string(index));
                   }),
                   &heard);
  g_signal_connect(r, "children-changed::remove",
                   G_CALLBACK(+[](AtkObject*, guint index, gpointer, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back(
                         "remove " + std::to_string(index));
                   }),
                   &heard);
  // No detail after the signal's name, so a flip of any state is logged.
  g_signal_connect(button, "state-change",
                   G_CALLBACK(+[](AtkObject*, gchar* name, gboolean on, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back(
                         std::string(name) + (on ? " on" : " off"));
                   }),
                   &heard);
  g_signal_connect(field, "text-insert",
                   G_CALLBACK(+[](AtkObject*, gint at, gint n, gchar* text, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back(
                         "insert " + std::to_string(at) + " " + std::to_string(n) + " " + text);
                   }),
                   &heard);
  g_signal_connect(field, "text-caret-moved",
                   G_CALLBACK(+[](AtkObject*, gint at, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back("caret " +
                                                                            std::to_string(at));
                   }),
                   &heard);

  // Disabled and focused at once: two changes that would be told had the button stayed under the
  // root.
  SemanticsNode disabled = buttonNode();
  disabled.flags &= ~static_cast<uint32_t>(kFlutterSemanticsFlagIsEnabled);
  disabled.flags |= kFlutterSemanticsFlagIsFocused;
  // The root names node 4 before that node arrives and no longer names node 1, which is updated in
  // the same batch. What counts is the tree as it stands when the batch ends.
  apply({disabled, fieldNode("abc", 3), SemanticsNode{.id = 0, .children = {2, 4}},
         SemanticsNode{.id = 4, .label = "new"}});
  // The button left, so its states are not told, only that it is gone; the new node joins
  // at index 1.
  const std::vector<std::string> expected{"insert 2 1 c", "caret 3", "remove 0", "add 1",
                                          "defunct on"};
  // "ab" to "abc" inserts one character at 2 and the caret goes to 3. The removal index counts in
  // the old list {1, 2}, the addition index in the new list {2, 4}.
  EXPECT_EQ(heard, expected);
  // The test's own reference keeps the object alive after its node is gone. A reader may do the
  // same, so such an object must still answer: defunct, with no children.
  EXPECT_TRUE(has(button, ATK_STATE_DEFUNCT));
  EXPECT_EQ(atk_object_get_n_accessible_children(button), 0);

  heard.clear();
  // Nodes 2 and 4 are not sent again and keep what they had. The old button object still has its
  // handler connected and tells nothing when id 1 returns.
  apply({SemanticsNode{.id = 0, .children = {1, 2, 4}}, disabled});
  EXPECT_EQ(heard, (std::vector<std::string>{"add 0"}));

  // A kept node's flipped states are told one by one.
  AtkObject* again = child(0);
  g_signal_connect(again, "state-change",
                   G_CALLBACK(+[](AtkObject*, gchar* name, gboolean on, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back(
                         std::string(name) + (on ? " on" : " off"));
                   }),
                   &heard);
  heard.clear();
  // The button goes from disabled and focused to enabled and unfocused. One enabled flag flips two
  // ATK states, enabled and sensitive, so three signals come from two changes.
  apply({buttonNode()});
  EXPECT_EQ(heard, (std::vector<std::string>{"enabled on", "sensitive on", "focused off"}));
  for (AtkObject* o : {r, button, field, again}) g_object_unref(o);
}

TEST_F(AccessibleTreeTest, CustomActionsAreListedUnderTheirLabelsAndSendTheirIds) {
  SemanticsNode mail{.id = 1, .label = "Mail from Ann"};
  // The custom-action bit is what opens the list of ids below; the last part of the test takes it
  // away.
  mail.actions = kFlutterSemanticsActionTap | kFlutterSemanticsActionCustomAction;
  mail.customActions = {7, 8, 9};
  // 9 never arrives; 8 relabels the tap; 7 stands alone. The batch is known at its end.
  tree.UpdateCustomAction({.id = 7, .label = "Archive"});
  tree.UpdateCustomAction({.id = 8, .overrideAction = kFlutterSemanticsActionTap, .label = "Open"});
  // This ends the batch of nodes only. Custom actions come in batches of their own, with their own
  // end marker.
  apply({SemanticsNode{.id = 0, .children = {1}}, mail});
  AtkObject* item = child(0);
  AtkAction* actions = ATK_ACTION(item);
  EXPECT_EQ(atk_action_get_n_actions(actions), 1);  // the custom batch has not ended yet

  tree.UpdateCustomAction({.id = embedder::SemanticsBatchEnd});
  // The tap and id 7 make two. Id 8 only relabels the tap and id 9 was never described, so neither
  // adds an entry.
  ASSERT_EQ(atk_action_get_n_actions(actions), 2);
  // The override reaches only the localized name; the plain name stays "click". An action that
  // stands alone has its label for both.
  EXPECT_STREQ(atk_action_get_name(actions, 0), "click");
  EXPECT_STREQ(atk_action_get_localized_name(actions, 0), "Open");
  EXPECT_STREQ(atk_action_get_name(actions, 1), "Archive");
  EXPECT_STREQ(atk_action_get_localized_name(actions, 1), "Archive");
  // Index 1 sends the custom action with id 7 as its data. Index 0, although relabelled by id 8,
  // still sends an ordinary tap with no data.
  EXPECT_TRUE(atk_action_do_action(actions, 1));
  EXPECT_TRUE(atk_action_do_action(actions, 0));

  // Without the custom-action bit the node's own actions are not offered.
  mail.actions = kFlutterSemanticsActionTap;
  apply({mail});
  // Asked through the object obtained before the updates: it answers from the tree's current node.
  EXPECT_EQ(atk_action_get_n_actions(actions), 1);

  const std::vector<Dispatched> expected{
      {1, kFlutterSemanticsActionCustomAction, {0x03, 7, 0, 0, 0}},  // 7 in the standard codec
      {1, kFlutterSemanticsActionTap, {}},
  };
  EXPECT_EQ(sent, expected);
  g_object_unref(item);
}

// Logs "NAME focused on|off" for `object`'s focus changes.
void logFocus(AtkObject* object, const char* name, std::vector<std::string>* log) {
  // Only the pointer is stored, so the name must live as long as the object may emit; the callers
  // pass string literals.
  g_object_set_data(G_OBJECT(object), "test-name", const_cast<char*>(name));
  // The detail limits the handler to the focused state, so other flips stay out of the log.
  g_signal_connect(object, "state-change::focused",
                   G_CALLBACK(+[](AtkObject* o, gchar*, gboolean on, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back(
                         std::string(static_cast<char*>(g_object_get_data(G_OBJECT(o), "test-name"))) +
                         (on ? " focused on" : " focused off"));
                   }),
                   log);
}

// Follows the frame through activation, repetition and deactivation, and checks when the focused
// widget is announced along with it.
TEST_F(AccessibleTreeTest, TheFrameIsNamedAfterTheWindowAndActiveWithItsFocus) {
  g_signal_connect(tree.Window(), "activate", G_CALLBACK(+[](AtkObject*, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back("activate");
                   }),
                   &heard);
  g_signal_connect(tree.Window(), "deactivate", G_CALLBACK(+[](AtkObject*, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back("deactivate");
                   }),
                   &heard);
  tree.SetWindowTitle("Invoices");
  EXPECT_STREQ(atk_object_get_name(tree.Window()), "Invoices");
  EXPECT_FALSE(has(tree.Window(), ATK_STATE_ACTIVE));
  tree.SetWindowActive(true);  // nothing focused yet: the activation alone
  EXPECT_TRUE(has(tree.Window(), ATK_STATE_ACTIVE));
  SemanticsNode field = fieldNode("ab", 2);
  field.flags |= kFlutterSemanticsFlagIsFocused;
  apply({SemanticsNode{.id = 0, .children = {2}}, field});
  // Connected after the batch, so the field's gaining the focus in that batch is not in the log.
  logFocus(child(0), "field", &heard);
  tree.SetWindowActive(true);  // no change, nothing told
  tree.RepeatActivation();     // for a reader that just began to listen
  // Only the frame reports this: the field is not told to have lost its focus.
  tree.SetWindowActive(false);
  EXPECT_FALSE(has(tree.Window(), ATK_STATE_ACTIVE));
  tree.RepeatActivation();  // inactive: nothing to repeat
  tree.SetWindowActive(true);
  // The first activation gives one entry and the repetition two. Then come the deactivation and
  // the last activation, which tells the focus again. The two calls that change nothing leave no
  // trace.
  EXPECT_EQ(heard, (std::vector<std::string>{"activate", "activate", "field focused on",
                                             "deactivate", "activate", "field focused on"}));
}

TEST_F(AccessibleTreeTest, TheFocusMovesOffTheOldWidgetThenOntoTheNew) {
  SemanticsNode button = buttonNode();
  SemanticsNode field = fieldNode("ab", 2);
  field.flags |= kFlutterSemanticsFlagIsFocused;
  apply({SemanticsNode{.id = 0, .children = {1, 2}}, button, field});
  AtkObject* buttonObject = child(0);
  AtkObject* fieldObject = child(1);
  logFocus(buttonObject, "button", &heard);
  logFocus(fieldObject, "field", &heard);
  button.flags |= kFlutterSemanticsFlagIsFocused;
  field.flags &= ~static_cast<uint32_t>(kFlutterSemanticsFlagIsFocused);
  // The button comes first in the batch, yet the field's loss is heard first: the order of the
  // signals does not follow the order of the nodes.
  apply({button, field});
  EXPECT_EQ(heard, (std::vector<std::string>{"field focused off", "button focused on"}));
  EXPECT_TRUE(has(buttonObject, ATK_STATE_FOCUSED));
  EXPECT_FALSE(has(fieldObject, ATK_STATE_FOCUSED));

  // The host's typing into the focused field is heard at once.
  heard.clear();
  g_signal_connect(fieldObject, "text-insert",
                   G_CALLBACK(+[](AtkObject*, gint at, gint n, gchar* text, gpointer log) {
                     static_cast<std::vector<std::string>*>(log)->push_back(
                         "insert " + std::to_string(at) + " " + std::to_string(n) + " " + text);
                   }),
                   &heard);
  tree.FocusedTextEdited("abc", 3, 3);  // the button has the focus: nothing
  // Takes the focus off both, which logs the button's loss; the next batch then gives it to the
  // field.
  apply({buttonNode(), fieldNode("ab", 2)});
  field.flags |= kFlutterSemanticsFlagIsFocused;
  apply({field});
  // Told at once, as one character inserted at 2. The caret below already reads 3 although the
  // application has sent no new node.
  tree.FocusedTextEdited("abc", 3, 3);
  EXPECT_EQ(atk_text_get_caret_offset(ATK_TEXT(fieldObject)), 3);
  field.value = "abc";
  field.textSelectionBase = field.textSelectionExtent = 3;
  // The node now matches what was already told, so there is no difference left to signal.
  apply({field});  // the application catches up: not told again
  EXPECT_EQ(heard,
            (std::vector<std::string>{"button focused off", "field focused on", "insert 2 1 c"}));
  for (AtkObject* o : {buttonObject, fieldObject}) g_object_unref(o);
}

// What the whole updates add: a heading's rank as the "level" attribute readers look for,
// a tooltip as the description, the identifier as the accessible id; and each follows the
// application's changes.
TEST_F(AccessibleTreeTest, HeadingLevelTooltipAndIdentifierReachTheObjects) {
  SemanticsNode heading{.id = 1, .label = "Settings"};
  heading.headingLevel = 2;
  heading.identifier = "settings-title";
  SemanticsNode button = buttonNode();
  // buttonNode() comes with id 1, which the heading has here.
  button.id = 2;
  button.tooltip = "Saves the file";
  apply({SemanticsNode{.id = 0, .children = {1, 2}}, heading, button});
  // Gives an empty string when the attribute is absent, and copies the value out before the set
  // that owns it is freed.
  auto attribute = [](AtkObject* o, const char* name) -> std::string {
    AtkAttributeSet* set = atk_object_get_attributes(o);
    std::string value;
    for (GSList* l = set; l != nullptr; l = l->next) {
      auto* a = static_cast<AtkAttribute*>(l->data);
      if (std::string(a->name) == name) value = a->value;
    }
    atk_attribute_set_free(set);
    return value;
  };
  AtkObject* h = child(0);
  AtkObject* b = child(1);
  // No header flag is set: the level alone makes it a heading.
  EXPECT_EQ(atk_object_get_role(h), ATK_ROLE_HEADING);
  EXPECT_EQ(attribute(h, "level"), "2");
  EXPECT_STREQ(atk_object_get_accessible_id(h), "settings-title");
  EXPECT_EQ(attribute(b, "level"), "");
  EXPECT_STREQ(atk_object_get_name(b), "Save");
  EXPECT_STREQ(atk_object_get_description(b), "Saves the file");

  heading.headingLevel = 3;
  heading.identifier = "title";
  button.hint = "Double tap to save";
  // The same two objects are asked again afterwards, so changes must reach objects a reader
  // already holds. The tooltip is still set, but a hint takes its place as the description.
  apply({heading, button});
  EXPECT_EQ(attribute(h, "level"), "3");
  EXPECT_STREQ(atk_object_get_accessible_id(h), "title");
  EXPECT_STREQ(atk_object_get_description(b), "Double tap to save");
  g_object_unref(h);
  g_object_unref(b);
}

}  // namespace
}  // namespace ferrowind::accessibility
