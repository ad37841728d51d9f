/*
 * Passes a tag and a message to printedLines and compares the whole returned text, final newline
 * included.
 */
#include "src/startup/printed_lines.h"

#include <gtest/gtest.h>

namespace ferrowind {
namespace {

// Each newline starts another tagged line, so "gap\n\nafter" gives three, the middle one empty.
// One at the very end adds none, and an empty message still gives one line.
TEST(PrintedLines, EachLineCarriesTheTag) {
  const struct {
    const char* tag;
    const char* message;
    const char* want;
  } cases[] = {
      {"flutter", "hello", "flutter: hello\n"},
      {"flutter", "", "flutter: \n"},
      {"flutter", "  blanks  ", "flutter:   blanks  \n"},
      {"flutter", "two\nlines", "flutter: two\nflutter: lines\n"},
      {"flutter", "ends\n", "flutter: ends\n"},
      {"flutter", "gap\n\nafter", "flutter: gap\nflutter: \nflutter: after\n"},
      {"myapp", "x", "myapp: x\n"},
      // The tool finds the service by this line: it stays as the engine wrote it.
      {"flutter", "The Dart VM service is listening on http://127.0.0.1:1/a=/",
       "The Dart VM service is listening on http://127.0.0.1:1/a=/\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(printedLines(c.tag, c.message), c.want);
  }
}

}  // namespace
}  // namespace ferrowind
