#include "src/window/window_manager.h"

#include "src/window/largest_window.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

#include "internal/debounce/debounce.h"
#include "internal/logline/log_line.h"
#include "internal/tasker/tasker.h"
#include "plugin/channel_value.h"
#include "plugin/json_text.h"
#include "src/window/displays.h"

#if defined(__linux__)
// GLFW's X11 native access, declared here rather than through glfw3native.h, which would
// pull in the headers of every X extension GLFW uses: the monitor's RandR output (an XID).
extern "C" unsigned long glfwGetX11Monitor(GLFWmonitor* monitor);
#endif

namespace ferrowind {

namespace {

constexpr std::chrono::milliseconds refreshDebounceDelay{50};

// Main thread only. Set once by startWindowManager and kept until the process ends: the
// GLFW callbacks are plain function pointers and reach their state through these.
std::unique_ptr<windowManager> theWindowManager;
std::function<void(std::function<void()>)> debounceRefresh;
internal::Tasker* refreshTasker = nullptr;
std::function<double(FlutterEngineDisplayId)> exactRefreshRate;
std::function<void(const WindowGeometry&, const MonitorLayout&)> refreshedHook;

// A monitor's id that stays the same while it is plugged in: its RandR output where there is
// one, else its place in GLFW's list.
FlutterEngineDisplayId monitorId(GLFWmonitor* monitor, int index) {
#if defined(__linux__)
  if (unsigned long output = glfwGetX11Monitor(monitor); output != 0) return output;
#else
  (void)monitor;
#endif
  return static_cast<FlutterEngineDisplayId>(index) + 1;
}

void refreshMainWindow(GLFWwindow* window) {
  if (windowManager* manager = mainWindowManager()) manager->glfwRefreshCallback(window);
}

}  // namespace

MonitorLayout readMonitorLayout() {
  MonitorLayout layout;
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  GLFWmonitor* primary = glfwGetPrimaryMonitor();
  for (int i = 0; monitors != nullptr && i < count; ++i) {
    MonitorDescription d;
    glfwGetMonitorPos(monitors[i], &d.X, &d.Y);
    if (const GLFWvidmode* mode = glfwGetVideoMode(monitors[i])) {
      d.Mode = MonitorDescription::VideoMode{mode->width, mode->height, mode->refreshRate};
    }
    glfwGetMonitorPhysicalSize(monitors[i], &d.WidthMm, nullptr);
    d.Id = monitorId(monitors[i], i);
    if (exactRefreshRate) d.ExactRefreshRate = exactRefreshRate(d.Id);
    if (monitors[i] == primary) layout.Primary = layout.Monitors.size();
    layout.Monitors.push_back(d);
  }
  return layout;
}

std::optional<size_t> chooseMonitor(const MonitorLayout& layout, int x, int y) {
  for (size_t i = 0; i < layout.Monitors.size(); ++i) {
    const MonitorDescription& m = layout.Monitors[i];
    if (!m.Mode) continue;
    // 64-bit sums: a far-off monitor position plus its width must not wrap.
    const int64_t right = int64_t{m.X} + m.Mode->Width;
    const int64_t bottom = int64_t{m.Y} + m.Mode->Height;
    if (m.X <= x && x <= right && m.Y <= y && y <= bottom) return i;
  }
  if (layout.Primary && *layout.Primary < layout.Monitors.size()) return layout.Primary;
  return std::nullopt;
}

PixelRatioOutcome computePixelRatio(const MonitorDescription* monitor,
                                    double pixelsPerScreenCoordinate,
                                    const WindowGeometry& window) {
  PixelRatioOutcome out;
  // GLFW reports a physical width of 0 when it cannot tell; nothing sensible follows from a
  // negative one either.
  if (monitor == nullptr || !monitor->Mode || monitor->WidthMm <= 0) return out;

  const double mscpi = static_cast<double>(monitor->Mode->Width) /
                       (static_cast<double>(monitor->WidthMm) / MillimetresPerInch);
  const double dpi = pixelsPerScreenCoordinate * mscpi;
  const double ratio = dpi / PixelsPerInchAtRatioOne;
  if (ratio < MinimumComputedPixelRatio) {
    out.Limited = PixelRatioLimitMetrics{
        .dpi = dpi,
        .monitorWidthMm = monitor->WidthMm,
        .monitorWidthSc = monitor->Mode->Width,
        .mscpi = mscpi,
        .pixelRatio = ratio,
        .ppsc = pixelsPerScreenCoordinate,
        .windowWidthPx = window.WidthPx,
        .windowWidthSc = window.Width,
    };
    out.PixelRatio = MinimumComputedPixelRatio;
  } else {
    out.PixelRatio = ratio;
  }
  return out;
}

std::string pixelRatioLimitLine(const PixelRatioLimitMetrics& m) {
  plugin::JsonDocument doc = plugin::JsonDocument::object();
  doc["dpi"] = m.dpi;
  doc["monitorWidthMm"] = m.monitorWidthMm;
  doc["monitorWidthSc"] = m.monitorWidthSc;
  doc["mscpi"] = m.mscpi;
  doc["pixelRatio"] = m.pixelRatio;
  doc["ppsc"] = m.ppsc;
  doc["windowWidthPx"] = m.windowWidthPx;
  doc["windowWidthSc"] = m.windowWidthSc;
  std::string line = "ferrowind: calculated pixelRatio limited to a minimum of 1.0. metrics: ";
  line += plugin::WriteJson(doc);
  line += '\n';
  return line;
}

WindowMetricsOutcome windowManager::computeWindowMetrics(const WindowGeometry& window,
                                                         const MonitorLayout& monitors) {
  WindowMetricsOutcome out;
  if (window.Width <= 0) {
    out.Lines.emplace_back(ZeroWidthWindowLine);
    return out;
  }
  pixelsPerScreenCoordinate =
      static_cast<double>(window.WidthPx) / static_cast<double>(window.Width);

  // The window's centre, all in screen coordinates like the monitor positions and video
  // modes it is compared with. (Half the framebuffer size would put the point a whole
  // half-window further right and down on displays with more than one pixel per screen
  // coordinate, and could pick the neighbouring monitor.)
  const int centreX = window.X + window.Width / 2;
  const int centreY = window.Y + window.Height / 2;
  const std::optional<size_t> chosen = chooseMonitor(monitors, centreX, centreY);
  double pixelRatio = forcedPixelRatio;
  if (forcedPixelRatio == 0 && desktopScale) {
    pixelRatio = *desktopScale;
  } else if (forcedPixelRatio == 0) {
    const PixelRatioOutcome ratio = computePixelRatio(
        chosen ? &monitors.Monitors[*chosen] : nullptr, pixelsPerScreenCoordinate, window);
    if (ratio.Limited && !oncePrintPixelRatioLimit) {
      oncePrintPixelRatioLimit = true;
      out.Lines.push_back(pixelRatioLimitLine(*ratio.Limited));
    }
    pixelRatio = ratio.PixelRatio;
  }
  this->pixelRatio = pixelRatio;
  out.Metrics = embedder::WindowMetricsEvent{
      .Width = window.WidthPx,
      .Height = window.HeightPx,
      .PixelRatio = pixelRatio,
      .DisplayId = chosen ? monitors.Monitors[*chosen].Id : NoMonitorDisplayId};
  return out;
}

void windowManager::desktopScaleChanged(GLFWwindow* window, std::optional<double> scale) {
  desktopScale = scale;
  if (forcedPixelRatio != 0) return;  // the application's ratio stays, and so its size
  const double before = pixelRatio;
  glfwRefreshCallback(window);
  if (pixelRatio == before) return;
  const bool managerSized =
      glfwGetWindowMonitor(window) != nullptr || glfwGetWindowAttrib(window, GLFW_MAXIMIZED);
  // Read before the new limits go out: the window manager may already have fitted the
  // window into them by the time a later reading arrives, and the logical size would be
  // counted from that.
  std::pair<int, int> size;
  if (!managerSized) glfwGetWindowSize(window, &size.first, &size.second);
  // Logical limits, so they follow the ratio whatever the window's state; before the
  // resize, which the window manager holds within the limits in force.
  if (const auto limits = rescaleSizeLimits(before, pixelRatio)) applySizeLimits(window, *limits);
  if (managerSized || size.first <= 0 || size.second <= 0) return;
  const std::pair<int, int> to = resizeForRatioChange(size, before, pixelRatio);
  // The resized window's refresh sends its metrics.
  glfwSetWindowSize(window, to.first, to.second);
}

void windowManager::setSizeLimits(GLFWwindow* window, const windowSizeLimits& limits) {
  sizeLimits = limits;
  applySizeLimits(window, toScreenSizeLimits(limits));
}

std::optional<screenSizeLimits> windowManager::rescaleSizeLimits(double before, double after) {
  if (!sizeLimits) return std::nullopt;
  const double factor = after / before;
  if (std::isfinite(factor) && factor > 0) sizeLimits->screenPerLogical *= factor;
  return toScreenSizeLimits(*sizeLimits);
}

std::pair<int, int> windowManager::resizeForRatioChange(std::pair<int, int> size, double before,
                                                         double after) {
  // The last change's resize has not happened yet when the window still has the size it
  // had then: it is meant to have the size asked for, at the ratio it was asked for.
  std::pair<int, int> from = size;
  if (scaleResize && scaleResize->first == size) from = scaleResize->second;
  const std::pair<int, int> to = sizeKeepingLogicalSize(from.first, from.second, before, after);
  scaleResize = {size, to};
  return to;
}

std::pair<int, int> sizeKeepingLogicalSize(int width, int height, double before, double after) {
  const double factor = after / before;
  if (!std::isfinite(factor) || !(factor > 0)) return {width, height};
  // A window no larger than can be drawn, whatever the factor.
  auto scaled = [factor, largest = largestWindowSide()](int n) {
    const double v = std::round(n * factor);
    if (!(v >= 1)) return 1;
    if (v >= largest) return largest;
    return static_cast<int>(v);
  };
  return {scaled(width), scaled(height)};
}

void windowManager::glfwRefreshCallback(GLFWwindow* window) {
  WindowGeometry geometry;
  glfwGetFramebufferSize(window, &geometry.WidthPx, &geometry.HeightPx);
  glfwGetWindowSize(window, &geometry.Width, &geometry.Height);
  // Read also with a forced ratio: the metrics name the window's display either way.
  glfwGetWindowPos(window, &geometry.X, &geometry.Y);
  const MonitorLayout monitors = monitorSource ? monitorSource() : readMonitorLayout();
  const WindowMetricsOutcome out = computeWindowMetrics(geometry, monitors);
  for (const std::string& line : out.Lines) internal::logText(line);
  if (!out.Metrics) return;
  if (embedder::FlutterEngine* engine = engineOfWindow(window)) {
    // Before the metrics, which must name an announced display.
    // The desktop's scale holds on every monitor, as a forced ratio does.
    const double everywhere = forcedPixelRatio != 0 ? forcedPixelRatio : desktopScale.value_or(0);
    displays->Announce(*engine,
                       describeDisplays(monitors, pixelsPerScreenCoordinate, everywhere));
    engine->SendWindowMetricsEvent(*out.Metrics);  // result deliberately not examined
  }
  if (refreshedHook) refreshedHook(geometry, monitors);
}

void useExactRefreshRates(std::function<double(FlutterEngineDisplayId)> rateOf) {
  exactRefreshRate = std::move(rateOf);
}

void onMainWindowRefreshed(
    std::function<void(const WindowGeometry&, const MonitorLayout&)> hook) {
  refreshedHook = std::move(hook);
}

windowManager::windowManager(double forcePixelRatio)
    : forcedPixelRatio(forcePixelRatio), displays(std::make_unique<displayAnnouncer>()) {}
windowManager::~windowManager() = default;

std::unique_ptr<windowManager> newWindowManager(double forcePixelRatio) {
  return std::make_unique<windowManager>(forcePixelRatio);
}

windowManager* mainWindowManager() { return theWindowManager.get(); }

std::pair<int, int> mainWindowPosition(GLFWwindow* window) {
  if (const windowManager* manager = mainWindowManager()) {
    return {manager->windowX, manager->windowY};
  }
  int x = 0, y = 0;
  if (window != nullptr) glfwGetWindowPos(window, &x, &y);
  return {x, y};
}

embedder::FlutterEngine* engineOfWindow(GLFWwindow* window) {
  auto* box = static_cast<embedder::FlutterEngine**>(glfwGetWindowUserPointer(window));
  return box == nullptr ? nullptr : *box;
}

void startWindowManager(GLFWwindow* window, double forcePixelRatio,
                        internal::Tasker* glfwDebouceTasker, std::optional<double> desktopScale) {
  theWindowManager = newWindowManager(forcePixelRatio);
  theWindowManager->desktopScale = desktopScale;
  glfwGetWindowPos(window, &theWindowManager->windowX, &theWindowManager->windowY);
  theWindowManager->glfwRefreshCallback(window);
  glfwSetWindowRefreshCallback(window, refreshMainWindow);
  // A monitor plugged in or out: announced again (to engines that take it) and the metrics
  // follow, naming the window's display.
  static GLFWwindow* mainWindow = nullptr;
  mainWindow = window;
  glfwSetMonitorCallback([](GLFWmonitor*, int) { refreshMainWindow(mainWindow); });

  // Without a queue to the main loop there is no safe way to refresh after a move.
  if (glfwDebouceTasker != nullptr) {
    refreshTasker = glfwDebouceTasker;
    debounceRefresh = internal::debounce::New(refreshDebounceDelay);
  }
  glfwSetWindowPosCallback(window, [](GLFWwindow* moved, int x, int y) {
    // Runs on the main thread; the closure runs later on the debouncer's timer thread, which
    // only hands the refresh to the main loop and waits for it.
    theWindowManager->windowX = x;
    theWindowManager->windowY = y;
    if (!debounceRefresh) return;
    internal::Tasker* tasker = refreshTasker;
    debounceRefresh([moved, tasker] { tasker->Do([moved] { refreshMainWindow(moved); }); });
  });
}

}  // namespace ferrowind
