// The time a key event spends in the host before its key data reaches the engine: from the
// start of the main window's key callback (the shortcut lookup, then the key data step:
// keymap lookup, the record, the engine record's call) to the moment the engine's
// FlutterEngineSendKeyEvent is entered. The engine function
// here only notes the time, so the figure is the host's own share; the layout is XKB's us
// and fr compiled from names (no X server to ask, so no notification is read).
//
// Reported per key event: p50_ns and p99_ns over every timed event, beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/support/latency_counters.h"
#include "embedder/embedder.h"
#include "src/keyboard/keyboard_state.h"
#include "src/keyboard/xkb_keyboard.h"

namespace {

using Clock = std::chrono::steady_clock;

// When the engine was last entered.
Clock::time_point engineEntered;

FlutterEngineResult noteEngineCall(FlutterEngine, const FlutterKeyEvent*, FlutterKeyEventCallback,
                                   void*) {
  engineEntered = Clock::now();
  return kSuccess;
}

// Presses and releases one key, by turns; range(0) is the X keycode, the label the layout.
void KeyCallbackToEngineCall(benchmark::State& state, const char* layout) {
  ferrowind::keyboardStatePlugin keyboard;
  auto xkb = ferrowind::XkbKeyboard::FromNames(layout, "");
  if (!xkb) {
    state.SkipWithError(xkb.error().text().c_str());
    return;
  }
  keyboard.useKeyboard(std::move(*xkb));
  ferrowind::embedder::FlutterEngine engine;
  engine.sendKeyEvent = noteEngineCall;

  const int scancode = static_cast<int>(state.range(0));
  const int glfwKey = 65;
  std::vector<double> samples;
  samples.reserve(1 << 20);
  int action = 1;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(keyboard.shortcutKey(glfwKey, scancode, action, 0));
    keyboard.sendKeyData(&engine, scancode, action, 0);
    samples.push_back(std::chrono::duration<double, std::nano>(engineEntered - start).count());
    action = action == 1 ? 0 : 1;
  }
  ferrowind::bench::setLatencyCounters(state, std::move(samples), "ns");
}

BENCHMARK_CAPTURE(KeyCallbackToEngineCall, us, "us")->Arg(38);
BENCHMARK_CAPTURE(KeyCallbackToEngineCall, fr, "fr")->Arg(24);

}  // namespace

BENCHMARK_MAIN();
