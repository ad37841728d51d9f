// The stand-in's semantics: the scenario step reaches the host's callbacks as engine
// records and a batch end, enabling and actions are recorded, and the demo describes its
// widgets and counts a tap on its button as a click.
#include <gtest/gtest.h>

#include <mutex>

#include "embedder/semantics_node.h"
#include "tests/standin/test_host.h"

namespace ferrowind::standin::testing {
namespace {

using embedder::SemanticsNode;

// What the host's semantics callbacks received; the engine calls them on the test's thread
// (inside Pump), the lock only keeps the sanitizer's view simple.
struct Received {
  std::mutex mu;
  std::vector<SemanticsNode> nodes;           // batch ends included (id -1)
  // Parallel to `nodes` and `sizes`: index i in all three describes the same record, which is why
  // one callback fills them together.
  std::vector<std::vector<int32_t>> hitTest;  // per node
  std::vector<size_t> sizes;                  // struct_size per node
  int actionBatchEnds = 0;
};
// The callbacks reach the record through this pointer, because the user data that TestHost::Run
// passes is the host itself. It is null outside a test, and both callbacks dereference it
// unchecked, so the engine must be down before TearDown; a host local to the test body ensures
// that through its destructor.
Received* received = nullptr;

void OnNode(const FlutterSemanticsNode* node, void*) {
  std::lock_guard<std::mutex> lock(received->mu);
  received->nodes.push_back(SemanticsNode::FromEngine(*node));
  received->sizes.push_back(node->struct_size);
  // Copies the array, since the pointer belongs to the engine's record. With a child_count of 0
  // the range is empty, so a batch end also adds an entry and the indexes stay aligned.
  received->hitTest.emplace_back(node->children_in_hit_test_order,
                                 node->children_in_hit_test_order + node->child_count);
}

void OnCustomAction(const FlutterSemanticsCustomAction* action, void*) {
  std::lock_guard<std::mutex> lock(received->mu);
  // Other custom actions are ignored; only the closing record of a batch is counted.
  if (action->id == kFlutterSemanticsCustomActionIdBatchEnd) ++received->actionBatchEnds;
}

class StandinSemanticsTest : public ::testing::Test {
 protected:
  void SetUp() override { received = &got; }
  void TearDown() override { received = nullptr; }

  // The hook runs after the host has filled in its defaults and just before the engine starts, so
  // the callbacks are in place for the first update.
  FlutterEngineResult Run(TestHost& host) {
    return host.Run([](FlutterRendererConfig&, FlutterProjectArgs& args) {
      args.update_semantics_node_callback = OnNode;
      args.update_semantics_custom_action_callback = OnCustomAction;
    });
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(got.mu);
    return got.nodes.size();
  }
  // Returns a copy, so records that arrive later cannot move or change what a test is looking at.
  std::vector<SemanticsNode> nodes() {
    std::lock_guard<std::mutex> lock(got.mu);
    return got.nodes;
  }

