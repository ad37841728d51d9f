#include "src/startup/main_window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/logline/log_line.h"
#include "internal/opengl/opengl.h"
#include "src/startup/glfw_session.h"
#include "src/window/largest_window.h"
#include "src/window/window_size_limits.h"

namespace ferrowind {
namespace {

// The window-mode hints. Returns the monitor of a full-screen window (null otherwise).
internal::Expected<GLFWmonitor*> applyWindowMode(config& c) {
  switch (c.windowMode) {
    case windowMode::Decorated:
      return nullptr;
    case windowMode::Undecorated:
      glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
      return nullptr;
    case windowMode::Fullscreen: {
      GLFWmonitor* monitor = glfwGetPrimaryMonitor();
      const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
      if (mode == nullptr) {
        return internal::Wrapped("no primary monitor for a full-screen window", glfwFailure());
      }
      // Written back into the caller's configuration, because createMainWindow takes the window
      // size from there.
      c.windowInitialDimensions.width = mode->width;
      c.windowInitialDimensions.height = mode->height;
      // With colour depth and refresh rate equal to the current mode, GLFW has no reason to switch
      // the monitor's video mode.
      glfwWindowHint(GLFW_RED_BITS, mode->redBits);
      glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
      glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
      glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
      return monitor;
    }
    case windowMode::Maximized:
      glfwWindowHint(GLFW_MAXIMIZED, GLFW_TRUE);
      return nullptr;
    case windowMode::UndecoratedMaximized:
      glfwWindowHint(GLFW_MAXIMIZED, GLFW_TRUE);
      glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
      return nullptr;
  }
  // Reached only by a value outside the enumeration, for example one cast from an integer.
  return internal::Fail("invalid window mode flutter.windowMode");
}

// `logical` × `scale`, rounded, within GLFW's int sizes.
int64_t scaledSize(int64_t logical, double scale) {
  const double v = std::round(static_cast<double>(logical) * scale);
  if (!(v >= 1)) return 1;
  return v >= static_cast<double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
}

internal::Expected<WindowHandle> createMainWindow(config& c, bool showWithFirstFrame,
                                                  std::optional<double> desktopScale) {
  auto monitor = applyWindowMode(c);
  if (!monitor) return std::unexpected(monitor.error());

  internal::opengl::GLFWWindowHint();
  // A placed window is shown only once it stands where it belongs; one started hidden when
  // the application shows it; the others with their first frame, when the engine says when
  // that is.
  const bool placed = c.windowInitialLocation.xpos != 0;
  if (placed || c.windowStartHidden || showWithFirstFrame) glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  if (!c.applicationID.empty()) {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, c.applicationID.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, c.applicationID.c_str());
  }
  // GLFW reads the scale once at start and only from the resources; ours follows XSETTINGS
  // too, and GLFW must then not scale the window a second time.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, desktopScale ? GLFW_FALSE : GLFW_TRUE);
  if (c.windowAlwaysOnTop) glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
  if (c.windowTransparent) glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, GLFW_TRUE);

  // GLFW takes int sizes; larger ones could only wrap around. A full-screen window takes
  // its monitor's mode, which is in pixels already.
  auto dims = c.windowInitialDimensions;
  if (desktopScale && *monitor == nullptr) {
    dims.width = scaledSize(dims.width, *desktopScale);
    dims.height = scaledSize(dims.height, *desktopScale);
  }
  if (dims.width > INT32_MAX || dims.height > INT32_MAX) {
    return internal::Fail("creating glfw window: initial size " + std::to_string(dims.width) +
                          " x " + std::to_string(dims.height) + " is too large");
  }
  // Past the largest window nothing more is drawn, and X refuses sizes past 32767.
  const auto largest = static_cast<decltype(dims.width)>(largestWindowSide());
  if (*monitor == nullptr) {
    dims.width = std::min(dims.width, largest);
    dims.height = std::min(dims.height, largest);
  }
  WindowHandle window(internal::opengl::createWindow(static_cast<int>(dims.width), static_cast<int>(dims.height),
                                       kInitialWindowTitle, *monitor, nullptr));
  if (!window) return internal::Wrapped("creating glfw window", glfwFailure());
  glfwDefaultWindowHints();

  if (placed) {
    glfwSetWindowPos(window.get(), static_cast<int>(c.windowInitialLocation.xpos),
                     static_cast<int>(c.windowInitialLocation.ypos));
    if (!c.windowStartHidden && !showWithFirstFrame) glfwShowWindow(window.get());
  }
  return window;
}

internal::Expected<void> setWindowIcon(GLFWwindow* window, const IconProvider& provider) {
  auto images = provider();
  if (!images) return internal::Wrapped("getting images from icon provider", images.error());
  std::vector<GLFWimage> icons;
  // Taken by reference because each GLFWimage points into the provider's own pixel buffer.
  // `images` must therefore stay alive and unchanged until glfwSetWindowIcon has copied the
  // pixels.
  for (Image& image : *images) {
    // A malformed image from a provider must not make GLFW read past its pixels.
    if (!holdsPixels(image)) {
      return internal::Fail(
          "getting images from icon provider: image pixels do not match its size");
    }
    icons.push_back(GLFWimage{static_cast<int>(image.Width), static_cast<int>(image.Height),
                              image.Pix.data()});
  }
  // A count of 0 would tell GLFW to restore the default icon, so an empty list leaves the window
  // untouched.
  if (!icons.empty()) glfwSetWindowIcon(window, static_cast<int>(icons.size()), icons.data());
  return {};
}

}  // namespace

// Handles must be released before glfwTerminate, as glfwDestroyWindow needs an initialized
// library.
void glfwWindowDeleter::operator()(GLFWwindow* window) const { glfwDestroyWindow(window); }

internal::Expected<GLFWwindow*> createResourceWindow(GLFWwindow* window) {
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* resource = internal::opengl::createWindow(1, 1, "", nullptr, window);
  if (resource == nullptr)
    return internal::Wrapped("error creating the resource window", glfwFailure());
  glfwDefaultWindowHints();
  return resource;
}

internal::Expected<mainWindows> createWindows(config& c, bool showWithFirstFrame,
                                              std::optional<double> desktopScale) {
  mainWindows windows;
  auto window = createMainWindow(c, showWithFirstFrame, desktopScale);
  if (!window) return std::unexpected(window.error());
  windows.window = std::move(*window);

  if (auto resource = createResourceWindow(windows.window.get())) {
    windows.resourceWindow.reset(*resource);
  } else {
    internal::logLine("ferrowind: WARNING " + resource.error().text());
  }

  if (c.windowIconProvider) {
    if (auto r = setWindowIcon(windows.window.get(), c.windowIconProvider); !r) {
      return std::unexpected(r.error());
    }
  }

  // Limits count as set only when minWidth is given.
  const auto& limits = c.windowDimensionLimits;
  if (limits.minWidth != 0) {
    windows.sizeLimits = windowSizeLimits{
        .minimum = std::pair(static_cast<double>(limits.minWidth),
                             static_cast<double>(limits.minHeight)),
        .maximumWidth = static_cast<double>(limits.maxWidth),
        .maximumHeight = static_cast<double>(limits.maxHeight),
        .screenPerLogical = desktopScale.value_or(1.0)};
    applySizeLimits(windows.window.get(), toScreenSizeLimits(*windows.sizeLimits));
  } else {
    // No limits asked for still has a maximum: the largest window that can be drawn, so that
    // a window manager honouring a hostile minimum cannot grow the window past it.
    applySizeLimits(windows.window.get(), screenSizeLimits{});
  }
  return windows;
}

}  // namespace ferrowind
