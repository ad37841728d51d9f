// Small helpers shared by the channel tests: capturing standard output and error, byte and
// hex conversions, and the transcript check every test ends with.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "internal/bytes.h"
#include "internal/hex/hex.h"
#include "tests/channels/engine_driver.h"

namespace ferrowind::channels_test {

// Redirects a standard stream (file descriptor 1 or 2) into a file until destroyed. When the
// running test has failed by then, the captured text (gtest's own failure messages included)
// is written back to the stream.
class StdoutCapture {
 public:
  explicit StdoutCapture(int fd = STDOUT_FILENO) : fd(fd), path(MakeTempDir() / "captured") {
    std::fflush(stdout);
    std::fflush(stderr);
    saved = ::dup(fd);
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    ::dup2(file, fd);
    ::close(file);
  }
  ~StdoutCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved, fd);
    ::close(saved);
    if (::testing::Test::HasFailure()) {
      const std::string text = ReadFile(path);
      [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
    }
    std::filesystem::remove_all(path.parent_path());
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string Text() const {
    std::fflush(stdout);
    return ReadFile(path);
  }

  // Number of times `line` occurs in the output.
  size_t Count(const std::string& line) const {
    const std::string text = Text();
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++n;
    return n;
  }

 private:
  const int fd;
  const std::filesystem::path path;
  int saved = -1;
};

inline internal::Bytes BytesOf(const std::string& text) { return internal::Bytes(text.begin(), text.end()); }

inline internal::Bytes FromHex(const std::string& hex) { return internal::ParseHex(hex).value(); }
using internal::HexOf;

// The host kept every rule the stand-in checks.
inline void ExpectNoViolations(const EngineDriver& driver) {
  for (const auto& v : driver.Events("violation")) ADD_FAILURE() << "stand-in violation: " << v.dump();
}

}  // namespace ferrowind::channels_test
