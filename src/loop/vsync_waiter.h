// vsyncWaiter: the host's side of the engine's vsync_callback. The engine asks for a vsync
// on one of its threads with a baton; the baton is handed to the main thread through a
// queue that the main loop drains in its turn (the queue wakes the loop through its one
// wake-up: no thread of its own, no timer, no polling), and answered there exactly once with
// FlutterEngineOnVsync: start = the next tick of the grid, target = start + one period.
//
// The grid's period is the refresh period of the monitor that shows the window
// (`SetRefreshRate`, 60 Hz until told and for monitors without a rate). Its phase comes from
// the swaps: the window system's vblank timestamps while they agree with that period (see
// vblank_phase.h; the ticks then follow the vblanks' measured interval), otherwise the first
// swap, from which a steady grid goes on.
//
// Thread safety: `Request` from any thread; everything else on the main thread, which
// drains `answers()` (the main loop's turn, and `AnswerOutstanding` before the engine shuts
// down). The waiter must outlive every engine thread that may call `Request`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "embedder/embedder.h"
#include "internal/tasker/tasker.h"
#include "src/loop/vblank_phase.h"
#include "src/loop/vsync_grid.h"

namespace ferrowind {

class vsyncWaiter {
 public:
  // Answers one baton with the engine (FlutterEngine::OnVsync). Main thread.
  using AnswerFn =
      std::function<embedder::Result(intptr_t baton, uint64_t startNanos, uint64_t targetNanos)>;
  // The latest vblank of the window's drawable; none when the window system offers no
  // timestamps. Main thread, with the window's context current.
  using ReadVblank = std::function<std::optional<VblankSample>()>;

  // `wake` is the main loop's wake-up; `clock` the engine clock (nanoseconds).
  vsyncWaiter(std::function<void()> wake, AnswerFn answer,
              std::function<uint64_t()> clock = embedder::FlutterEngineGetCurrentTime);
  vsyncWaiter(const vsyncWaiter&) = delete;
  vsyncWaiter& operator=(const vsyncWaiter&) = delete;

  // The engine wants a frame. Any thread.
  void Request(intptr_t baton);

  // The queue of batons for the main loop to drain.
  internal::Tasker& answers() { return queue; }

  // Every baton handed over so far is answered now. Main thread, before the engine shuts
  // down.
  void AnswerOutstanding() { queue.ExecuteTasks(); }

  // The refresh rate of the window's monitor in Hz; 0 for none (60 Hz). A new rate takes
  // effect from the next baton, and the vblank timestamps are judged again against it.
  void SetRefreshRate(double hertz);

  // The window's buffers were just swapped. Main thread, with the context current.
  void Swapped(const ReadVblank& read);

  double periodNanos() const { return grid.periodNanos(); }
  VblankPhase::Verdict phaseSource() const { return phase.verdict(); }

  // While the timestamps are trusted, one swap in this many reads them again to follow
  // the monitor's drift; a read costs a round trip to the server.
  static constexpr uint64_t SwapsPerPhaseReading = 64;

 private:
  void answer(intptr_t baton);

  internal::Tasker queue;
  const AnswerFn answerFn;
  const std::function<uint64_t()> clock;
  // Main thread only, below.
  VsyncGrid grid;
  double monitorPeriod = VsyncGrid::DefaultPeriodNanos;  // from the rate, as told
  VblankPhase phase;
  uint64_t swaps = 0;
};

}  // namespace ferrowind
