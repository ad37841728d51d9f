// Typing into a text of N code points: the time from the text-input plugin's GLFW callback to
// the "TextInputClient.updateEditingState" call handed to the messenger. The update carries
// the whole state, so its encoding (code points to UTF-8, then JSON) dominates; the messenger
// here only takes the bytes, so the engine's own copy is not part of the figure.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/sink_messenger.h"
#include "src/textinput/textinput.h"

namespace {

using ferrowind::internal::Bytes;
using ferrowind::internal::Expected;

using ferrowind::bench::SinkMessenger;

ferrowind::textinputPlugin& pluginWithText(SinkMessenger& sink, ferrowind::textinputPlugin& p,
                                           size_t length) {
  (void)p.InitPlugin(sink);
  (void)p.InitPluginGLFW(nullptr);
  p.model.clientID = 1;
  // Words of mixed scripts, so that the text is not plain ASCII throughout.
  std::string text;
  const std::string words[] = {"hello ", "w\xc3\xb6rld ", "\xe6\x96\x87\xe5\xad\x97 "};
  size_t codePoints = 0;
  for (size_t i = 0; codePoints < length; ++i) {
    const std::string& w = words[i % 3];
    text += w;
    codePoints += (i % 3 == 0) ? 6 : (i % 3 == 1) ? 6 : 3;
  }
  p.model.SetEditingState(text, static_cast<int64_t>(length / 2), static_cast<int64_t>(length / 2));
  return p;
}

// One typed character in the middle of the text; a Backspace after each (not timed) keeps
// the length.
void TypeCharacter(benchmark::State& state) {
  SinkMessenger sink;
  ferrowind::textinputPlugin plugin;
  pluginWithText(sink, plugin, static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    plugin.glfwCharCallback(nullptr, 'x');
    state.PauseTiming();
    plugin.glfwKeyCallback(nullptr, ferrowind::keyBackspace, 0, ferrowind::keyPress, 0);
    state.ResumeTiming();
  }
  state.counters["update_bytes"] = static_cast<double>(sink.lastSize);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sink.lastSize));
}

// An editing key that moves the caret: the update is the whole cost.
void MoveCaret(benchmark::State& state) {
  SinkMessenger sink;
  ferrowind::textinputPlugin plugin;
  pluginWithText(sink, plugin, static_cast<size_t>(state.range(0)));
  int key = ferrowind::keyLeft;
  for (auto _ : state) {
    plugin.glfwKeyCallback(nullptr, key, 0, ferrowind::keyPress, 0);
    key = key == ferrowind::keyLeft ? ferrowind::keyRight : ferrowind::keyLeft;
  }
  state.counters["update_bytes"] = static_cast<double>(sink.lastSize);
}

BENCHMARK(TypeCharacter)
    ->ArgName("codepoints")
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MoveCaret)->ArgName("codepoints")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
