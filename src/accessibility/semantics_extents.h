// Where a semantics node is on the screen: its rect mapped through its own transform and
// every ancestor's into the view's physical pixels, then into screen coordinates through
// the window's position and the ratio of framebuffer pixels to screen units.
//
// Thread safety: pure functions on plain values.
#pragma once

#include <vector>

#include "embedder/semantics_node.h"

namespace ferrowind::accessibility {

// The transforms from the node up to the root, the node's own first.
using TransformChain = std::vector<const embedder::SemanticsTransform*>;

// The bounding box of `rect` mapped through `chain`, in the view's physical pixels. A
// transform whose perspective row sends a corner to infinity leaves that corner unmapped
// by it (the rect is degenerate there; no reader can use such a place anyway).
embedder::SemanticsRect mapToView(const embedder::SemanticsRect& rect, const TransformChain& chain);

// The window as the screen sees it: its content area in screen units, and framebuffer
// pixels per screen unit (1 except on scaled displays).
struct WindowPlacement {
  int x = 0, y = 0;
  int width = 0, height = 0;  // the content area, in screen units
  double pixelsPerUnit = 1;
};

// Whole screen units, as the accessibility bus carries them.
struct Extents {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Extents&, const Extents&) = default;
};

// `viewRect` relative to the window's content area (`relativeToWindow`) or on the screen.
Extents toScreen(const embedder::SemanticsRect& viewRect, const WindowPlacement& window,
                 bool relativeToWindow = false);

}  // namespace ferrowind::accessibility
