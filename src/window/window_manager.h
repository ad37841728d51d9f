// windowManager: the per-window state of the main window that window metrics and pointer
// input share (the screen-coordinate to pixel factor, the pointer's phase, buttons and
// presence), and the computation of the window metrics the engine lays the application out
// from: the framebuffer size in pixels and the pixel ratio, derived from the physical size of
// the monitor that shows the window (1.0 stands for 160 pixels per inch and a computed ratio
// is never below 1.0) unless a ratio is forced or the desktop states its scale
// (desktop_scale.h), which then is the ratio.
//
// The computation is split in two: `computeWindowMetrics` works on plain descriptions of the
// window and the monitors and touches neither GLFW nor the engine; `glfwRefreshCallback`
// gathers those descriptions from GLFW, prints what is due and sends the metrics.
//
// Thread safety: none. The one windowManager of the process and every operation here belong
// to the main thread (start-up, GLFW callbacks, and the main loop's drain of
// glfwDebouceTasker). Other threads reach it only by handing a closure to that Tasker.
#pragma once

#include <GLFW/glfw3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "embedder/embedder.h"
#include "embedder/embedder_api.h"
#include "src/window/window_size_limits.h"

namespace ferrowind {

namespace internal {
class Tasker;
}

// One monitor as GLFW lists it. Sizes are in screen coordinates, the physical width in
// millimetres (0 when GLFW cannot tell).
struct MonitorDescription {
  struct VideoMode {
    int Width = 0, Height = 0;
    int RefreshRate = 0;            // Hz; 0 when the server reports none
  };
  int X = 0, Y = 0;                 // glfwGetMonitorPos
  std::optional<VideoMode> Mode;    // glfwGetVideoMode; none when GLFW has no current mode
  int WidthMm = 0;                  // glfwGetMonitorPhysicalSize, width only
  FlutterEngineDisplayId Id = 0;    // stable across reads: the RandR output on X11
  double ExactRefreshRate = 0;      // Hz of the current mode from RandR; 0 when unknown
};

// The monitors in GLFW's order and which of them is the primary one (none when there is no
// monitor at all).
struct MonitorLayout {
  std::vector<MonitorDescription> Monitors;
  std::optional<size_t> Primary;
};

// The main window as GLFW reports it.
struct WindowGeometry {
  int X = 0, Y = 0;                 // glfwGetWindowPos, screen coordinates
  int Width = 0, Height = 0;        // glfwGetWindowSize, screen coordinates
  int WidthPx = 0, HeightPx = 0;    // glfwGetFramebufferSize, pixels
};

// What went into a computed pixel ratio that had to be raised to the 1.0 minimum; printed
// once per process as the members of a JSON object.
struct PixelRatioLimitMetrics {
  double dpi = 0;
  int monitorWidthMm = 0;
  int monitorWidthSc = 0;
  double mscpi = 0;
  double pixelRatio = 0;  // before it was raised to 1.0
  double ppsc = 0;
  int windowWidthPx = 0;
  int windowWidthSc = 0;
};

inline constexpr double MillimetresPerInch = 25.4;
inline constexpr double PixelsPerInchAtRatioOne = 160.0;
inline constexpr double MinimumComputedPixelRatio = 1.0;

// Index into `layout.Monitors` of the monitor that shows the point (x, y), edges included,
// the first in GLFW's order winning; monitors without a video mode never match. Falls back to
// the primary monitor; none when there is no monitor at all.
std::optional<size_t> chooseMonitor(const MonitorLayout& layout, int x, int y);

// The pixel ratio of a window on `monitor` (none: no monitor) with `pixelsPerScreenCoordinate`
// framebuffer pixels per screen coordinate, before any forced ratio is considered. 1.0 when
// there is no monitor, no video mode or no physical width. `limited` is set when the computed
// ratio fell below 1.0 and was raised to it.
struct PixelRatioOutcome {
  double PixelRatio = 1.0;
  std::optional<PixelRatioLimitMetrics> Limited;
};
PixelRatioOutcome computePixelRatio(const MonitorDescription* monitor,
                                    double pixelsPerScreenCoordinate,
                                    const WindowGeometry& window);

// The whole limit line, line end included:
// "ferrowind: calculated pixelRatio limited to a minimum of 1.0. metrics: " + JSON object.
std::string pixelRatioLimitLine(const PixelRatioLimitMetrics& metrics);

inline constexpr const char* ZeroWidthWindowLine =
    "ferrowind: Cannot calculate pixelsPerScreenCoordinate for zero-width window.\n";

// What one refresh produced: the metrics to send (none for a zero-width window; they name
// the display of the monitor the window's centre is on) and the log lines to print, in
// order.
struct WindowMetricsOutcome {
  std::optional<embedder::WindowMetricsEvent> Metrics;
  std::vector<std::string> Lines;
};

class windowManager {
 public:
  explicit windowManager(double forcePixelRatio);
  ~windowManager();
  windowManager(const windowManager&) = delete;
  windowManager& operator=(const windowManager&) = delete;

  // Pixel ratio imposed by configuration; 0 means that the ratio is computed.
  double forcedPixelRatio = 0;
  // Run-once guard of the limit line: true once it has been printed.
  bool oncePrintPixelRatioLimit = false;
  // Phase of the next pointer move or scroll: hover while no button is held, move while one is.
  int32_t pointerPhase = kHover;
  // Engine mouse-button bits now held.
  int64_t pointerButton = 0;
  // Whether the engine has been told that the pointer is present.
  bool pointerCurrentlyAdded = false;
  // Framebuffer pixels per screen coordinate along the window's width; changed only by a
  // refresh of a window with a non-zero width.
  double pixelsPerScreenCoordinate = 1.0;
  // The pixel ratio of the last metrics computed (what the application lays out with).
  double pixelRatio = 1.0;
  // The desktop's scale: the pixel ratio whenever no ratio is forced; none when the desktop
  // states none (the ratio is then computed from the monitor).
  std::optional<double> desktopScale;
  // Where the window's content area is on the screen, in screen coordinates: read at start,
  // then kept by the position callback, so that asking costs no round trip to the server.
  int windowX = 0, windowY = 0;
  // The last position the cursor-position callback reported, in screen coordinates. During
  // a drag from another program GLFW reports the drag's position there, while the pointer
  // the X server knows may be elsewhere.
  double lastCursorX = 0, lastCursorY = 0;

