/*
 * Pins the JSON text functions to exact output and exact error texts. Several tests walk a table
 * of inputs and compare each result with a literal, so a change of one byte in the format shows
 * up. Documents go through WriteJson and channel values through WriteJsonValue; texts come back
 * through CheckJson, ReadJson, the raw splitters and ReadJsonString. The readers and
 * WriteJsonValue return either a value or an error, so has_value() is checked before either side
 * is used.
 */
#include "plugin/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace ferrowind::plugin {
namespace {

// The table brackets the switch to exponents: 1e-6 and 1e20 are still written out in plain digits,
// 1e-7 and 1e21 are not.
TEST(WriteJson, NumbersTakeTheShortestExactForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {3.0, "3"},
      {2.0, "2"},
      {-0.0, "-0"},
      {0.0, "0"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {123456789012.5, "123456789012.5"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-1.25e300, "-1.25e+300"},
      {5e-324, "5e-324"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatJsonNumber(c.value), c.text);
    EXPECT_EQ(WriteJson(JsonDocument(c.value)), c.text);
    // Reading the text back must give the same double, which is why 0.1 + 0.2 needs 17 digits.
    // This comparison takes -0 and 0 as equal, so the sign of zero is held by the text checks
    // above.
    EXPECT_EQ(std::strtod(c.text, nullptr), c.value);
  }
}

TEST(WriteJson, CompactInInsertionOrder) {
  JsonDocument doc = JsonDocument::object();
  doc["z"] = 1;
  doc["a"] = {{"inner", true}, {"list", {1u, -2, 2.5, nullptr, "s"}}};
  doc["m"] = JsonDocument::array();
  doc["e"] = JsonDocument::object();
  // NaN has no JSON form and comes out as null in a document, while WriteJsonValue below refuses
  // an infinite double with an error.
  doc["n"] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(WriteJson(doc),
            R"({"z":1,"a":{"inner":true,"list":[1,-2,2.5,null,"s"]},"m":[],"e":{},"n":null})");
}

TEST(WriteJson, TextsAreEscapedAndAlwaysValid) {
  struct Case {
    // A std::string rather than a C string, because one input contains a NUL byte and is built
    // with an explicit length of 3.
    std::string in;
    const char* out;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      // Not UTF-8: a lone continuation byte, a truncated sequence, an overlong form, a
      // surrogate. Each bad byte becomes U+FFFD so the output stays valid JSON.
      {"a\x80z", R"("a\ufffdz")"},
      {"\xe2\x82", R"("\ufffd\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    std::string written = WriteJson(JsonDocument(c.in));
    EXPECT_EQ(written, c.out);
    EXPECT_TRUE(CheckJson(written).has_value());
  }
}

TEST(WriteJson, DeepDocumentsDoNotExhaustTheStack) {
  JsonDocument doc = 1;
  for (int i = 0; i < 100000; ++i) {
    JsonDocument outer = JsonDocument::array();
    // Moving avoids duplicating the whole chain built so far at each of the 100000 steps. The
    // finished chain is also destroyed when the test ends, so the destructor has to cope with the
    // depth too.
    outer.push_back(std::move(doc));
    doc = std::move(outer);
  }
  std::string written = WriteJson(doc);
  EXPECT_EQ(written, std::string(100000, '[') + "1" + std::string(100000, ']'));
}

TEST(WriteJsonValue, WritesChannelValues) {
  // Inserted as b, then a, yet the expected text has a first: the map is written in key order,
  // unlike the document above, which keeps insertion order.
  ChannelMap map;
  map.insert_or_assign("b", int64_t{2});
  map.insert_or_assign("a", ChannelList{BigInt(1) << 70, std::vector<double>{1.0, 0.5}});
  struct Case {
    ChannelValue value;
    const char* json;
  };
  // The bigint 1 << 70 is beyond int64 and must come out with all its digits. Raw JSON loses its
  // outer whitespace but keeps its inner spacing.
  const Case cases[] = {
      {ChannelValue(), "null"},
      {false, "false"},
      {int32_t{-3}, "-3"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {4.0, "4"},
      {std::vector<int32_t>{}, "[]"},
      {std::vector<int64_t>{1, 2}, "[1,2]"},
      {ChannelValue(map), R"({"a":[1180591620717411303424,[1,0.5]],"b":2})"},
      {RawJson{""}, "null"},
      {RawJson{"\n {\"k\" : [ 1 ]}\t"}, R"({"k" : [ 1 ]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto json = WriteJsonValue(c.value);
    ASSERT_TRUE(json.has_value()) << json.error().text();
    EXPECT_EQ(*json, c.json);
  }

  // Names in a JSON object are texts, so an int32 key is refused rather than turned into "1".
  ChannelMap int_keys;
  int_keys.insert_or_assign(int32_t{1}, "v");
  auto refused = WriteJsonValue(ChannelValue(int_keys));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(),
            "invalid type provided to message codec: map key of type int32 is not supported by "
            "JSONMethodCodec");
  auto infinite = WriteJsonValue(std::vector<double>{std::numeric_limits<double>::infinity()});
  ASSERT_FALSE(infinite.has_value());
  EXPECT_EQ(infinite.error().text(), "unsupported JSON value: +Inf");
  // Raw text is checked before it is written out: two values in a row are not one JSON value.
  auto two_values = WriteJsonValue(RawJson{"1 2"});
  ASSERT_FALSE(two_values.has_value());
}

TEST(ReadJson, SplitsArraysAndObjectsIntoRawTexts) {
  // The comma and bracket inside the string, and the comma in the nested [1,2], must not split an
  // element. Elements keep their source spelling, so -0.5e1 does not become -5.
  auto array = ReadJsonArrayRaw(R"( [ "a,]" , {"x":[1,2]}, -0.5e1,true ,null, [] ] )");
  ASSERT_TRUE(array.has_value()) << array.error().text();
  std::vector<RawJson> want = {{R"("a,]")"}, {R"({"x":[1,2]})"}, {"-0.5e1"},
                               {"true"},     {"null"},          {"[]"}};
  EXPECT_EQ(*array, want);

  auto empty = ReadJsonArrayRaw("[ ]");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  auto object = ReadJsonObjectRaw(R"({"a\"b":"\\","c":{}})");
  ASSERT_TRUE(object.has_value()) << object.error().text();
  ASSERT_EQ(object->size(), 2u);
  // Names come back decoded, with the escaped quote resolved, while values stay raw text with
  // their quotes and escapes.
  EXPECT_EQ((*object)[0].name, "a\"b");
  EXPECT_EQ((*object)[0].value.text, R"("\\")");
  EXPECT_EQ((*object)[1].name, "c");
  EXPECT_EQ((*object)[1].value.text, "{}");

