// The one UTF-8 decoder: well-formed sequences of every length, and one U+FFFD per byte that
// does not begin a well-formed sequence, with decoding resumed at the very next byte.
#include "internal/utf8/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace ferrowind::internal {
namespace {

TEST(Utf8, DecodesAndReplacesPerByte) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string codePoints;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", U"", true},
      {"one to four bytes", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", U"a\u00e9\u20ac\U0001F600", true},
      {"lone continuation", "a\x80" "b", U"a\ufffdb", false},
      {"cut short at the end", "a\xe2\x82", U"a\ufffd\ufffd", false},
      {"cut short before ASCII", "\xf0\x9f" "a", U"\ufffd\ufffda", false},
      {"overlong", "\xc0\xaf", U"\ufffd\ufffd", false},
      {"overlong three bytes", "\xe0\x80\xaf", U"\ufffd\ufffd\ufffd", false},
      {"surrogate", "\xed\xa0\x80", U"\ufffd\ufffd\ufffd", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd", false},
      {"largest", "\xf4\x8f\xbf\xbf", U"\U0010FFFF", true},
      {"bad lead then a sequence", "\xff\xc3\xa9", U"\ufffd\u00e9", false},
      {"NUL inside", std::string("a\0b", 3), std::u32string(U"a\0b", 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.text), c.codePoints);
    EXPECT_EQ(IsValidUtf8(c.text), c.valid);
  }
}

}  // namespace
}  // namespace ferrowind::internal
