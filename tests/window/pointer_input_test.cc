/*
 * Checks how reports of cursor, button and wheel become pointer events for the engine, and what
 * they leave behind in the windowManager. Three of its fields carry over from one report to the
 * next: whether the pointer is added, the mask of held buttons, and the phase, which is kMove
 * while a button is held and kHover otherwise. A table sets these fields directly and applies one
 * stimulus to each combination; the later tests reach their states through sequences of calls,
 * where the order matters. Positions scale with the pixels per screen coordinate, wheel deltas
 * with the pixel ratio.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/window/pointer_input.h"

namespace ferrowind {
namespace {

constexpr int press = GLFW_PRESS;
constexpr int release = GLFW_RELEASE;
constexpr int repeat = GLFW_REPEAT;

// Phase and buttons of each event, the part of a sequence that the state machine decides.
struct PhaseButtons {
  int32_t phase;
  int64_t buttons;
  // Lets EXPECT_EQ compare whole vectors of these, so a missing or extra event fails as surely as
  // a wrong one.
  friend bool operator==(const PhaseButtons&, const PhaseButtons&) = default;
};

// Used by googletest to print the elements when a comparison fails.
std::ostream& operator<<(std::ostream& os, const PhaseButtons& e) {
  return os << "{phase " << e.phase << ", buttons " << e.buttons << "}";
}

std::vector<PhaseButtons> summary(const PointerEvents& events) {
  std::vector<PhaseButtons> out;
  for (const embedder::PointerEvent& e : events) out.push_back({e.Phase, e.Buttons});
  return out;
}

std::vector<int32_t> phases(const PointerEvents& events) {
  std::vector<int32_t> out;
  for (const embedder::PointerEvent& e : events) out.push_back(e.Phase);
  return out;
}

enum class Stimulus { Enter, Leave, Motion, Press, ReleaseLast };

// Gives all stimuli the same position, 5, 6, which the table's test then expects in the events.
PointerEvents apply(windowManager& m, Stimulus s) {
  switch (s) {
    case Stimulus::Enter:
      return cursorEnterEvents(m, true, 5, 6);
    case Stimulus::Leave:
      return cursorEnterEvents(m, false, 5, 6);
    case Stimulus::Motion:
      // Motion passes the manager's current phase back in, so the same report is a hover or a drag
      // depending on the buttons held before it.
      return pointerEvents(m, m.pointerPhase, 5, 6);
    case Stimulus::Press:
      // With the left button already held this is a further (right) button.
      return buttonPhaseEvents(m, press, m.pointerButton == 0 ? 1 : 2, 5, 6);
    case Stimulus::ReleaseLast:
      // Releases the left button, which is held alone in the rows that use this, so the mask goes
      // from 1 to 0 and the sequence ends in kUp.
      return buttonPhaseEvents(m, release, 1, 5, 6);
  }
  // No enumerator gets here; the return covers a value outside the enumeration.
  return {};
}

struct StateCase {
  const char* name;
  bool added;
  bool buttonHeld;  // the left button
  Stimulus stimulus;
  std::vector<int32_t> wantPhases;
  bool wantAdded;
  int32_t wantPointerPhase;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class PointerStateTable : public testing::TestWithParam<StateCase> {};

TEST_P(PointerStateTable, SendsAndMoves) {
  const StateCase& c = GetParam();
  windowManager m(0);
  m.pointerCurrentlyAdded = c.added;
  m.pointerButton = c.buttonHeld ? 1 : 0;
  // Phase and mask have to agree, as they do after real button reports; a held button with kHover
  // would test a state that the functions do not produce.
  m.pointerPhase = c.buttonHeld ? kMove : kHover;

  const PointerEvents events = apply(m, c.stimulus);
  EXPECT_EQ(phases(events), c.wantPhases);
  EXPECT_EQ(m.pointerCurrentlyAdded, c.wantAdded);
  EXPECT_EQ(m.pointerPhase, c.wantPointerPhase);
  // Holds for events put in by the state machine as well: an add or a remove carries the position
  // of the report that caused it.
  for (const embedder::PointerEvent& e : events) {
    EXPECT_EQ(e.X, 5);
    EXPECT_EQ(e.Y, 6);
    EXPECT_EQ(e.SignalKind, kFlutterPointerSignalKindNone);
  }
}

// Leaving with no button held ends in kRemove, and a pointer that was never added is first added,
// so the engine sees a matched pair. A held button suppresses the leave. A press does not add the
// pointer: AbsentPress sends kDown alone, and the add comes with the next motion, as in
// AbsentDragMotion.
INSTANTIATE_TEST_SUITE_P(
    States, PointerStateTable,
    testing::Values(
        // not added, no button
        StateCase{"AbsentEnter", false, false, Stimulus::Enter, {kAdd}, true, kHover},
        StateCase{"AbsentLeave", false, false, Stimulus::Leave, {kAdd, kHover, kRemove}, false, kHover},
        StateCase{"AbsentMotion", false, false, Stimulus::Motion, {kAdd, kHover}, true, kHover},
        StateCase{"AbsentPress", false, false, Stimulus::Press, {kDown}, false, kMove},
        // added, no button
        StateCase{"AddedEnter", true, false, Stimulus::Enter, {}, true, kHover},
        StateCase{"AddedLeave", true, false, Stimulus::Leave, {kHover, kRemove}, false, kHover},
        StateCase{"AddedMotion", true, false, Stimulus::Motion, {kHover}, true, kHover},
        StateCase{"AddedPress", true, false, Stimulus::Press, {kDown}, true, kMove},
        // added, button held
        StateCase{"DragEnter", true, true, Stimulus::Enter, {}, true, kMove},
        StateCase{"DragLeave", true, true, Stimulus::Leave, {}, true, kMove},
        StateCase{"DragMotion", true, true, Stimulus::Motion, {kMove}, true, kMove},
        StateCase{"DragPress", true, true, Stimulus::Press, {kMove}, true, kMove},
        StateCase{"DragRelease", true, true, Stimulus::ReleaseLast, {kMove, kUp}, true, kHover},
        // not added, button held
        StateCase{"AbsentDragEnter", false, true, Stimulus::Enter, {kAdd}, true, kMove},
        StateCase{"AbsentDragLeave", false, true, Stimulus::Leave, {}, false, kMove},
        StateCase{"AbsentDragMotion", false, true, Stimulus::Motion, {kAdd, kMove}, true, kMove},
        StateCase{"AbsentDragPress", false, true, Stimulus::Press, {kMove}, false, kMove},
        StateCase{"AbsentDragRelease", false, true, Stimulus::ReleaseLast, {kMove, kUp}, false, kHover}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

// The release first sends a move that still carries button 1, then the up with no buttons.
TEST(PointerButtons, LeftClick) {
  windowManager m(0);
  PointerEvents events = buttonPhaseEvents(m, press, 1, 1, 1);
  const PointerEvents up = buttonPhaseEvents(m, release, 1, 1, 1);
  events.insert(events.end(), up.begin(), up.end());
  EXPECT_EQ(summary(events),
            (std::vector<PhaseButtons>{{kDown, 1}, {kMove, 1}, {kUp, 0}}));
}

TEST(PointerButtons, LeftAndRightOverlapping) {
  windowManager m(0);
  PointerEvents events;
  for (auto [action, bit] : {std::pair{press, 1}, {press, 2}, {release, 1}, {release, 2}}) {
    const PointerEvents step = buttonPhaseEvents(m, action, bit, 1, 1);
    events.insert(events.end(), step.begin(), step.end());
  }
  // The mask runs 1, 3, 2, 0. The second press is a move with 3, not another down. Releasing the
  // left sends a move with the old mask 3 and one with the new mask 2; releasing the right sends a
  // move with 2 and then the up, as the mask is now empty.
  EXPECT_EQ(summary(events), (std::vector<PhaseButtons>{
                                 {kDown, 1}, {kMove, 3}, {kMove, 3}, {kMove, 2}, {kMove, 2}, {kUp, 0}}));
  EXPECT_EQ(m.pointerButton, 0);
  EXPECT_EQ(m.pointerPhase, kHover);
}

// Reports that do not match the buttons held change nothing: a repeat, a release of a button
// that is not held (its press went elsewhere) and a second press of a held one.
TEST(PointerButtons, UnmatchedReportsChangeNothing) {
  struct Case {
    const char* name;
    int64_t held;
    int action;
    int64_t bit;
  };
  // The bit is compared with the mask: releasing 4 while 1 is held finds 1 & 4 = 0, and pressing 1
  // finds it already set.
  for (const Case& c : {Case{"repeat", 1, repeat, 1}, Case{"release not held", 0, release, 2},
                        Case{"release other than held", 1, release, 4},
                        Case{"second press", 1, press, 1}}) {
    SCOPED_TRACE(c.name);
    windowManager m(0);
    m.pointerButton = c.held;
    m.pointerPhase = c.held ? kMove : kHover;
    EXPECT_TRUE(buttonPhaseEvents(m, c.action, c.bit, 1, 1).empty());
    EXPECT_EQ(m.pointerButton, c.held);
    EXPECT_EQ(m.pointerPhase, c.held ? kMove : kHover);
  }
}

// Button n has the bit 1 << n, so 7 gives 128. GLFW's buttons end at 7, and a number outside 0 to
// 7 has no bit.
TEST(PointerButtons, BitOfEachGlfwButton) {
  const std::vector<std::pair<int, std::optional<int64_t>>> cases = {
      {0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {7, 128}, {8, std::nullopt}, {-1, std::nullopt}};
  for (const auto& [button, want] : cases) {
    EXPECT_EQ(pointerButtonBit(button), want) << "button " << button;
  }
}

TEST(PointerPosition, ScaledByPixelsPerScreenCoordinate) {
  windowManager m(0);
  m.pixelsPerScreenCoordinate = 2;
  const PointerEvents events = pointerEvents(m, m.pointerPhase, 10, 20);
  // The add that precedes the first hover must be scaled too, so both events are checked: 10 * 2 =
  // 20 and 20 * 2 = 40.
  ASSERT_EQ(events.size(), 2u);  // add, hover
  for (const embedder::PointerEvent& e : events) {
    EXPECT_EQ(e.X, 20);
    EXPECT_EQ(e.Y, 40);
  }
}

TEST(PointerScroll, CarriesPhaseButtonsAndUnscaledDeltas) {
  windowManager m(0);
  m.pixelsPerScreenCoordinate = 2;
  const embedder::PointerEvent hover = scrollPointerEvent(m, 10, 20, 0, 100);
  EXPECT_EQ(hover.Phase, kHover);
  EXPECT_EQ(hover.SignalKind, kFlutterPointerSignalKindScroll);
  EXPECT_EQ(hover.X, 20);
  EXPECT_EQ(hover.Y, 40);
  EXPECT_EQ(hover.ScrollDeltaX, 0);
  EXPECT_EQ(hover.ScrollDeltaY, 100);
  EXPECT_EQ(hover.Buttons, 0);
  EXPECT_FALSE(m.pointerCurrentlyAdded);  // no add is sent before a scroll

  // Brings the phase to kMove and the mask to 1, which the next scroll event has to pick up.
  buttonPhaseEvents(m, press, 1, 10, 20);
  const embedder::PointerEvent drag = scrollPointerEvent(m, 10, 20, -30, 0);
  EXPECT_EQ(drag.Phase, kMove);
  EXPECT_EQ(drag.Buttons, 1);
  EXPECT_EQ(drag.ScrollDeltaX, -30);
}

// The delta is minus the offset times the scroll amount times the ratio: a notch down at 1.5 is 1
// * 100 * 1.5 = 150, and two notches up at 2 are -2 * 100 * 2 = -400. The last row gives 0.5 * 100
// * 2 = 100; scaling by ppsc as well would give 200.
TEST(PointerScroll, WheelNotchesGoThePixelRatioInPhysicalPixels) {
  struct Case {
    double pixelRatio, ppsc, scrollAmount, xoffset, yoffset, wantX, wantY;
  };
  const Case cases[] = {
      {1.0, 1, 100, 0, -1, 0, 100},     // a notch down
      {1.5, 1, 100, 0, -1, 0, 150},
      {2.0, 1, 100, 1, 2, -200, -400},  // left, and two notches up
      {1.5, 1, -100, 0, -1, 0, -150},   // a reversed scroll amount
      // Two pixels per screen coordinate do not scale the deltas: the ratio already counts
      // physical pixels.
      {2.0, 2, 100, 0, -0.5, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.pixelRatio << " ppsc " << c.ppsc);
    windowManager m(0);
    m.pixelRatio = c.pixelRatio;
    m.pixelsPerScreenCoordinate = c.ppsc;
    const embedder::PointerEvent e =
        wheelScrollEvent(m, 10, 20, c.xoffset, c.yoffset, c.scrollAmount);
    EXPECT_EQ(e.SignalKind, kFlutterPointerSignalKindScroll);
    // A zero offset may come out as -0.0, which compares equal to 0.
    EXPECT_EQ((std::pair{e.ScrollDeltaX, e.ScrollDeltaY}), (std::pair{c.wantX, c.wantY}));
    EXPECT_EQ((std::pair{e.X, e.Y}), (std::pair{10 * c.ppsc, 20 * c.ppsc}));
  }
}

TEST(PointerPresence, LeaveAndReenter) {
  windowManager m(0);
  EXPECT_EQ(phases(pointerEvents(m, m.pointerPhase, 1, 1)), (std::vector<int32_t>{kAdd, kHover}));
  // The leave sends a last hover at its position before the remove.
  EXPECT_EQ(phases(cursorEnterEvents(m, false, 1, 1)), (std::vector<int32_t>{kHover, kRemove}));
  // Coming back adds the pointer again without a hover; that follows with the next motion.
  EXPECT_EQ(phases(cursorEnterEvents(m, true, 1, 1)), (std::vector<int32_t>{kAdd}));
}

// A drag that leaves the window keeps the pointer added; releasing outside gives move, up.
TEST(PointerPresence, DragLeavingTheWindow) {
  windowManager m(0);
  cursorEnterEvents(m, true, 1, 1);
  EXPECT_EQ(phases(buttonPhaseEvents(m, press, 1, 1, 1)), (std::vector<int32_t>{kDown}));
  // The position is already outside the window, but the held button keeps the pointer from being
  // removed.
  EXPECT_TRUE(cursorEnterEvents(m, false, -5, 1).empty());
  EXPECT_EQ(summary(pointerEvents(m, m.pointerPhase, -10, 1)),
            (std::vector<PhaseButtons>{{kMove, 1}}));
  EXPECT_EQ(summary(buttonPhaseEvents(m, release, 1, -10, 1)),
            (std::vector<PhaseButtons>{{kMove, 1}, {kUp, 0}}));
  // The leave was passed over during the drag, and the release does not make up for it.
  EXPECT_TRUE(m.pointerCurrentlyAdded);
}

}  // namespace
}  // namespace ferrowind
