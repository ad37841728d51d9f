// Whole semantics updates: a host that sets update_semantics_callback2 gets the tree as one
// update of FlutterSemanticsNode2 records (heading level, identifier, tooltip, the flags as
// the current record), recorded as `semantics_update`; actions per view; and the engine's
// refusal of more than one group of semantics callbacks.
#include <gtest/gtest.h>

#include <mutex>

#include "embedder/semantics_node.h"
#include "tests/standin/test_host.h"

// C linkage, so that the direct calls below bind to the unmangled exported name.
extern "C" FlutterEngineResult FlutterEngineSendSemanticsAction(
    FlutterEngine engine, const FlutterSendSemanticsActionInfo* info);

namespace ferrowind::standin::testing {
namespace {

using embedder::SemanticsNode;

// What OnUpdate saw. `nodes` and `views` get one entry per update, but `sizes` and
// `deprecatedFlags` are flat lists with one entry per node over all updates, so an index into them
// matches an index into `nodes[0]` only for the first update.
struct Updates {
  std::mutex mu;
  std::vector<std::vector<SemanticsNode>> nodes;  // per update
  std::vector<size_t> sizes;                      // each node's struct_size
  std::vector<int64_t> views;
  std::vector<uint32_t> deprecatedFlags;
};
// The engine's user data is the TestHost, not the fixture, so OnUpdate finds its record through
// this pointer. It is set before a test body runs and cleared after; a host local to that body has
// shut its engine down by then.
Updates* updates = nullptr;

// Fills all four lists under one hold of the lock, so whoever sees the new count finds the node
// sizes, flags and view of that update too.
void OnUpdate(const FlutterSemanticsUpdate2* update, void*) {
  std::lock_guard<std::mutex> lock(updates->mu);
  std::vector<SemanticsNode> nodes;
  for (size_t i = 0; i < update->node_count; ++i) {
    nodes.push_back(SemanticsNode::FromEngine2(*update->nodes[i]));
    updates->sizes.push_back(update->nodes[i]->struct_size);
    updates->deprecatedFlags.push_back(update->nodes[i]->flags__deprecated__);
  }
  updates->nodes.push_back(std::move(nodes));
  updates->views.push_back(update->view_id);
}

// Does nothing: the groups test needs only a non-null pointer for the older callback.
void OnLegacyNode(const FlutterSemanticsNode*, void*) {}

class StandinSemanticsUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override { updates = &got; }
  void TearDown() override { updates = nullptr; }
  // Adds only the whole-update callback to the host's defaults, so a successful run shows that
  // this callback is enough by itself.
  FlutterEngineResult Run(TestHost& host) {
    return host.Run([](FlutterRendererConfig&, FlutterProjectArgs& args) {
      args.update_semantics_callback2 = OnUpdate;
    });
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(got.mu);
    return got.nodes.size();
  }
  Updates got;
};

// The scenario's third node takes its flags from the header's constants, joined into the text as
// one decimal number; the other values are literals that the checks repeat.
TEST_F(StandinSemanticsUpdateTest, TheTreeComesAsOneUpdateWithTheCurrentNodeMembers) {
  TestHost host(
      R"(semantics [{"id":0,"children":[1,2]},)"
      R"({"id":1,"label":"Settings","heading_level":2,"flags":512,"identifier":"title"},)"
      R"({"id":2,"label":"Save","tooltip":"Saves the file","flags":)" +
      std::to_string(kFlutterSemanticsFlagIsButton | kFlutterSemanticsFlagHasEnabledState |
                     kFlutterSemanticsFlagIsEnabled | kFlutterSemanticsFlagIsFocusable) +
      "}]\n");
  ASSERT_EQ(Run(host), kSuccess);
  // The count is looked at after each batch of tasks and must be exactly 1: a batch that brought
  // two updates would step past it, and Pump would time out.
  ASSERT_TRUE(host.Pump([&] { return count() == 1; }));
  const std::vector<SemanticsNode> nodes = got.nodes[0];
  ASSERT_EQ(nodes.size(), 3u);  // no batch-end record in a whole update
  EXPECT_EQ(got.views[0], 0);
  for (size_t size : got.sizes) EXPECT_EQ(size, sizeof(FlutterSemanticsNode2));
  EXPECT_EQ(nodes[0].children, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(nodes[1].headingLevel, 2);
  EXPECT_EQ(nodes[1].identifier, "title");
  EXPECT_EQ(nodes[2].tooltip, "Saves the file");
  // The current flags record and the older bits say the same.
  EXPECT_EQ(nodes[2].flags, got.deprecatedFlags[2]);
  // 512 is 1 << 9, the header flag. The heading level of 2 travels in its own member and adds no
  // bit here.
  EXPECT_EQ(nodes[1].flags, static_cast<uint32_t>(kFlutterSemanticsFlagIsHeader));

  const auto recorded = host.EventsNamed("semantics_update");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["view_id"], 0);
  const auto& n1 = recorded[0]["nodes"][1];
  EXPECT_EQ(n1["id"], 1);
  EXPECT_EQ(n1["heading_level"], 2);
  EXPECT_EQ(n1["identifier"], "title");
  EXPECT_EQ(n1["label"], "Settings");
  EXPECT_EQ(recorded[0]["nodes"][2]["tooltip"], "Saves the file");
  EXPECT_EQ(recorded[0]["nodes"][0]["children"], nlohmann::json::array({1, 2}));
}

// Node 4 declares `"actions":1`, the tap bit, so the tap sent to it below is one it supports.
TEST_F(StandinSemanticsUpdateTest, ActionsNameTheirViewAndOnlyTheImplicitOneIsShown) {
  TestHost host(R"(semantics [{"id":0,"children":[4]},{"id":4,"actions":1}])" "\n");
  ASSERT_EQ(Run(host), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return count() == 1; }));
  ASSERT_EQ(FlutterEngineUpdateSemanticsEnabled(host.engine(), true), kSuccess);
  const uint8_t data[] = {0x01};
  // In member order: struct size, view 0, node 4, the action, its data and the data's length of 1
  // byte.
  FlutterSendSemanticsActionInfo info{sizeof(FlutterSendSemanticsActionInfo), 0, 4,
                                      kFlutterSemanticsActionTap, data, 1};
  EXPECT_EQ(FlutterEngineSendSemanticsAction(host.engine(), &info), kSuccess);
  EXPECT_TRUE(host.EventsNamed("violation").empty());
  // Only the view changes, so the refusal can come from nothing else.
  info.view_id = 3;
  EXPECT_EQ(FlutterEngineSendSemanticsAction(host.engine(), &info), kInvalidArguments);
  const auto actions = host.EventsNamed("semantics_action");
  // The refused action is recorded as well as the accepted one; the single violation below belongs
  // to it, since there was none after the first.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0]["view_id"], 0);
  EXPECT_EQ(actions[0]["id"], 4);
  EXPECT_EQ(actions[0]["hex"], "01");
  EXPECT_EQ(actions[1]["view_id"], 3);
  const auto violations = host.EventsNamed("violation");
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_EQ(violations[0]["rule"], "semantics-action-unknown");
}

TEST(StandinSemanticsGroups, TheWholeUpdateAndTheOlderPairTogetherAreRefused) {
  TestHost host("sleep 0\n");
  EXPECT_EQ(host.Run([](FlutterRendererConfig&, FlutterProjectArgs& args) {
              args.update_semantics_callback2 = OnUpdate;
              args.update_semantics_node_callback = OnLegacyNode;
            }),
            kInvalidArguments);
  // A refused run leaves the handle null, which also keeps the host's destructor from shutting
  // anything down.
  EXPECT_EQ(host.engine(), nullptr);
}

}  // namespace
}  // namespace ferrowind::standin::testing
