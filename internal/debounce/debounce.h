// The debouncer: collapses a burst of submissions into one call of the last submitted
// closure, made a fixed delay after the last submission, on a timer thread of its own.
//
// Thread safety: the submit operation may be called from any thread. The closure runs on
// the debouncer's timer thread, never on the submitter's, and may run while a later
// submission is in progress. The timer state is shared by the submit operation and the
// timer thread, so a timer may still fire after every copy of the submit operation is gone
// (for example after the main loop has ended).
#pragma once

#include <chrono>
#include <functional>

namespace ferrowind::internal::debounce {

// A new debouncer with delay `after`; returns its submit operation (`add`).
std::function<void(std::function<void()>)> New(std::chrono::nanoseconds after);

}  // namespace ferrowind::internal::debounce
