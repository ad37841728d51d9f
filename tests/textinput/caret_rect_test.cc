// The candidate window's place: the application's rectangle through the field's column-major
// transform, scaled by the pixel ratio, moved by the window's position on the root window.
#include "src/textinput/caret_rect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferrowind {
namespace {

TEST(CaretRect, ToRootWindow) {
  // Translation by (20, 30) sits in elements 12 and 13 of a column-major matrix.
  const columnMajorTransform moved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 20, 30, 0, 1};
  // Scale by 2 in x and 3 in y.
  const columnMajorTransform scaled = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A quarter turn: x' = -y, y' = x.
  const columnMajorTransform turned = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Projective: w = 2 everywhere, halving every coordinate.
  const columnMajorTransform halved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
  const columnMajorTransform degenerate = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  struct {
    const char* name;
    logicalRect rect;
    columnMajorTransform transform;
    double ratio;
    int windowX, windowY;
    screenRect want;
  } cases[] = {
      {"Identity", {10, 5, 30, 20}, identityTransform, 1, 0, 0, {10, 5, 30, 20}},
      {"WindowPosition", {10, 5, 30, 20}, identityTransform, 1, 100, 200, {110, 205, 30, 20}},
      {"Translated", {10, 5, 30, 20}, moved, 1, 100, 200, {130, 235, 30, 20}},
      {"PixelRatioAfterTransform", {10, 5, 30, 20}, moved, 2, 100, 200, {160, 270, 60, 40}},
      {"Scaled", {1, 1, 4, 2}, scaled, 1, 0, 0, {2, 3, 8, 6}},
      {"QuarterTurnBoundingBox", {10, 0, 4, 2}, turned, 1, 50, 50, {48, 60, 2, 4}},
      {"Projective", {10, 20, 30, 40}, halved, 1, 0, 0, {5, 10, 15, 20}},
      {"DegenerateIsEmptyAtWindow", {10, 20, 30, 40}, degenerate, 1, 7, 9, {7, 9, 0, 0}},
      {"FractionsRound", {0.4, 0.6, 10.2, 1.4}, identityTransform, 1.5, 0, 0, {1, 1, 15, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(caretRectOnScreen(c.rect, c.transform, c.ratio, c.windowX, c.windowY), c.want)
        << c.name;
  }
}

}  // namespace
}  // namespace ferrowind
