// windowSizeLimits: the main window's minimum and maximum size as the application gave them
// (the WindowDimensionLimits option, or window control's setMinimumSize and setMaximumSize),
// kept in logical pixels with the factor they are applied at. The window manager reads them
// from the window's normal hints in screen coordinates, so when the desktop's scale changes
// they must be applied again at the new factor, from the logical values (counting from the
// screen values would let rounding drift over a series of changes).
//
// Thread safety: plain values; applySizeLimits is main thread only (it calls GLFW).
#pragma once

#include <optional>
#include <utility>

struct GLFWwindow;

namespace ferrowind {

struct windowSizeLimits {
  // Logical pixels; none: no minimum.
  std::optional<std::pair<double, double>> minimum;
  // Logical pixels, each dimension on its own; none: unlimited. The window manager only
  // honours a maximum with both.
  std::optional<double> maximumWidth, maximumHeight;
  // Screen coordinates per logical pixel at which they are applied.
  double screenPerLogical = 1.0;
};

// The limits as glfwSetWindowSizeLimits takes them: screen coordinates, GLFW_DONT_CARE (-1)
// where there is none.
struct screenSizeLimits {
  int minWidth = -1, minHeight = -1, maxWidth = -1, maxHeight = -1;
  bool operator==(const screenSizeLimits&) const = default;
};

// `limits` in screen coordinates: each logical value times the factor, rounded as the window's
// own size is when it keeps its logical size (so that a window at a limit stays within it),
// and held within the largest window (largest_window.h). Values that are not
// finite, and negative ones, mean none.
screenSizeLimits toScreenSizeLimits(const windowSizeLimits& limits);

// Writes `limits` into the window's normal hints, a missing maximum as the largest window.
// Main thread.
void applySizeLimits(GLFWwindow* window, const screenSizeLimits& limits);

}  // namespace ferrowind
