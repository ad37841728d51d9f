/*
 * Calls the entry points meant for the engine directly, with hand-built engine records and no
 * engine running, and checks what reaches the host record and what is answered. Where a host
 * record is needed, a FlutterEngine on the stack gets its callbacks, and the address of a pointer
 * to it, box, is passed as user data; the entry point follows both steps to the record. Several
 * engine structs carry their own size, and tests shorten it to play an older engine. Addresses
 * such as 1 stand where nothing may be read, so that following one would likely crash the test.
 */
#include "embedder/embedder_proxy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "embedder/embedder.h"

namespace ferrowind::embedder {
namespace {

TEST(ProxyTest, ExternalTextureFrameFillsTheWholeRecordOrNothing) {
  FlutterEngine engine;
  FlutterEngine* box = &engine;
  std::optional<FlutterOpenGLTexture> frame;
  int64_t gotId = 0;
  size_t gotWidth = 0, gotHeight = 0;
  engine.GLExternalTextureFrameCallback = [&](int64_t id, size_t w, size_t h) {
    gotId = id, gotWidth = w, gotHeight = h;
    return frame;
  };
  int userData = 0;
  auto destroy = [](void*) {};
  // Every field differs from its zero value, so an untouched field and a cleared one can be told
  // apart.
  const ::FlutterOpenGLTexture sentinel{11, 22, 33, &userData, destroy, 44, 55};

  ::FlutterOpenGLTexture out = sentinel;
  EXPECT_FALSE(proxy_gl_external_texture_frame_callback(&box, 7, 640, 480, &out));
  EXPECT_EQ((std::tuple{out.target, out.name, out.format, out.width, out.height}),
            (std::tuple{11u, 22u, 33u, size_t{44}, size_t{55}}));
  EXPECT_EQ((std::tuple{gotId, gotWidth, gotHeight}), (std::tuple{int64_t{7}, size_t{640}, size_t{480}}));

  // The record has no struct_size: every byte is the host's, and the frame's own size goes
  // in it rather than the size asked for.
  frame = FlutterOpenGLTexture{0x0DE1, 5, 0x8058, 320, 200};
  EXPECT_TRUE(proxy_gl_external_texture_frame_callback(&box, 7, 640, 480, &out));
  EXPECT_EQ((std::tuple{out.target, out.name, out.format, out.width, out.height}),
            (std::tuple{0x0DE1u, 5u, 0x8058u, size_t{320}, size_t{200}}));
  // out still held the sentinel's pointers before this call, so null here means that they were
  // overwritten.
  EXPECT_EQ(out.user_data, nullptr);
  EXPECT_EQ(out.destruction_callback, nullptr);
}

TEST(ProxyTest, SemanticsRecordsAreCopiedAsFarAsTheEngineFilledThem) {
  FlutterEngine engine;
  FlutterEngine* box = &engine;
  std::vector<SemanticsNode> got;
  engine.SemanticsNodeUpdate = [&](const SemanticsNode& n) { got.push_back(n); };
  const int32_t children[] = {4, 2};
  ::FlutterSemanticsNode node{};
  node.id = 3;
  node.flags = kFlutterSemanticsFlagIsButton;
  node.actions = kFlutterSemanticsActionTap;
  node.label = "OK";
  node.value = nullptr;  // absent texts read as empty
  node.rect = {1, 2, 3, 4};
  // The matrix is not symmetric: read with rows and columns swapped, 5 and 6 would land in the
  // last row.
  node.transform = {2, 0, 5, 0, 2, 6, 0, 0, 1};
  node.child_count = 2;
  node.children_in_traversal_order = children;
  node.custom_accessibility_actions_count = 3;  // a forged count with no list
  node.tooltip = "Saves";

  node.struct_size = sizeof(::FlutterSemanticsNode);
  proxy_update_semantics_node_callback(&node, &box);
  // An engine from before the tooltip: the field lies past its record.
  node.struct_size = offsetof(::FlutterSemanticsNode, tooltip);
  // The same node is sent again: its tooltip pointer is still set, but the record now ends just
  // where that field begins, so the host reads it as empty and keeps the label.
  proxy_update_semantics_node_callback(&node, &box);
  // The batch end: nothing but the id is read, whatever else the record holds.
  ::FlutterSemanticsNode end{};
  // struct_size stays zero in this record, and the id is read all the same.
  end.id = kFlutterSemanticsNodeIdBatchEnd;
  end.label = reinterpret_cast<const char*>(1);
  end.child_count = 99;
  end.children_in_traversal_order = reinterpret_cast<const int32_t*>(1);
  proxy_update_semantics_node_callback(&end, &box);

  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, 3);
  EXPECT_EQ(got[0].label, "OK");
  EXPECT_EQ(got[0].value, "");
  EXPECT_EQ(got[0].rect, (SemanticsRect{1, 2, 3, 4}));
  EXPECT_EQ(got[0].transform, (SemanticsTransform{2, 0, 5, 0, 2, 6, 0, 0, 1}));
  EXPECT_EQ(got[0].children, (std::vector<int32_t>{4, 2}));
  // The count is 3 but the list is null, so no entry is read.
  EXPECT_TRUE(got[0].customActions.empty());
  EXPECT_EQ(got[0].tooltip, "Saves");
  EXPECT_EQ(got[1].tooltip, "");
  EXPECT_EQ(got[1].label, "OK");
  EXPECT_EQ(got[2].id, SemanticsBatchEnd);
  EXPECT_TRUE(got[2].label.empty() && got[2].children.empty());
}

TEST(ProxyTest, EntryPointsForwardThroughTheBox) {
  FlutterEngine engine;
  FlutterEngine* box = &engine;
  // As an unsigned 32-bit value -1 becomes 4294967295, the 0xffffffff expected below.
  engine.GLFboCallback = [] { return -1; };
  engine.GLMakeCurrent = [] { return true; };
  // Opposite answers from the two context callbacks show that neither entry point calls the
  // other's.
  engine.GLClearCurrent = [] { return false; };
  std::string asked;
  int symbol = 0;
  engine.GLProcResolver = [&](const std::string& name) -> void* {
    asked = name;
    return &symbol;
  };
  FlutterTask posted{};
  uint64_t target = 0;
  engine.TaskRunnerPostTask = [&](FlutterTask t, uint64_t when) { posted = t, target = when; };

  EXPECT_EQ(proxy_fbo_callback(&box), 0xffffffffu);  // same bits
  EXPECT_TRUE(proxy_make_current(&box));
  EXPECT_FALSE(proxy_clear_current(&box));
  EXPECT_EQ(proxy_gl_proc_resolver(&box, "glClear"), &symbol);
  EXPECT_EQ(asked, "glClear");
  // The runner is a made-up address that is carried along and not followed; 9 is the task number
  // and 1234 the target time.
  proxy_post_task_callback(FlutterTask{reinterpret_cast<FlutterTaskRunner>(0x40), 9}, 1234, &box);
  EXPECT_EQ(posted.task, 9u);
  EXPECT_EQ(target, 1234u);
}

// A record with no callbacks set plays a host that leaves some out: each entry point must check
// before it calls. False, 0 or null is the answer, and the two calls without a result pass by
// returning.
TEST(ProxyTest, UnsetFieldsAnswerNegativelyInsteadOfCrashing) {
  FlutterEngine engine;
  FlutterEngine* box = &engine;
  ::FlutterOpenGLTexture out{};
  EXPECT_FALSE(proxy_make_current(&box));
  EXPECT_FALSE(proxy_runs_task_on_current_thread_callback(&box));
  EXPECT_EQ(proxy_fbo_callback(&box), 0u);
  EXPECT_EQ(proxy_gl_proc_resolver(&box, "glClear"), nullptr);
  EXPECT_FALSE(proxy_gl_external_texture_frame_callback(&box, 1, 1, 1, &out));
  proxy_post_task_callback(FlutterTask{}, 0, &box);
  FlutterPlatformMessage m{sizeof(FlutterPlatformMessage), "c", nullptr, 0, nullptr};
  proxy_platform_message_callback(&m, &box);
}

TEST(ProxyTest, PlatformMessageIsCopiedOut) {
  FlutterEngine engine;
  FlutterEngine* box = &engine;
  std::shared_ptr<PlatformMessage> got;
  engine.PlatfromMessage = [&](std::shared_ptr<PlatformMessage> m) { got = std::move(m); };
  uint8_t bytes[] = {1, 2, 3};
  std::string channel = "flutter/platform";
  // Not a real handle: it is kept as a number and never followed.
  auto* handle = reinterpret_cast<const FlutterPlatformMessageResponseHandle*>(0x5550);
  FlutterPlatformMessage m{sizeof(FlutterPlatformMessage), channel.c_str(), bytes, 3, handle};
  proxy_platform_message_callback(&m, &box);
  // The new text is shorter and goes into the same string, so a message that kept the pointer
  // would no longer show the old channel.
  channel = "overwritten";
  bytes[0] = 9;  // the engine's buffers are not used after the call
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Channel, "flutter/platform");
  EXPECT_EQ(got->Message, (internal::Bytes{1, 2, 3}));
  EXPECT_EQ(got->ResponseHandle, 0x5550u);

