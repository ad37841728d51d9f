// Where a node is on the screen: its rect through its own and its ancestors' transforms,
// then the window's position and pixel ratio.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "src/accessibility/semantics_extents.h"
#include "src/accessibility/semantics_tree.h"

namespace ferrowind::accessibility {

std::ostream& operator<<(std::ostream& os, const Extents& e) {
  return os << "{" << e.x << ", " << e.y << ", " << e.width << " x " << e.height << "}";
}

namespace {

using embedder::SemanticsRect;
using embedder::SemanticsTransform;

constexpr SemanticsTransform identity = embedder::IdentityTransform;
constexpr SemanticsTransform translate(double x, double y) { return {1, 0, x, 0, 1, y, 0, 0, 1}; }
constexpr SemanticsTransform scale(double k) { return {k, 0, 0, 0, k, 0, 0, 0, 1}; }

TEST(SemanticsExtentsTest, TransformChainToScreen) {
  struct Case {
    const char* name;
    SemanticsRect rect;
    std::vector<SemanticsTransform> chain;  // the node's own first
    WindowPlacement window;
    Extents screen;
  };
  const Case cases[] = {
      {"no transforms", {10, 20, 110, 70}, {identity}, {.x = 100, .y = 50}, {110, 70, 100, 50}},
      {"own offset, then the parent's",
       {0, 0, 40, 10},
       {translate(5, 6), translate(100, 200)},
       {.x = 0, .y = 0},
       {105, 206, 40, 10}},
      // Order matters: scaling after the offset scales the offset too.
      {"offset then scale", {0, 0, 10, 10}, {translate(10, 0), scale(2)}, {}, {20, 0, 20, 20}},
      {"scale then offset", {0, 0, 10, 10}, {scale(2), translate(10, 0)}, {}, {10, 0, 20, 20}},
      // A quarter turn: the box of the turned rect.
      {"rotation",
       {0, 0, 30, 10},
       {{0, -1, 0, 1, 0, 0, 0, 0, 1}, translate(50, 50)},
       {},
       {40, 50, 10, 30}},
      // Perspective divides by the third row.
      {"perspective", {0, 0, 10, 10}, {{1, 0, 0, 0, 1, 0, 0, 0, 2}}, {}, {0, 0, 5, 5}},
      {"a window on a scaled display: physical pixels to screen units",
       {100, 40, 300, 80},
       {identity},
       {.x = 10, .y = 20, .pixelsPerUnit = 2},
       {60, 40, 100, 20}},
      {"fractions round outwards", {0.5, 0.5, 10.2, 10.2}, {identity}, {}, {0, 0, 11, 11}},
      // A degenerate perspective leaves the point where it was instead of dividing by 0.
      {"division by zero", {0, 0, 10, 10}, {{1, 0, 0, 0, 1, 0, 0, 0, 0}}, {}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransformChain chain;
    for (const SemanticsTransform& t : c.chain) chain.push_back(&t);
    EXPECT_EQ(toScreen(mapToView(c.rect, chain), c.window), c.screen);
  }
}

TEST(SemanticsExtentsTest, RelativeToTheWindowLeavesThePositionOut) {
  const WindowPlacement w{.x = 300, .y = 400, .pixelsPerUnit = 1};
  EXPECT_EQ(toScreen({10, 10, 20, 30}, w, true), (Extents{10, 10, 10, 20}));
}

TEST(SemanticsExtentsTest, ForgedNumbersGiveFiniteExtents) {
  const double inf = std::numeric_limits<double>::infinity();
  const Extents e = toScreen({-inf, std::nan(""), inf, 1e300}, {});
  EXPECT_LE(e.width, 2'000'000'000);
  EXPECT_GE(e.width, 0);
}

TEST(SemanticsExtentsTest, TheTreeChainsANodeToTheRoot) {
  SemanticsTree tree;
  embedder::SemanticsNode root{.id = 0, .rect = {0, 0, 800, 600}, .children = {1}};
  root.transform = scale(2);
  embedder::SemanticsNode group{.id = 1, .rect = {0, 0, 100, 100}, .children = {2}};
  group.transform = translate(10, 20);
  embedder::SemanticsNode leaf{.id = 2, .rect = {0, 0, 5, 5}};
  leaf.transform = translate(1, 1);
  for (auto n : {root, group, leaf, embedder::SemanticsNode{.id = -1}}) tree.Update(n);
  // (0 + 1 + 10) * 2 = 22, (0 + 1 + 20) * 2 = 42.
  EXPECT_EQ(tree.ViewRectOf(2), (SemanticsRect{22, 42, 32, 52}));
}

}  // namespace
}  // namespace ferrowind::accessibility
