/*
 * Batons cross to the main thread through the queue and are answered there with the grid's next
 * tick. The first swap sets the grid's phase. Vblank readings then take over both phase and period
 * once they are trusted.
 */
#include "src/loop/vsync_waiter.h"

#include <string>
#include <utility>

#include "internal/logline/log_line.h"

namespace ferrowind {

vsyncWaiter::vsyncWaiter(std::function<void()> wake, AnswerFn answer,
                         std::function<uint64_t()> clock)
    : queue(std::move(wake)), answerFn(std::move(answer)), clock(std::move(clock)) {}

void vsyncWaiter::Request(intptr_t baton) {
  queue.Post([this, baton] { answer(baton); });
}

void vsyncWaiter::answer(intptr_t baton) {
  const VsyncGrid::Answer next = grid.Next(clock());
  if (embedder::Result r = answerFn(baton, next.startNanos, next.targetNanos); r != kSuccess) {
    internal::logLine("ferrowind: engine.OnVsync() returned result code " + std::to_string(r));
  }
}

void vsyncWaiter::SetRefreshRate(double hertz) {
  const double period = VsyncGrid::PeriodOfRate(hertz);
  // Compares with the rate as told, not with the grid's period, which a trusted measurement may
  // have replaced; repeating the same rate therefore keeps the verdict.
  if (period == monitorPeriod) return;
  monitorPeriod = period;
  grid.SetPeriod(period);
  phase.Reset();
}

void vsyncWaiter::Swapped(const ReadVblank& read) {
  const uint64_t now = clock();
  if (swaps++ == 0 && phase.verdict() != VblankPhase::Verdict::Trusted) grid.AnchorAt(now);
  switch (phase.verdict()) {
    case VblankPhase::Verdict::Rejected:
      return;
    case VblankPhase::Verdict::Trusted:
      if (swaps % SwapsPerPhaseReading != 0) return;
      break;
    case VblankPhase::Verdict::Undecided:
      break;
  }
  const std::optional<VblankSample> sample = read ? read() : std::nullopt;
  if (phase.Add(sample, monitorPeriod) == VblankPhase::Verdict::Trusted && sample) {
    grid.SetPeriod(*phase.measuredPeriodNanos());
    // Must follow SetPeriod, which moves the anchor to the last tick answered when the period
    // differs.
    grid.AnchorAt(sample->ustNanos);
  }
}

}  // namespace ferrowind
