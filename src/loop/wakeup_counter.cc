#include "src/loop/wakeup_counter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal/logline/log_line.h"

namespace ferrowind {

internal::Expected<std::unique_ptr<WakeupCounter>> WakeupCounter::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return internal::Wrapped("cannot open " + path, internal::Failure(std::strerror(errno)));
  }
  std::unique_ptr<WakeupCounter> counter(new WakeupCounter(fd));
  counter->write();
  return counter;
}

WakeupCounter::~WakeupCounter() { ::close(fd); }

void WakeupCounter::Count() {
  ++count;
  write();
}

void WakeupCounter::write() const {
  char line[32];
  const int n = std::snprintf(line, sizeof line, "%020llu\n", static_cast<unsigned long long>(count));
  // Always the same length at offset 0, so a reader never sees a mix of two counts' lengths.
  // A failed write only loses a measurement; the host goes on.
  [[maybe_unused]] ssize_t written = ::pwrite(fd, line, static_cast<size_t>(n), 0);
}

std::unique_ptr<WakeupCounter> wakeupCounterFromEnvironment() {
  const char* path = std::getenv("FERROWIND_COUNT_WAKEUPS");
  if (path == nullptr || *path == '\0') return nullptr;
  auto counter = WakeupCounter::Open(path);
  if (!counter) {
    internal::logLine("ferrowind: FERROWIND_COUNT_WAKEUPS: " + counter.error().text());
    return nullptr;
  }
  return std::move(*counter);
}

}  // namespace ferrowind
