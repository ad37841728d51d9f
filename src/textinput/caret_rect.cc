/*
 * Carries a rectangle through a matrix, a scale and an offset to whole screen coordinates. The
 * four corners are transformed separately, because rotation or perspective can make any of them
 * the outermost. Their extremes are then scaled and rounded, and the window position is added
 * last, in integers.
 */
#include "src/textinput/caret_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ferrowind {
namespace {

struct point {
  double x, y;
};

// (x, y, 0, 1) through the matrix, divided by w.
point transformPoint(const columnMajorTransform& m, double x, double y) {
  // With z fixed at 0, the third column (m[8] to m[11]) plays no part. A w of 0 gives infinity or
  // NaN, which the caller checks for.
  const double w = m[3] * x + m[7] * y + m[15];
  return {(m[0] * x + m[4] * y + m[12]) / w, (m[1] * x + m[5] * y + m[13]) / w};
}

// Rounded and kept within the range X coordinates can hold.
int toCoordinate(double v) {
  // The limit is 65534 either way; clamping before rounding keeps huge values from overflowing the
  // integer conversion.
  constexpr double limit = std::numeric_limits<int16_t>::max() * 2.0;
  return static_cast<int>(std::lround(std::clamp(v, -limit, limit)));
}

}  // namespace

screenRect caretRectOnScreen(const logicalRect& rect, const columnMajorTransform& transform,
                             double pixelRatio, int windowX, int windowY) {
  const point corners[] = {
      transformPoint(transform, rect.x, rect.y),
      transformPoint(transform, rect.x + rect.width, rect.y),
      transformPoint(transform, rect.x, rect.y + rect.height),
      transformPoint(transform, rect.x + rect.width, rect.y + rect.height),
  };
  double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (const point& p : corners) {
    // Tested before the comparisons below, since std::min and std::max could silently drop a NaN.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {windowX, windowY, 0, 0};
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int x = toCoordinate(left * pixelRatio);
  const int y = toCoordinate(top * pixelRatio);
  // The size is the difference of rounded edges, so the far edge stays exact: edges 10.4 and 20.6
  // at ratio 1 give x 10 and width 11, where rounding 10.2 would give 10.
  return {windowX + x, windowY + y, toCoordinate(right * pixelRatio) - x,
          toCoordinate(bottom * pixelRatio) - y};
}

}  // namespace ferrowind