  auto doc = ReadJson(R"({"k":[1,2.5]})");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(WriteJson(*doc), R"({"k":[1,2.5]})");
  EXPECT_FALSE(ReadJson("{,}").has_value());
}

// Found by fuzzing: the parser stopped at a NUL byte as at the end of a C string, so a valid
// value followed by NUL and anything at all passed as one JSON value, and a raw value was
// written out with the rest attached.
TEST(ReadJson, NulByteIsRefusedNotTakenForTheEnd) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL; a plain literal would be cut there on conversion
  // to std::string, and the rest would not reach the parser.
  for (const std::string& text : {"[1]\0junk"s, "1\0{"s, "\0"s, "\"a\0\""s}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_FALSE(CheckJson(text).has_value());
    EXPECT_FALSE(ReadJson(text).has_value());
    EXPECT_FALSE(ReadJsonArrayRaw(text).has_value());
    EXPECT_FALSE(WriteJsonValue(RawJson{text}).has_value());
  }
  // Bytes are counted from 1: [1] fills bytes 1 to 3, so the NUL is byte 4.
  auto error = CheckJson("[1]\0junk"s);
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(error.error().text(), "parse error at byte 4: NUL byte in JSON text");
}

TEST(ReadJson, StringsAndNull) {
  struct Case {
    const char* raw;
    bool ok;
    // Holds the decoded text when ok is true and the error text otherwise.
    const char* result;
  };
  const Case cases[] = {
      {R"("a\u00e9\n")", true, "a\xc3\xa9\n"},
      {"null", true, ""},
      {R"( "x" )", true, "x"},
      {"1", false, "expected a JSON string, found number"},
      {"[]", false, "expected a JSON string, found array"},
      {"", false, "parse error at line 1, column 1: syntax error while parsing value - "
                  "unexpected end of input; expected '[', '{', or a literal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    auto text = ReadJsonString(c.raw);
    // Ends the test on a mismatch, since the next line reads the side that c.ok names.
    ASSERT_EQ(text.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *text : text.error().text(), c.result);
  }
}

}  // namespace
}  // namespace ferrowind::plugin
