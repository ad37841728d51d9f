// A key the application leaves alone, from the start of the main window's key callback (the
// key path: key data and the raw key event to the engine) to the host's editing update that
// inserts the key's character, which the host sends only once both answers have come back.
// The stand-in engine plays a current framework with a text field attached and answers at
// once, on its own thread, through engine tasks that the loop thread runs as the host's main
// loop does (woken by each hand-over, never polling). The layout is XKB's us compiled from
// names.
//
// Reported per key press: p50_us, p99_us and max_us over every timed press.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "bench/support/latency_counters.h"
#include "src/keyboard/key_path.h"
#include "src/keyboard/xkb_keyboard.h"
#include "src/textinput/key_bindings_linux.h"
#include "tests/channels/engine_driver.h"

namespace {

using Clock = std::chrono::steady_clock;
using ferrowind::channels_test::EngineDriver;

// The host's messenger for the text input plugin, noting when an editing update leaves.
class NotingMessenger final : public ferrowind::plugin::BinaryMessenger {
 public:
  explicit NotingMessenger(ferrowind::plugin::BinaryMessenger& to) : to(to) {}
  ferrowind::internal::Expected<void> Send(const std::string& channel,
                                           const ferrowind::internal::Bytes& m) override {
    if (channel == "flutter/textinput") {
      std::lock_guard lock(mu);
      last = Clock::now();
      ++updates;
      changed.notify_all();
    }
    return to.Send(channel, m);
  }
  ferrowind::internal::Expected<ferrowind::internal::Bytes> SendWithReply(
      const std::string& channel, const ferrowind::internal::Bytes& m) override {
    return to.SendWithReply(channel, m);
  }
  ferrowind::internal::Expected<void> SendWithReplyCallback(
      const std::string& channel, const ferrowind::internal::Bytes& m,
      std::function<void(ferrowind::internal::Bytes)> onReply) override {
    return to.SendWithReplyCallback(channel, m, std::move(onReply));
  }
  void SetChannelHandler(const std::string& channel,
                         ferrowind::plugin::ChannelHandlerFunc handler) override {
    to.SetChannelHandler(channel, std::move(handler));
  }

  // Waits until `count` updates have left; the time the last one did.
  Clock::time_point WaitFor(uint64_t count) {
    std::unique_lock lock(mu);
    changed.wait(lock, [&] { return updates >= count; });
    return last;
  }
  uint64_t Updates() {
    std::lock_guard lock(mu);
    return updates;
  }

 private:
  ferrowind::plugin::BinaryMessenger& to;
  std::mutex mu;
  std::condition_variable changed;
  Clock::time_point last;  // guarded by mu
  uint64_t updates = 0;    // guarded by mu
};

const char* kScenario =
    "framework-keys current\n"
    "send flutter/textinput jsonmethod:TextInput.setClient "
    "[1,{\"inputType\":{\"name\":\"TextInputType.text\"},\"inputAction\":\"TextInputAction.done\"}]\n"
    "await\n";

void KeyCallbackToEditingUpdate(benchmark::State& state) {
  EngineDriver driver(kScenario);
  NotingMessenger noting(driver.Messenger());
  ferrowind::textinputPlugin textinput;
  ferrowind::keyboardStatePlugin keyboard;
  ferrowind::keyeventPlugin keyevents;
  auto xkb = ferrowind::XkbKeyboard::FromNames("us", "");
  if (!xkb) {
    state.SkipWithError(xkb.error().text().c_str());
    return;
  }
  keyboard.useKeyboard(std::move(*xkb));
  (void)textinput.InitPlugin(noting);
  (void)textinput.InitPluginGLFW(nullptr);
  textinput.keyBinding = ferrowind::linuxKeyBinding;
  textinput.commandModifier = ferrowind::linuxCommandModifier;
  (void)keyevents.InitPlugin(driver.Messenger());
  if (driver.Start() != 0 || !driver.WaitForReply(1)) {
    state.SkipWithError("the stand-in engine did not start");
    return;
  }
  ferrowind::embedder::FlutterEngine* engine = &driver.Engine();
  ferrowind::keyPath path(textinput, keyboard, keyevents, [engine](GLFWwindow*) { return engine; });
  ferrowind::internal::Tasker& loop = driver.Messenger().engineTasker();
  constexpr int keyA = 65, scancodeA = 38;

  std::vector<double> samples;
  for (auto _ : state) {
    // An empty field for every press, so that every update has the same size.
    loop.Do([&] { textinput.model.SetEditingState("", 0, 0); });
    Clock::time_point start;
    // The key's unbound press and its character: two updates.
    const uint64_t want = noting.Updates() + 2;
    loop.Do([&] {
      start = Clock::now();
      path.onKey(nullptr, keyA, scancodeA, 1, 0);
      path.onCharacter(nullptr, U'a');
      path.endOfEvents();
    });
    const Clock::time_point updated = noting.WaitFor(want);
    samples.push_back(std::chrono::duration<double, std::micro>(updated - start).count());
    // The release, settled before the next press (not timed).
    state.PauseTiming();
    loop.Do([&] {
      path.onKey(nullptr, keyA, scancodeA, 0, 0);
      path.endOfEvents();
    });
    for (size_t waiting = 1; waiting > 0;) loop.Do([&] { waiting = path.waiting(); });
    state.ResumeTiming();
  }
  // The path and its plugins go before the driver's loop ends: the engine stops first.
  driver.Stop();
  ferrowind::bench::setLatencyCounters(state, std::move(samples), "us");
}

BENCHMARK(KeyCallbackToEditingUpdate)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