  Received got;
};

TEST_F(StandinSemanticsTest, StepSendsEngineRecordsAndABatchEnd) {
  TestHost host(
      R"(semantics [{"id":0,"rect":[0,0,100,50],"children":[2,1]},)"
      R"({"id":1,"flags":8,"actions":1,"label":"OK","transform":[1,0,5,0,1,6,0,0,1]},)"
      R"({"id":2,"value":"ab","hint":"h","text_selection_base":1,"text_selection_extent":2}])"
      "\n");
  ASSERT_EQ(Run(host), kSuccess);
  // Three nodes and one batch end make four records. The count is compared exactly, so a surplus
  // record delivered in the same round would let the wait time out.
  ASSERT_TRUE(host.Pump([&] { return count() == 4; }));
  const auto n = nodes();
  EXPECT_EQ(n[0].id, 0);
  EXPECT_EQ(n[0].rect, (embedder::SemanticsRect{0, 0, 100, 50}));
  EXPECT_EQ(n[0].children, (std::vector<int32_t>{2, 1}));
  // The scenario lists the children as 2, 1 and gives no separate hit-test order, so 1, 2 is
  // expected here.
  EXPECT_EQ(got.hitTest[0], (std::vector<int32_t>{1, 2}));  // the reverse
  // The scenario gives raw bit values: flags 8 is 1 << 3, the button bit, and actions 1 is 1 << 0,
  // the tap bit.
  EXPECT_EQ(n[1].flags, static_cast<uint32_t>(kFlutterSemanticsFlagIsButton));
  EXPECT_EQ(n[1].actions, static_cast<uint32_t>(kFlutterSemanticsActionTap));
  EXPECT_EQ(n[1].label, "OK");
  // Nine values in row order: 5 and 6 end the first two rows, which makes this a shift by (5, 6).
  EXPECT_EQ(n[1].transform, (embedder::SemanticsTransform{1, 0, 5, 0, 1, 6, 0, 0, 1}));
  // Node 0 names no transform, and the default must be the identity rather than all zeros, which
  // would collapse the node to a point.
  EXPECT_EQ(n[0].transform, embedder::IdentityTransform);
  EXPECT_EQ(n[2].value, "ab");
  EXPECT_EQ(n[2].hint, "h");
  EXPECT_EQ(n[2].textSelectionBase, 1);
  EXPECT_EQ(n[2].textSelectionExtent, 2);
  EXPECT_EQ(n[3].id, kFlutterSemanticsNodeIdBatchEnd);
  // Covers the batch end too, since OnNode stores a size for every record it gets.
  for (size_t size : got.sizes) EXPECT_EQ(size, sizeof(FlutterSemanticsNode));
  EXPECT_EQ(got.actionBatchEnds, 1);
}

TEST_F(StandinSemanticsTest, EnablingAndActionsAreRecorded) {
  TestHost host(R"(semantics [{"id":0,"children":[3]},{"id":3}])" "\n");
  ASSERT_EQ(Run(host), kSuccess);
  // Two nodes and the batch end. The tree is delivered before any action refers to node 3.
  ASSERT_TRUE(host.Pump([&] { return count() == 3; }));
  ASSERT_EQ(FlutterEngineUpdateSemanticsEnabled(host.engine(), true), kSuccess);
  // The first byte is below 0x10 on purpose: the transcript must keep the leading zeros and write
  // "0701", not "71".
  const uint8_t data[] = {0x07, 0x01};
  ASSERT_EQ(FlutterEngineDispatchSemanticsAction(host.engine(), 3,
                                                 kFlutterSemanticsActionSetSelection, data, 2),
            kSuccess);
  // An action without data must leave the "hex" key out altogether, not record an empty string.
  ASSERT_EQ(FlutterEngineDispatchSemanticsAction(host.engine(), 0, kFlutterSemanticsActionTap,
                                                 nullptr, 0),
            kSuccess);
  ASSERT_EQ(FlutterEngineUpdateSemanticsEnabled(host.engine(), false), kSuccess);
  // There is no Pump after the calls, so the events must already be in the transcript when the
  // calls return.
  const auto enabled = host.EventsNamed("semantics_enabled");
  ASSERT_EQ(enabled.size(), 2u);
  EXPECT_EQ(enabled[0]["enabled"], true);
  EXPECT_EQ(enabled[1]["enabled"], false);
  const auto actions = host.EventsNamed("semantics_action");
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0]["id"], 3);
  EXPECT_EQ(actions[0]["action"], kFlutterSemanticsActionSetSelection);
  EXPECT_EQ(actions[0]["hex"], "0701");
  EXPECT_FALSE(actions[1].contains("hex"));
  EXPECT_TRUE(host.EventsNamed("violation").empty());
}

TEST_F(StandinSemanticsTest, DemoDescribesItselfAndCountsATapAsAClick) {
  TestHost host(std::nullopt);
  ASSERT_EQ(Run(host), kSuccess);
  // At a pixel ratio of 1.0 the 800 x 600 window gives the root node's expected rectangle
  // directly.
  FlutterWindowMetricsEvent metrics{sizeof(FlutterWindowMetricsEvent), 800, 600, 1.0};
  ASSERT_EQ(FlutterEngineSendWindowMetricsEvent(host.engine(), &metrics), kSuccess);
  // Four messages from the demo show that it is up and running; without this wait the zero count
  // below would prove nothing.
  ASSERT_TRUE(host.Pump([&] { return host.received().size() >= 4; }));
  // Nothing is described until the host asks.
  EXPECT_EQ(count(), 0u);
  ASSERT_EQ(FlutterEngineUpdateSemanticsEnabled(host.engine(), true), kSuccess);
  // Records pile up over all updates, so the same button can occur several times. The last match
  // carries its newest label.
  auto button = [&]() -> std::optional<SemanticsNode> {
    std::optional<SemanticsNode> last;
    for (const SemanticsNode& n : nodes()) {
      if (n.Has(kFlutterSemanticsFlagIsButton)) last = n;
    }
    return last;
  };
  ASSERT_TRUE(host.Pump([&] { return button().has_value(); }));
  const SemanticsNode first = *button();
  EXPECT_EQ(first.label, "Clicks: 0");
  EXPECT_TRUE(first.Offers(kFlutterSemanticsActionTap));
  const auto all = nodes();
  const bool hasField = std::any_of(all.begin(), all.end(), [](const SemanticsNode& n) {
    return n.Has(kFlutterSemanticsFlagIsTextField);
  });
  EXPECT_TRUE(hasField);
  EXPECT_EQ(all.front().id, 0);
  EXPECT_EQ(all.front().rect, (embedder::SemanticsRect{0, 0, 800, 600}));

  ASSERT_EQ(FlutterEngineDispatchSemanticsAction(host.engine(), static_cast<uint64_t>(first.id),
                                                 kFlutterSemanticsActionTap, nullptr, 0),
            kSuccess);
  // The new label has to come back as a fresh node record. The dereference holds because records
  // are never removed, so once a button was found there is always one.
  ASSERT_TRUE(host.Pump([&] { return button()->label == "Clicks: 1"; }));
  EXPECT_TRUE(host.EventsNamed("violation").empty());
}

}  // namespace
}  // namespace ferrowind::standin::testing