  // With a null buffer and size 0 the message is empty, and a null handle means that no answer is
  // expected.
  FlutterPlatformMessage empty{sizeof(FlutterPlatformMessage), "c", nullptr, 0, nullptr};
  proxy_platform_message_callback(&empty, &box);
  EXPECT_TRUE(got->Message.empty());
  EXPECT_FALSE(got->ExpectsResponse());
}

// The engine hands back whatever address it was given; one that is not an outstanding box
// (answered already, or never made) must not be read, so its owner field is never followed.
TEST(ProxyTest, ReplyToAnAddressThatIsNoOutstandingBoxIsIgnored) {
  bool called = false;
  DataCallback callback{[&](internal::Bytes) { called = true; }};
  // Laid out like a real box with a working callback, so called would turn true if this address
  // were taken for an outstanding box; its owner is address 16, which holds no record.
  FlutterEngine::ReplyBox stray{&callback, reinterpret_cast<const FlutterEngine*>(uintptr_t{16})};
  const uint8_t data[] = {1};
  proxy_desktop_binary_reply(data, sizeof data, &stray);
  proxy_desktop_binary_reply(data, sizeof data, nullptr);
  EXPECT_FALSE(called);
}

// A whole update is read as far as each of the engine's records goes: the update, each node
// and its flags record; pointers past a record's end are never followed.
TEST(ProxyTest, WholeSemanticsUpdatesAreReadWithinEachRecordsSize) {
  FlutterEngine engine;
  FlutterEngine* box = &engine;
  std::vector<SemanticsNode> nodes;
  std::vector<SemanticsCustomAction> actions;
  engine.SemanticsNodeUpdate = [&](const SemanticsNode& n) { nodes.push_back(n); };
  engine.SemanticsCustomActionUpdate = [&](const SemanticsCustomAction& a) { actions.push_back(a); };
  const auto* wild = reinterpret_cast<const char*>(uintptr_t{1});

  FlutterSemanticsFlags flags{};
  flags.struct_size = sizeof(FlutterSemanticsFlags);
  flags.is_button = true;
  flags.is_focused = kFlutterTristateTrue;
  flags.is_enabled = kFlutterTristateFalse;
  FlutterSemanticsNode2 heading{};
  heading.struct_size = sizeof(FlutterSemanticsNode2);
  heading.id = 0;
  heading.flags__deprecated__ = kFlutterSemanticsFlagIsHeader;  // the current record wins
  heading.flags2 = &flags;
  heading.label = "Settings";
  heading.tooltip = "All settings";
  heading.heading_level = 2;
  heading.identifier = "settings-title";
  // An engine's record that ends before the tooltip: the later fields hold garbage.
  FlutterSemanticsNode2 older{};
  older.struct_size = offsetof(FlutterSemanticsNode2, tooltip);
  older.id = 7;
  older.flags__deprecated__ = kFlutterSemanticsFlagIsLink;
  older.label = "Help";
  older.tooltip = wild;
  older.heading_level = 4;
  older.identifier = wild;
  // Lies past the shortened record too, so the deprecated flags are used for this node.
  older.flags2 = reinterpret_cast<FlutterSemanticsFlags*>(uintptr_t{1});
  // The list counts three entries, one of them null; that one is skipped, leaving two nodes.
  FlutterSemanticsNode2* list[] = {&heading, nullptr, &older};
  FlutterSemanticsCustomAction2 custom{sizeof(FlutterSemanticsCustomAction2), 9,
                                       kFlutterSemanticsActionTap, "Archive", "Moves it away"};
  FlutterSemanticsCustomAction2* customList[] = {&custom};
  FlutterSemanticsUpdate2 update{sizeof(FlutterSemanticsUpdate2), 3, list, 1, customList, 0};
  proxy_update_semantics_callback2(&update, &box);

  ASSERT_EQ(nodes.size(), 3u);  // the two nodes, then the batch end
  // Being focused also implies focusable, and a false enabled state sets the has-state bit without
  // the enabled bit; that is why four bits are expected from three fields.
  EXPECT_EQ(nodes[0].flags, static_cast<uint32_t>(kFlutterSemanticsFlagIsButton |
                                                  kFlutterSemanticsFlagIsFocusable |
                                                  kFlutterSemanticsFlagIsFocused |
                                                  kFlutterSemanticsFlagHasEnabledState));
  EXPECT_EQ(nodes[0].headingLevel, 2);
  EXPECT_EQ(nodes[0].identifier, "settings-title");
  EXPECT_EQ(nodes[0].tooltip, "All settings");
  EXPECT_EQ(nodes[1].id, 7);
  EXPECT_EQ(nodes[1].flags, static_cast<uint32_t>(kFlutterSemanticsFlagIsLink));
  EXPECT_EQ(nodes[1].label, "Help");
  EXPECT_EQ(nodes[1].headingLevel, 0);
  EXPECT_EQ(nodes[1].identifier, "");
  EXPECT_EQ(nodes[1].tooltip, "");
  EXPECT_EQ(nodes[2].id, SemanticsBatchEnd);
  ASSERT_EQ(actions.size(), 2u);  // custom actions come first, so nodes find their labels
  EXPECT_EQ(actions[0].label, "Archive");
  EXPECT_EQ(actions[1].id, SemanticsBatchEnd);

  // Another view's update is not this host's; an update record that ends before its
  // custom actions has none (and is the implicit view's).
  nodes.clear();
  actions.clear();
  update.view_id = 5;
  // An update for view 5 brings no nodes, not even their batch end.
  proxy_update_semantics_callback2(&update, &box);
  EXPECT_TRUE(nodes.empty());
  // view_id still says 5 and the count still 1, but both now lie past the record's end: the view
  // counts as the implicit one and the actions as none, so just their batch end arrives.
  update.struct_size = offsetof(FlutterSemanticsUpdate2, custom_action_count);
  update.custom_actions = reinterpret_cast<FlutterSemanticsCustomAction2**>(uintptr_t{1});
  proxy_update_semantics_callback2(&update, &box);
  EXPECT_EQ(nodes.size(), 3u);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].id, SemanticsBatchEnd);
}

