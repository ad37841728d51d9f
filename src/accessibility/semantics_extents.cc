#include "src/accessibility/semantics_extents.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ferrowind::accessibility {
namespace {

struct Point {
  double x, y;
};

Point apply(const embedder::SemanticsTransform& t, Point p) {
  const double x = t[0] * p.x + t[1] * p.y + t[2];
  const double y = t[3] * p.x + t[4] * p.y + t[5];
  const double w = t[6] * p.x + t[7] * p.y + t[8];
  if (w == 0 || !std::isfinite(w)) return {x, y};
  return {x / w, y / w};
}

// A whole number of screen units; what is not a finite number in int range (a forged
// transform) becomes the nearest that is.
int whole(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

}  // namespace

embedder::SemanticsRect mapToView(const embedder::SemanticsRect& r, const TransformChain& chain) {
  std::array<Point, 4> corners{{{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom},
                                {r.right, r.bottom}}};
  for (const embedder::SemanticsTransform* t : chain) {
    if (t == nullptr) continue;
    for (Point& p : corners) p = apply(*t, p);
  }
  embedder::SemanticsRect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    out.left = std::min(out.left, p.x);
    out.top = std::min(out.top, p.y);
    out.right = std::max(out.right, p.x);
    out.bottom = std::max(out.bottom, p.y);
  }
  return out;
}

Extents toScreen(const embedder::SemanticsRect& v, const WindowPlacement& window,
                 bool relativeToWindow) {
  const double k = window.pixelsPerUnit > 0 ? window.pixelsPerUnit : 1;
  // The outer edges round outwards, so that a box never shrinks below what it covers.
  const double left = std::floor(v.left / k), top = std::floor(v.top / k);
  const double right = std::ceil(v.right / k), bottom = std::ceil(v.bottom / k);
  const int originX = relativeToWindow ? 0 : window.x;
  const int originY = relativeToWindow ? 0 : window.y;
  return {originX + whole(left), originY + whole(top), whole(right - left), whole(bottom - top)};
}

}  // namespace ferrowind::accessibility