  // (x, y) in screen coordinates as logical pixels, the unit the application lays out in.
  std::pair<double, double> logicalPosition(double x, double y) const {
    const double scale = pixelsPerScreenCoordinate / pixelRatio;
    return {x * scale, y * scale};
  }

  // The metrics of `window` placed among `monitors`: updates pixelsPerScreenCoordinate and
  // the run-once guard. Touches neither GLFW nor the engine.
  WindowMetricsOutcome computeWindowMetrics(const WindowGeometry& window,
                                            const MonitorLayout& monitors);

  // Recomputes the metrics of `window` from GLFW and sends them to the engine record reached
  // through the window's user pointer, after announcing the monitors (again only when they
  // changed, see displays.h); the engine's result is not examined. Main thread.
  void glfwRefreshCallback(GLFWwindow* window);

  // The desktop's scale is now `scale`: unless a ratio is forced, the metrics go out at
  // once with the new ratio (the monitors announced again with it, to engines that take
  // that), the size limits are applied again at it, and the window is resized to keep its
  // logical size, except while it is maximised or full screen, when the window manager
  // decides its size. The limits come first: the window manager holds the resize to the
  // limits in force. Main thread.
  void desktopScaleChanged(GLFWwindow* window, std::optional<double> scale);

  // The window's size limits (none: none set) and the screen coordinates they were applied
  // in; a ratio change scales them with the window. Set by the application's start and by
  // window control; each setting replaces the whole set.
  std::optional<windowSizeLimits> sizeLimits;
  // Keeps `limits` and writes them into the window's hints. Main thread.
  void setSizeLimits(GLFWwindow* window, const windowSizeLimits& limits);
  // The limits in screen coordinates once the pixel ratio has gone from `before` to `after`:
  // their factor follows the ratio as the window's size does. None when no limits are set.
  // Touches no window.
  std::optional<screenSizeLimits> rescaleSizeLimits(double before, double after);

  // The size in screen coordinates to give a window of `size` when its pixel ratio goes from
  // `before` to `after`, so that it keeps its logical size. Counted from the size the last
  // such resize asked for while the window still has the size it had then: the server may
  // not have applied it yet (two changes in quick succession), and the current size would
  // then shrink or grow the logical size. Touches no window.
  std::pair<int, int> resizeForRatioChange(std::pair<int, int> size, double before, double after);
  // The last such resize: the window's size then, and the size asked for.
  std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> scaleResize;

  // Where the monitors come from: GLFW by default; tests put their own list in, since a
  // virtual display cannot plug monitors in.
  std::function<MonitorLayout()> monitorSource;

 private:
  std::unique_ptr<class displayAnnouncer> displays;
};

// The size in screen coordinates that keeps a window of `width` by `height` at the same
// logical size when its pixel ratio goes from `before` to `after`: rounded, at least 1, at
// most the largest int.
std::pair<int, int> sizeKeepingLogicalSize(int width, int height, double before, double after);

// A new window manager: the given forced ratio (0: computed), factor 1.0, pointer hovering,
// no button, not added.
std::unique_ptr<windowManager> newWindowManager(double forcePixelRatio);

// The process-wide window manager of the main window, made by `startWindowManager`; null
// before. Main thread only.
windowManager* mainWindowManager();

// Where the main window's content area is on the screen, in screen coordinates: the position
// its manager keeps, or GLFW's answer (a round trip to the server) before the manager runs.
// Main thread.
std::pair<int, int> mainWindowPosition(GLFWwindow* window);

// The monitors as GLFW lists them, with their RandR outputs as ids (and their exact rates
// when `useExactRefreshRates` gave a source). Main thread.
MonitorLayout readMonitorLayout();

// Where readMonitorLayout finds each monitor's exact refresh rate by display id (0 when
// unknown); unset, only GLFW's whole hertz are known. Main thread.
void useExactRefreshRates(std::function<double(FlutterEngineDisplayId)> rateOf);

// Called on the main thread after each refresh of the main window that sent metrics, with
// the geometry and monitors it read (frame pacing follows the window's monitor).
void onMainWindowRefreshed(
    std::function<void(const WindowGeometry& window, const MonitorLayout& monitors)> hook);

// The engine record of `window`: its GLFW user pointer holds the address of the
// engine-pointer box, a `embedder::FlutterEngine*` variable. Null when either is unset.
// Main thread.
embedder::FlutterEngine* engineOfWindow(GLFWwindow* window);

// Main thread; the window-metrics start-up wiring: creates the one windowManager from
// forcePixelRatio and the desktop's scale (none: it states none), sends the first metrics,
// installs the refresh callback, creates the 50 ms debouncer feeding glfwDebouceTasker and
// installs the position callback, which keeps the window's position and debounces a refresh
// after a move. glfwDebouceTasker must outlive
// every debounced refresh (the debouncer's last timer may fire after the main loop has
// ended, and then blocks in its Do for good); without it a move refreshes nothing.
void startWindowManager(GLFWwindow* window, double forcePixelRatio,
                        internal::Tasker* glfwDebouceTasker,
                        std::optional<double> desktopScale = std::nullopt);

}  // namespace ferrowind
