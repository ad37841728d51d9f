// Where the input method's candidate window belongs: the application's caret (or composing
// text) rectangle, which it gives in its own logical pixels relative to the text field,
// carried to root-window coordinates of the X screen.
//
// The field's transform is the 4x4 matrix of "TextInput.setEditableSizeAndTransform", in
// column-major order (element [col * 4 + row]); it maps the field's coordinates to the
// application's logical coordinates. The pixel ratio maps those to window pixels, which are
// the window system's coordinates on X11; the window's position on the root window is added
// last.
//
// Thread safety: pure function; any thread.
#pragma once

#include <array>

namespace ferrowind {

struct logicalRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct screenRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const screenRect&, const screenRect&) = default;
};

using columnMajorTransform = std::array<double, 16>;
inline constexpr columnMajorTransform identityTransform = {1, 0, 0, 0, 0, 1, 0, 0,
                                                           0, 0, 1, 0, 0, 0, 0, 1};

// The bounding box of the transformed rectangle, scaled and moved; values that are not
// finite (a degenerate perspective) give an empty rectangle at the window's origin.
screenRect caretRectOnScreen(const logicalRect& rect, const columnMajorTransform& transform,
                             double pixelRatio, int windowX, int windowY);

}  // namespace ferrowind
