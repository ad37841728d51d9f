// Diagnostic output: every line the host prints on standard output goes through here.
//
// Each text is written with one write(2), after flushing whatever stdio still buffers, so
// lines from concurrent handlers never interleave, the order of output is kept, and a line is
// visible even if the process ends right after it. The text is never used as a format.
//
// Thread safety: callable from any thread.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

namespace ferrowind::internal {

// Writes `text` as is; it carries its own line break, if any.
inline void logText(std::string_view text) {
  flockfile(stdout);
  std::fflush(stdout);
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere to write diagnostics to; the host goes on without them
    p += n;
    left -= static_cast<size_t>(n);
  }
  funlockfile(stdout);
}

// Writes `text` followed by a line break, as one write.
inline void logLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  logText(line);
}

}  // namespace ferrowind::internal
