// WriteLogLine: writes one diagnostic line to standard output as a single write, so that
// lines from concurrent handlers never interleave and a reader of the output sees each line
// whole.
//
// Thread safety: callable from any thread.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace ferrowind::plugin {

// `line` is written as is: it is never used as a format, and it carries its own line break.
// Text still buffered in `stdout` is flushed first so that the order of output is kept.
inline void WriteLogLine(std::string_view line) {
  flockfile(stdout);
  std::fflush(stdout);
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere to write diagnostics to; the host goes on without them
    p += n;
    left -= static_cast<size_t>(n);
  }
  funlockfile(stdout);
}

}  // namespace ferrowind::plugin
