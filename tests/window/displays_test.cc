// The monitors as the engine hears of them: described from the window system's list, named
// by the window's metrics, and announced again on a change only to an engine that has views.
#include "src/window/displays.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/temp_bundle.h"

namespace ferrowind {
namespace {

using Mode = MonitorDescription::VideoMode;
using embedder::Display;

MonitorDescription monitor(FlutterEngineDisplayId id, int x, Mode mode, int widthMm = 0) {
  return MonitorDescription{.X = x, .Y = 0, .Mode = mode, .WidthMm = widthMm, .Id = id};
}

MonitorDescription exact(MonitorDescription m, double rate) {
  m.ExactRefreshRate = rate;
  return m;
}

TEST(Displays, DescribedFromTheMonitors) {
  struct Case {
    const char* name;
    MonitorLayout layout;
    double ppsc, forced;
    std::vector<Display> want;
  };
  const Case cases[] = {
      {"two monitors, one without a refresh rate",
       {{monitor(11, 0, {1920, 1080, 75}), monitor(12, 1920, {1280, 1024, 0})}, 0},
       1, 0,
       {{11, 75, 1920, 1080, 1}, {12, DefaultRefreshRate, 1280, 1024, 1}}},
      // 2560 screen coordinates over 286 mm at 2 pixels each: about 227 pixels per inch.
      {"a dense monitor", {{monitor(5, 0, {2560, 1600, 60}, 286)}, 0}, 2, 0,
       {{5, 60, 5120, 3200, 2 * (2560 / (286 / 25.4)) / 160}}},
      {"a forced ratio", {{monitor(5, 0, {800, 600, 60}, 286)}, 0}, 1, 1.5,
       {{5, 60, 800, 600, 1.5}}},
      {"no monitor at all", {}, 1, 0, {{NoMonitorDisplayId, DefaultRefreshRate, 0, 0, 1}}},
      // RandR's exact rate wins over GLFW's whole hertz.
      {"exact rates", {{exact(monitor(7, 0, {1280, 800, 144}), 144.0469),
                        exact(monitor(8, 1280, {1280, 800, 60}), 60.021)}, 0},
       1, 0, {{7, 144.0469, 1280, 800, 1}, {8, 60.021, 1280, 800, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describeDisplays(c.layout, c.ppsc, c.forced), c.want);
  }
}

TEST(Displays, MetricsNameTheMonitorTheWindowIsOn) {
  const MonitorLayout layout{{monitor(11, 0, {1920, 1080}), monitor(12, 1920, {1280, 1024})}, 0};
  windowManager manager(1.0);  // forced: the display is still named
  for (auto [x, want] : {std::pair{100, 11ull}, std::pair{2200, 12ull}, std::pair{9000, 11ull}}) {
    SCOPED_TRACE(x);
    const WindowGeometry window{.X = x, .Y = 10, .Width = 400, .Height = 300, .WidthPx = 400,
                                .HeightPx = 300};
    const auto out = manager.computeWindowMetrics(window, layout);
    ASSERT_TRUE(out.Metrics.has_value());
    EXPECT_EQ(out.Metrics->DisplayId, want);  // off every monitor: the primary
  }
  EXPECT_EQ(manager.computeWindowMetrics({.Width = 10, .Height = 10, .WidthPx = 10, .HeightPx = 10},
                                         MonitorLayout{})
                .Metrics->DisplayId,
            NoMonitorDisplayId);
}

// Against the stand-in, a current engine: announced at once, again when the set changes;
// an older engine (no views) keeps the first set, since it would abort on a second one.
TEST(Displays, AnnouncedAgainOnAChangeOnlyToAnEngineWithViews) {
  testsupport::TempBundle bundle;
  bundle.exportEnvironment("");
  auto engine = embedder::NewFlutterEngine();
  embedder::FlutterEngine* box = engine.get();
  const auto mainThread = std::this_thread::get_id();
  engine->GLMakeCurrent = engine->GLClearCurrent = engine->GLPresent = [] { return true; };
  engine->GLFboCallback = [] { return 0; };
  engine->TaskRunnerRunOnCurrentThread = [mainThread] {
    return std::this_thread::get_id() == mainThread;
  };
  engine->TaskRunnerPostTask = [](FlutterTask, uint64_t) {};
  engine->PlatfromMessage = [](std::shared_ptr<embedder::PlatformMessage>) {};
  engine->AssetsPath = bundle.assets();
  engine->IcuDataPath = bundle.icu();
  ASSERT_EQ(engine->Run(&box, {}), kSuccess);
  ASSERT_TRUE(engine->SupportsDisplays());
  ASSERT_TRUE(engine->hasViews);

  const std::vector<Display> one{{7, 60, 1920, 1080, 1}};
  const std::vector<Display> two{{7, 60, 1920, 1080, 1}, {8, 60, 1280, 1024, 1}};
  displayAnnouncer announcer;
  EXPECT_TRUE(announcer.Announce(*engine, one));
  EXPECT_FALSE(announcer.Announce(*engine, one));  // unchanged
  EXPECT_TRUE(announcer.Announce(*engine, two));   // a monitor plugged in
  engine->hasViews = false;                         // as an engine from before views
  EXPECT_FALSE(announcer.Announce(*engine, one));
  ASSERT_EQ(engine->Shutdown(), kSuccess);

  auto displays = bundle.events("displays");
  ASSERT_EQ(displays.size(), 2u);
  EXPECT_EQ(displays[0]["displays"].size(), 1u);
  EXPECT_EQ(displays[1]["displays"].size(), 2u);
  EXPECT_EQ(displays[1]["displays"][1]["id"], 8);
  EXPECT_TRUE(bundle.events("violation").empty());
}

}  // namespace
}  // namespace ferrowind
