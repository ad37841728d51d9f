#include "src/window/window_size_limits.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdint>

#include "src/window/largest_window.h"

namespace ferrowind {
namespace {

// A limit past the largest window limits nothing more.
int toScreen(double logical, double factor) {
  const int largest = largestWindowSide();
  const double v = std::round(logical * factor);
  if (!(v >= 0)) return 0;
  if (v >= largest) return largest;
  return static_cast<int>(v);
}

// A limit that is there: finite and not negative.
bool given(double logical) { return std::isfinite(logical) && logical >= 0; }

}  // namespace

screenSizeLimits toScreenSizeLimits(const windowSizeLimits& limits) {
  screenSizeLimits out;
  const double factor =
      std::isfinite(limits.screenPerLogical) && limits.screenPerLogical > 0
          ? limits.screenPerLogical
          : 1.0;
  if (limits.minimum && given(limits.minimum->first) && given(limits.minimum->second)) {
    out.minWidth = toScreen(limits.minimum->first, factor);
    out.minHeight = toScreen(limits.minimum->second, factor);
  }
  if (limits.maximumWidth && given(*limits.maximumWidth)) {
    out.maxWidth = toScreen(*limits.maximumWidth, factor);
  }
  if (limits.maximumHeight && given(*limits.maximumHeight)) {
    out.maxHeight = toScreen(*limits.maximumHeight, factor);
  }
  return out;
}

void applySizeLimits(GLFWwindow* window, const screenSizeLimits& limits) {
  // A maximum always, so that no window manager grows the window past what can be drawn.
  const int largest = largestWindowSide();
  glfwSetWindowSizeLimits(window, limits.minWidth, limits.minHeight,
                          limits.maxWidth < 0 ? largest : limits.maxWidth,
                          limits.maxHeight < 0 ? largest : limits.maxHeight);
}

}  // namespace ferrowind