TEST(ProxyTest, CurrentFlagsRecordsShorterThanTheHostsReadAsFarAsTheyGo) {
  FlutterSemanticsFlags flags{};
  flags.is_checked = kFlutterCheckStateMixed;
  flags.is_toggled = kFlutterTristateTrue;
  flags.is_text_field = true;  // past the short record's end below
  flags.struct_size = offsetof(FlutterSemanticsFlags, is_button);
  // A mixed state sets the has-state and mixed bits but not the checked bit; a true toggle sets
  // both of its bits.
  EXPECT_EQ(flagBitsOf(flags),
            static_cast<uint32_t>(kFlutterSemanticsFlagHasCheckedState |
                                  kFlutterSemanticsFlagIsCheckStateMixed |
                                  kFlutterSemanticsFlagHasToggledState |
                                  kFlutterSemanticsFlagIsToggled));
  // With the full size the same field is read, so it was the size alone that hid it.
  flags.struct_size = sizeof(FlutterSemanticsFlags);
  EXPECT_TRUE(flagBitsOf(flags) & kFlutterSemanticsFlagIsTextField);
}

TEST(ProxyTest, FocusRequestsOfTheImplicitViewReachTheRecord) {
  FlutterEngine engine;
  FlutterEngine* box = &engine;
  std::vector<std::pair<bool, int32_t>> got;
  engine.ViewFocusChangeRequest = [&](bool focused, int32_t direction) {
    got.emplace_back(focused, direction);
  };
  FlutterViewFocusChangeRequest request{sizeof(FlutterViewFocusChangeRequest), 0, kUnfocused,
                                        kBackward};
  proxy_view_focus_change_request_callback(&request, &box);
  request.view_id = 2;
  proxy_view_focus_change_request_callback(&request, &box);
  request.view_id = 0;
  // The memory still says kBackward, but past the record's end it is not read and the direction
  // becomes kUndefined.
  request.struct_size = offsetof(FlutterViewFocusChangeRequest, direction);  // no direction
  proxy_view_focus_change_request_callback(&request, &box);
  proxy_view_focus_change_request_callback(nullptr, &box);
  // Of four requests two arrive: the one for another view and the null one are dropped.
  EXPECT_EQ(got, (std::vector<std::pair<bool, int32_t>>{{false, kBackward}, {false, kUndefined}}));
}

}  // namespace
}  // namespace ferrowind::embedder
