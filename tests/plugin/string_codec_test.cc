/*
 * Checks the string codec in both directions: a message value becomes its raw UTF-8 bytes with no
 * header, bytes become a string value, and anything that is not a string, null or valid UTF-8
 * gives an error with a fixed text.
 */
#include "plugin/string_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin/error.h"

namespace ferrowind::plugin {
namespace {

TEST(StringCodec, EncodesTexts) {
  StringCodec codec;
  auto abc = codec.EncodeMessage("abc");
  ASSERT_TRUE(abc.has_value());
  EXPECT_EQ(*abc, (Bytes{'a', 'b', 'c'}));

  // The host has no absent message: null is the empty byte list.
  auto null = codec.EncodeMessage(ChannelValue());
  ASSERT_TRUE(null.has_value());
  EXPECT_TRUE(null->empty());

  auto not_text = codec.EncodeMessage(int32_t{1});
  ASSERT_FALSE(not_text.has_value());
  const auto* type_error = not_text.error().As<MessageTypeError>();
  ASSERT_NE(type_error, nullptr);
  EXPECT_EQ(type_error->hint, "expected message to be of type string");
  EXPECT_EQ(not_text.error().text(),
            "invalid type provided to message codec: expected message to be of type string");

  auto bad = codec.EncodeMessage(std::string("a\xff"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(),
            "error encoding message to bytes, string message is not valid UTF-8 encoded");
}

TEST(StringCodec, DecodesTexts) {
  StringCodec codec;
  struct Case {
    std::string bytes;
    bool ok;
  };
  // An empty message decodes to the empty string and not to null, so null does not survive a round
  // trip. The length 10 keeps the bytes after the NUL, where a plain literal would stop at 3. The
  // surrogate case encodes U+DC00, and the last one U+110000, one past the limit.
  const Case cases[] = {
      {"", true},
      {"AppLifecycleState.resumed", true},
      {"\xc3\xa9\xf0\x9f\x98\x80", true},
      {std::string("nul\0inside", 10), true},
      {"\xff", false},
      {"\xc3", false},          // truncated
      {"\xe0\x80\x80", false},  // overlong
      {"\xed\xb0\x80", false},  // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    Bytes bytes(c.bytes.begin(), c.bytes.end());
    auto value = codec.DecodeMessage(bytes);
    // Fatal, because the branches below read either the value or the error.
    ASSERT_EQ(value.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*value, ChannelValue(c.bytes));
    } else {
      EXPECT_EQ(value.error().text(),
                "error decoding bytes to message, bytes are not valid UTF-8 encoded");
    }
  }
}

}  // namespace
}  // namespace ferrowind::plugin
