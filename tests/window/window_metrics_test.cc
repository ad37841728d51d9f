#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "src/window/window_manager.h"
#include "src/window/largest_window.h"
#include "src/window/window_size_limits.h"

namespace ferrowind {
namespace {

using Mode = MonitorDescription::VideoMode;

// Always sets a video mode. Rows that need a monitor without one build the description directly
// and leave `Mode` out.
MonitorDescription monitorAt(int x, int y, int width, int height, int widthMm) {
  return MonitorDescription{.X = x, .Y = y, .Mode = Mode{width, height}, .WidthMm = widthMm};
}

// A window `width` by `height` screen coordinates at (x, y) with `ppsc` pixels per screen
// coordinate.
WindowGeometry windowAt(int x, int y, int width, int height, int ppsc = 1) {
  // The framebuffer size is the window size times `ppsc`: 800 x 600 at 2 gives 1600 x 1200 pixels.
  return WindowGeometry{.X = x, .Y = y, .Width = width, .Height = height,
                        .WidthPx = width * ppsc, .HeightPx = height * ppsc};
}

// The ratio a monitor of that width in screen coordinates and millimetres gives at `ppsc`.
double ratioOf(int widthSc, int widthMm, double ppsc) {
  // Millimetres become inches, the width over them gives coordinates per inch, and `ppsc` turns
  // that into pixels per inch; a density of 160 counts as ratio 1. For 1000 coordinates on 100 mm
  // at `ppsc` 1 the density is 254 and the ratio 1.5875.
  return ppsc * (widthSc / (widthMm / 25.4)) / 160.0;
}

}  // namespace

void PrintTo(const screenSizeLimits& l, std::ostream* os) {
  *os << "min " << l.minWidth << "x" << l.minHeight << " max " << l.maxWidth << "x" << l.maxHeight;
}

namespace {

// The table compares just this beginning, since the metrics after it differ between cases; a later
// test compares one full line.
const std::string limitPrefix =
    "ferrowind: calculated pixelRatio limited to a minimum of 1.0. metrics: ";

struct MetricsCase {
  const char* name;
  MonitorLayout monitors;
  WindowGeometry window;
  // 0 means that the ratio is computed; another value is sent in its place.
  double forced;
  double wantRatio;
  bool wantLimitLine;
};

void PrintTo(const MetricsCase& c, std::ostream* os) { *os << c.name; }

class WindowMetricsTable : public testing::TestWithParam<MetricsCase> {};

// The factor between pixels and coordinates is expected to be updated in every row, including the
// one where the ratio is forced, because pointer positions are scaled by it.
TEST_P(WindowMetricsTable, SendsFramebufferSizeAndRatio) {
  const MetricsCase& c = GetParam();
  windowManager manager(c.forced);
  const WindowMetricsOutcome out = manager.computeWindowMetrics(c.window, c.monitors);
  ASSERT_TRUE(out.Metrics.has_value());
  EXPECT_EQ(out.Metrics->Width, c.window.WidthPx);
  EXPECT_EQ(out.Metrics->Height, c.window.HeightPx);
  EXPECT_DOUBLE_EQ(out.Metrics->PixelRatio, c.wantRatio);
  EXPECT_DOUBLE_EQ(manager.pixelsPerScreenCoordinate,
                   double(c.window.WidthPx) / double(c.window.Width));
  ASSERT_EQ(out.Lines.size(), c.wantLimitLine ? 1u : 0u);
  if (c.wantLimitLine) {
    // `rfind` limited to position 0 tests whether the line starts with the prefix, without
    // searching the rest.
    EXPECT_EQ(out.Lines[0].rfind(limitPrefix, 0), 0u) << out.Lines[0];
  }
}

// Monitors 1000 wide side by side, sharing the edge x = 1000; each with its own width in mm so
// that the ratio tells which one was chosen.
const MonitorDescription left = monitorAt(0, 0, 1000, 800, 100);
// At one pixel per coordinate the four monitors give ratios of about 1.59, 1.32, 1.13 and 1.06.
// They are distinct and all above 1, so the minimum never hides which monitor was chosen.
const MonitorDescription right = monitorAt(1000, 0, 1000, 800, 120);
const MonitorDescription below = monitorAt(0, 800, 1000, 800, 140);
const MonitorDescription far = monitorAt(5000, 5000, 1000, 800, 150);

INSTANTIATE_TEST_SUITE_P(
    Ratio, WindowMetricsTable,
    testing::Values(
        MetricsCase{"WideLowDensityMonitorRaisedToOne",
                    {{monitorAt(0, 0, 2560, 1440, 597)}, 0}, windowAt(100, 100, 1366, 768), 0,
                    1.0, true},
        MetricsCase{"DenseMonitorTwoPixelsPerCoordinate",
                    {{monitorAt(0, 0, 1440, 900, 286)}, 0}, windowAt(0, 0, 800, 600, 2), 0,
                    ratioOf(1440, 286, 2), false},
        MetricsCase{"SharedRightEdgeFirstListedWins", {{left, right}, 0},
                    windowAt(900, 100, 200, 100), 0, ratioOf(1000, 100, 1), false},
        MetricsCase{"SharedRightEdgeOtherOrder", {{right, left}, 0},
                    windowAt(900, 100, 200, 100), 0, ratioOf(1000, 120, 1), false},
        MetricsCase{"BottomEdgeBelongsToMonitor", {{far, below}, 0},
                    windowAt(400, 1550, 200, 100), 0, ratioOf(1000, 140, 1), false},
        MetricsCase{"OutsideEveryMonitorUsesPrimary", {{left, far}, 1},
                    windowAt(3000, 3000, 200, 100), 0, ratioOf(1000, 150, 1), false},
        MetricsCase{"MonitorWithoutModeIsSkipped",
                    {{MonitorDescription{.X = 0, .Y = 0, .WidthMm = 100}, far}, 1},
                    windowAt(100, 100, 200, 100), 0, ratioOf(1000, 150, 1), false},
        MetricsCase{"PrimaryWithoutModeGivesOne",
                    {{MonitorDescription{.X = 0, .Y = 0, .WidthMm = 100}}, 0},
                    windowAt(100, 100, 200, 100), 0, 1.0, false},
        MetricsCase{"NoMonitorGivesOne", {}, windowAt(0, 0, 200, 100), 0, 1.0, false},
        MetricsCase{"ZeroPhysicalWidthGivesOne", {{monitorAt(0, 0, 1000, 800, 0)}, 0},
                    windowAt(0, 0, 200, 100), 0, 1.0, false},
        MetricsCase{"ForcedRatioSentAsIs", {{monitorAt(0, 0, 1440, 900, 286)}, 0},
                    windowAt(0, 0, 800, 600, 2), 0.5, 0.5, false},
        // The centre is taken in screen coordinates: 1000 + 800/2 = 1400 lies on the first
        // monitor, while adding half the framebuffer width (800 px) would reach the second.
        MetricsCase{"CentreInScreenCoordinatesOnDenseDisplay",
                    {{monitorAt(0, 0, 1440, 900, 286), monitorAt(1440, 0, 2560, 1440, 300)}, 0},
                    windowAt(1000, 100, 800, 600, 2), 0, ratioOf(1440, 286, 2), false}),
    [](const testing::TestParamInfo<MetricsCase>& info) { return info.param.name; });

// The line reports the computed ratio before it is raised: 108.918 / 160 is about 0.6807, while
// the ratio sent is 1.0.
TEST(WindowMetrics, LimitLinePrintedOnceWithItsMetrics) {
  windowManager manager(0);
  const MonitorLayout monitors{{monitorAt(0, 0, 2560, 1440, 597)}, 0};
  const WindowMetricsOutcome first = manager.computeWindowMetrics(windowAt(0, 0, 1366, 768), monitors);
  ASSERT_EQ(first.Lines.size(), 1u);
  // Compared character by character, so the order of the keys and the formatting of the numbers
  // are fixed too. `dpi` equals `mscpi` because `ppsc` is 1.
  EXPECT_EQ(first.Lines[0],
            limitPrefix +
                R"({"dpi":108.9179229480737,"monitorWidthMm":597,"monitorWidthSc":2560,)"
                R"("mscpi":108.9179229480737,"pixelRatio":0.6807370184254606,"ppsc":1,)"
                R"("windowWidthPx":1366,"windowWidthSc":1366})"
                "\n");

  // Later computations below the minimum are still raised, but print nothing.
  const WindowMetricsOutcome second = manager.computeWindowMetrics(windowAt(10, 10, 800, 600), monitors);
  EXPECT_TRUE(second.Lines.empty());
  ASSERT_TRUE(second.Metrics.has_value());
  EXPECT_EQ(second.Metrics->PixelRatio, 1.0);
}

TEST(WindowMetrics, DesktopScaleIsTheRatioUnlessOneIsForced) {
  const MonitorLayout sparse{{monitorAt(0, 0, 2560, 1440, 597)}, 0};  // computes 0.68
  const MonitorLayout dense{{monitorAt(0, 0, 1440, 900, 286)}, 0};    // computes 1.6 at 2 ppsc
  struct Case {
    const char* name;
    const MonitorLayout& monitors;
    int ppsc;
    std::optional<double> desktop;
    double forced;
    double want;
    bool limitLine;
  };
  const Case cases[] = {
      {"over a sparse monitor's ratio", sparse, 1, 1.5, 0, 1.5, false},
      {"over a dense monitor's ratio", dense, 2, 1.25, 0, 1.25, false},
      {"below 1.0 as stated: no minimum", sparse, 1, 0.75, 0, 0.75, false},
      {"a forced ratio wins", dense, 2, 1.5, 2.5, 2.5, false},
      {"none: computed from the monitor", sparse, 1, std::nullopt, 0, 1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windowManager manager(c.forced);
    manager.desktopScale = c.desktop;
    const WindowMetricsOutcome out =
        manager.computeWindowMetrics(windowAt(0, 0, 800, 600, c.ppsc), c.monitors);
    ASSERT_TRUE(out.Metrics.has_value());
    EXPECT_EQ(out.Metrics->PixelRatio, c.want);
    EXPECT_EQ(manager.pixelRatio, c.want);  // what pointer input and the plugins convert with
    EXPECT_EQ(out.Lines.size(), c.limitLine ? 1u : 0u);
  }
}

TEST(WindowMetrics, SizeKeepingTheLogicalSizeAcrossARatioChange) {
  struct Case {
    int width, height;
    double before, after;
    std::pair<int, int> want;
  };
  const Case cases[] = {
      {960, 720, 1.5, 2.0, {1280, 960}},
      {1280, 960, 2.0, 1.0, {640, 480}},
      {1001, 3, 1.5, 2.0, {1335, 4}},                  // rounded, not cut
      {3, 2, 4.0, 0.25, {1, 1}},                       // never empty
      {2000000000, 10, 1.0, 4.0, {16384, 40}},         // never past what can be drawn
      {10000, 10000, 1.0, 2.0, {16384, 16384}},
      {640, 480, 0.0, 2.0, {640, 480}},                // no ratio to go from
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.before << "->"
                                    << c.after);
    EXPECT_EQ(sizeKeepingLogicalSize(c.width, c.height, c.before, c.after), c.want);
  }
}

TEST(WindowMetrics, ResizeForARatioChangeCountsFromAResizeStillOnItsWay) {
  windowManager manager(0);
  const std::pair start{960, 720};  // 640 by 480 at 1.5
  EXPECT_EQ(manager.resizeForRatioChange(start, 1.5, 2.0), (std::pair{1280, 960}));
  // Back to 1.0 before the server applied that: still 640 by 480, not 480 by 360.
  EXPECT_EQ(manager.resizeForRatioChange(start, 2.0, 1.0), (std::pair{640, 480}));
  // Applied; later the user makes it 700 by 500 at 2.0, 350 by 250 logical, which the next
  // change keeps.
  EXPECT_EQ(manager.resizeForRatioChange({640, 480}, 1.0, 2.0), (std::pair{1280, 960}));
  EXPECT_EQ(manager.resizeForRatioChange({700, 500}, 2.0, 1.0), (std::pair{350, 250}));
}

TEST(WindowSizeLimits, InScreenCoordinates) {
  struct Case {
    const char* name;
    windowSizeLimits limits;
    screenSizeLimits want;
  };
  const Case cases[] = {
      {"both at 1.5, rounded as the window's size is",
       {.minimum = std::pair(301.0, 200.0), .maximumWidth = 700.0, .maximumHeight = 501.0,
        .screenPerLogical = 1.5},
       {452, 300, 1050, 752}},
      {"none set", {.screenPerLogical = 2.0}, {-1, -1, -1, -1}},
      {"one unlimited dimension of the maximum",
       {.maximumWidth = 800.0, .maximumHeight = std::nullopt, .screenPerLogical = 2.0},
       {-1, -1, 1600, -1}},
      {"negative and non-finite values are none",
       {.minimum = std::pair(-1.0, 100.0), .maximumWidth = std::nan(""),
        .maximumHeight = -5.0, .screenPerLogical = 1.0},
       {-1, -1, -1, -1}},
      {"held within the largest window that can be drawn",
       {.minimum = std::pair(2147483647.0, 1e300), .maximumWidth = 2147483647.0,
        .maximumHeight = std::numeric_limits<double>::infinity(), .screenPerLogical = 4.0},
       {16384, 16384, 16384, -1}},
      {"a factor that is no factor counts as 1",
       {.minimum = std::pair(300.0, 200.0), .screenPerLogical = 0.0}, {300, 200, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toScreenSizeLimits(c.limits), c.want);
  }
}

// A window past these could not be drawn; Mesa's software renderer aborts the process when
// presenting one of X's largest size.
TEST(LargestWindow, TheGLsBoundHeldWhereAFrameCanBePresented) {
  struct Case {
    int viewportWidth, viewportHeight, renderbuffer;
    int want;
  };
  const Case cases[] = {
      {16384, 16384, 16384, 16384},  // Mesa's software renderer
      {8192, 16384, 16384, 8192},    // the smallest of the three
      {16384, 16384, 4096, 4096},
      {32768, 32768, 32768, 16384},  // a larger GL: still no frame past 1 GiB
      {0, 0, 0, 16384},              // no answer: the bound before the GL is known
      {-1, 7000, 0, 7000},           // what is not positive counts for nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewportWidth << "x" << c.viewportHeight << " "
                                    << c.renderbuffer);
    EXPECT_EQ(largestWindowSideFor(c.viewportWidth, c.viewportHeight, c.renderbuffer), c.want);
  }
  EXPECT_EQ(largestWindowSide(), kLargestWindowBeforeGL);  // no context here
}

TEST(WindowSizeLimits, FollowTheRatioFromTheirLogicalValues) {
  windowManager manager(0);
  EXPECT_EQ(manager.rescaleSizeLimits(1.0, 2.0), std::nullopt);  // none set: none applied

  // 301 by 201 up to 701 by 501 logical, applied at 1.25 (376 by 251 up to 876 by 626).
  manager.sizeLimits = windowSizeLimits{.minimum = std::pair(301.0, 201.0),
                                        .maximumWidth = 701.0,
                                        .maximumHeight = 501.0,
                                        .screenPerLogical = 1.25};
  const screenSizeLimits at175{527, 352, 1227, 877};  // from the screen values: 526 by 351 ...
  EXPECT_EQ(manager.rescaleSizeLimits(1.25, 1.75), at175);
  // Back and forth: each time from the logical values, so no rounding carries over.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(manager.rescaleSizeLimits(1.75, 1.25), (screenSizeLimits{376, 251, 876, 626}));
    EXPECT_EQ(manager.rescaleSizeLimits(1.25, 1.75), at175);
  }
  // A ratio to go from that is no ratio leaves them where they are.
  EXPECT_EQ(manager.rescaleSizeLimits(0.0, 2.0), at175);
}

// The factor is a division by the window's width, so zero has no usable result. Sending nothing
// and keeping the old factor leaves pointer scaling as it was.
TEST(WindowMetrics, ZeroWidthWindowSendsNothingAndKeepsFactor) {
  windowManager manager(0);
  const MonitorLayout monitors{{monitorAt(0, 0, 1440, 900, 286)}, 0};
  // Brings the factor to 2.0 first. A new manager starts at 1.0, so a reset would be told apart
  // from a kept value.
  ASSERT_TRUE(manager.computeWindowMetrics(windowAt(0, 0, 800, 600, 2), monitors).Metrics);
  ASSERT_EQ(manager.pixelsPerScreenCoordinate, 2.0);

  const WindowMetricsOutcome out =
      manager.computeWindowMetrics(WindowGeometry{.Width = 0, .Height = 0}, monitors);
  EXPECT_FALSE(out.Metrics.has_value());
  EXPECT_EQ(out.Lines,
            std::vector<std::string>{
                "ferrowind: Cannot calculate pixelsPerScreenCoordinate for zero-width window.\n"});
  EXPECT_EQ(manager.pixelsPerScreenCoordinate, 2.0);
}

// This is the state the pointer tests start from: absent and hovering, so the first motion sends
// an add. The forced ratio is stored and does not alter the initial factor of 1.0.
TEST(WindowMetrics, NewWindowManagerStartsHoveringWithNothingHeld) {
  const auto manager = newWindowManager(1.5);
  EXPECT_EQ(manager->forcedPixelRatio, 1.5);
  EXPECT_EQ(manager->pixelsPerScreenCoordinate, 1.0);
  EXPECT_EQ(manager->pointerPhase, kHover);
  EXPECT_EQ(manager->pointerButton, 0);
  EXPECT_FALSE(manager->pointerCurrentlyAdded);
  EXPECT_FALSE(manager->oncePrintPixelRatioLimit);
}

}  // namespace
}  // namespace ferrowind
