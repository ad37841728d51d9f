// WakeupCounter: counts the main loop's wake-ups (each return from its event wait) and keeps
// the running count in a file, so that a benchmark or a test can read it while the host
// runs, for example to show that an idle host does not wake at all. The host counts only
// when the environment variable FERROWIND_COUNT_WAKEUPS names that file.
//
// The file always holds one line: the count as 20 decimal digits (leading zeros) and a line
// break, rewritten in place after each wake-up.
//
// Thread safety: made and counted on the main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "internal/errors/failure.h"

namespace ferrowind {

class WakeupCounter {
 public:
  // Creates or truncates the file at `path` and writes a count of 0. Error: "cannot open
  // PATH" wrapping the system's reason.
  static internal::Expected<std::unique_ptr<WakeupCounter>> Open(const std::string& path);
  ~WakeupCounter();
  WakeupCounter(const WakeupCounter&) = delete;
  WakeupCounter& operator=(const WakeupCounter&) = delete;

  // Adds one wake-up and rewrites the file.
  void Count();

 private:
  explicit WakeupCounter(int fd) : fd(fd) {}
  void write() const;

  const int fd;
  uint64_t count = 0;
};

// The counter FERROWIND_COUNT_WAKEUPS asks for, or null when it is unset or empty. A file
// that cannot be opened is reported on standard output ("ferrowind: FERROWIND_COUNT_WAKEUPS:
// cannot open PATH: REASON") and the host runs without counting.
std::unique_ptr<WakeupCounter> wakeupCounterFromEnvironment();

}  // namespace ferrowind
