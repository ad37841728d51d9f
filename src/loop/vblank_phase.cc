/*
 * Judges whether vblank counter and timestamp samples advance at the expected period, averaging
 * from a first sample to one enough vblanks later. A verdict then holds until `Reset`, while newer
 * samples lengthen a trusted span.
 */
#include "src/loop/vblank_phase.h"

#include <cmath>

namespace ferrowind {

VblankPhase::Verdict VblankPhase::Add(std::optional<VblankSample> sample, double periodNanos) {
  // Trusted implies `first` and `latest` are set; a sample that does not advance both values is
  // ignored.
  if (current == Verdict::Trusted && sample && sample->msc > latest->msc &&
      sample->ustNanos > latest->ustNanos) {
    latest = sample;
  }
  if (current != Verdict::Undecided) return current;
  if (!sample) return current = Verdict::Rejected;
  if (!first || sample->msc < first->msc || sample->ustNanos < first->ustNanos) {
    // A counter that went back (a new drawable, a reset) starts the measurement again.
    first = sample;
    return current;
  }
  const int64_t vblanks = sample->msc - first->msc;
  if (vblanks == 0) {
    if (++stillReadings > StillReadingsAllowed) current = Verdict::Rejected;
    return current;
  }
  if (vblanks < VblanksMeasured) return current;
  // For example, 100 vblanks over 1,000,000,000 ns average 10,000,000 ns.
  const double interval =
      static_cast<double>(sample->ustNanos - first->ustNanos) / static_cast<double>(vblanks);
  current = std::abs(interval - periodNanos) <= Tolerance * periodNanos ? Verdict::Trusted
                                                                        : Verdict::Rejected;
  latest = sample;
  return current;
}

std::optional<double> VblankPhase::measuredPeriodNanos() const {
  if (current != Verdict::Trusted) return std::nullopt;
  // Never divides by zero: trust required a positive vblank count, and `latest` only moves
  // forward.
  return static_cast<double>(latest->ustNanos - first->ustNanos) /
         static_cast<double>(latest->msc - first->msc);
}

void VblankPhase::Reset() { *this = VblankPhase(); }

}  // namespace ferrowind
