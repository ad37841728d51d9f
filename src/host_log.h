// Diagnostic lines of the host start-up on standard output. Each line is built whole and
// written with one fwrite followed by a flush, so lines from different threads never
// interleave and a line is visible even if the process ends right after it.
//
// Thread safety: callable from any thread.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ferrowind {

// Writes `text` as is, without a line break.
inline void logText(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Writes `text` followed by a line break.
inline void logLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  logText(line);
}

}  // namespace ferrowind
