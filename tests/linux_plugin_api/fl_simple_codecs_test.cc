/*
 * Checks the codecs that turn FlValues into JSON text, bare strings or bare bytes and back, plus
 * the names and parents under which the codec and response types are registered. The tests are
 * mostly table driven: a row gives an input and the expected text, bytes or error, and one loop
 * runs each row through a codec made once for the whole table. Values, bytes and errors are GLib
 * objects held in g_autoptr, so they are released even when an ASSERT leaves the test early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/linux_plugin_api/fl_test_util.h"
#include "tests/linux_plugin_api/generated_codec.h"

namespace ferrowind::linux_plugin_api {
namespace {

using testing::TextBytes;
using testing::TextOf;

// A number with neither fraction nor exponent is an INT as long as it fits 64 signed bits.
// 9223372036854775808 is one more than the largest such value, so it becomes a FLOAT and prints
// with ".0", while -9223372036854775808 still fits. The last two rows cover an escaped string and
// a nested map with spaces around it.
TEST(FlJsonMessageCodec, DecodesNumbersToTheirKinds) {
  struct Case {
    const char* text;
    FlValueType type;
    const char* printed;
  };
  const Case cases[] = {
      {"1", FL_VALUE_TYPE_INT, "1"},
      {"-1", FL_VALUE_TYPE_INT, "-1"},
      {"9223372036854775807", FL_VALUE_TYPE_INT, "9223372036854775807"},
      {"-9223372036854775808", FL_VALUE_TYPE_INT, "-9223372036854775808"},
      {"9223372036854775808", FL_VALUE_TYPE_FLOAT, "9223372036854775808.0"},
      {"1.0", FL_VALUE_TYPE_FLOAT, "1.0"},
      {"-1.5e3", FL_VALUE_TYPE_FLOAT, "-1500.0"},
      {"\"\\u00e9\\n\"", FL_VALUE_TYPE_STRING, "\xc3\xa9\n"},
      {" {\"a\": [true, null], \"b\": {}} ", FL_VALUE_TYPE_MAP, "{a: [true, null], b: {}}"},
  };
  g_autoptr(FlJsonMessageCodec) codec = fl_json_message_codec_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Declared inside the loop because GLib wants an error location to hold NULL on entry; one
    // shared variable would still carry the previous row's error.
    g_autoptr(GError) error = nullptr;
    g_autoptr(FlValue) value = fl_json_message_codec_decode(codec, c.text, &error);
    // The streamed message is evaluated only when the assertion fails, so error->message is not
    // touched on success, when error is still NULL.
    ASSERT_NE(value, nullptr) << error->message;
    EXPECT_EQ(fl_value_get_type(value), c.type);
    EXPECT_EQ(TextOf(value), c.printed);
  }
}

// Decoded texts end at a NUL, so keys that differ only after one become the same key: the
// later value takes the earlier's place and the map never holds a key twice.
TEST(FlJsonMessageCodec, KeysEqualOnceDecodedAreOneEntry) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {R"({"a\u0000x":1,"a":2})", "{a: 2}"},
      {R"({"a":1,"b":0,"a\u0000y":3,"a\u0000z":4})", "{a: 4, b: 0}"},
      {R"({"\u0000":[1],"":{"k\u0000":true,"k":false}})", "{: {k: false}}"},
  };
  g_autoptr(FlJsonMessageCodec) codec = fl_json_message_codec_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    g_autoptr(GError) error = nullptr;
    g_autoptr(FlValue) value = fl_json_message_codec_decode(codec, c.text, &error);
    ASSERT_NE(value, nullptr) << error->message;
    // Comparing the printed map checks the number of entries, their order and their values in one
    // go.
    EXPECT_EQ(TextOf(value), c.printed);
  }
}

TEST(FlJsonMessageCodec, EncodesValuesAsJson) {
  struct Case {
    const char* name;
    // A function rather than a value, so that a row owns nothing: each call makes a new FlValue
    // and the loop takes the reference.
    std::function<FlValue*()> value;
    const char* json;
  };
  const Case cases[] = {
      {"null", [] { return fl_value_new_null(); }, "null"},
      {"float keeps a fraction", [] { return fl_value_new_float(2.0); }, "2.0"},
      {"small float", [] { return fl_value_new_float(1e-7); }, "1e-7"},
      {"escaped text", [] { return fl_value_new_string("q\"\\\x01"); }, R"("q\"\\\u0001")"},
      {"typed lists are arrays",
       [] {
         const int32_t v[] = {1, -2};
         return fl_value_new_int32_list(v, 2);
       },
       "[1,-2]"},
      {"float list",
       [] {
         const double v[] = {0.5, 3.0};
         return fl_value_new_float_list(v, 2);
       },
       "[0.5,3.0]"},
      {"map in order",
       [] {
         // Inserted as z, then a, and expected in that order: the encoder must not sort keys.
         FlValue* map = fl_value_new_map();
         fl_value_set_string_take(map, "z", fl_value_new_bool(false));
         fl_value_set_string_take(map, "a", fl_value_new_list());
         return map;
       },
       R"({"z":false,"a":[]})"},
  };
  g_autoptr(FlJsonMessageCodec) codec = fl_json_message_codec_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_autoptr(FlValue) value = c.value();
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* text = fl_json_message_codec_encode(codec, value, &error);
    ASSERT_NE(text, nullptr) << error->message;
    EXPECT_STREQ(text, c.json);
    // The message form is the same text as bytes.
    g_autoptr(GBytes) bytes = fl_message_codec_encode_message(FL_MESSAGE_CODEC(codec), value,
                                                              nullptr);
    EXPECT_EQ(testing::TextOf(bytes), c.json);
  }
}

// The domain tells the two sorts of failure apart. Bad keys, bad UTF-8 and malformed text are
// reported in the JSON domain; values that JSON has no form for, such as NaN, infinity and custom
// values, are reported as unsupported types in the domain the message codecs share.
TEST(FlJsonMessageCodec, ErrorsCarryTheirDomainsAndCodes) {
  const GQuark json = FL_JSON_MESSAGE_CODEC_ERROR;
  const GQuark codec_error = FL_MESSAGE_CODEC_ERROR;
  struct EncodeCase {
    const char* name;
    std::function<FlValue*()> value;
    GQuark domain;
    int code;
  };
  const EncodeCase encode_cases[] = {
      {"int key",
       [] {
         FlValue* map = fl_value_new_map();
         fl_value_set_take(map, fl_value_new_int(1), fl_value_new_int(2));
         return map;
       },
       json, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_OBJECT_KEY_TYPE},
      {"invalid UTF-8", [] { return fl_value_new_string("a\xff"); }, json,
       FL_JSON_MESSAGE_CODEC_ERROR_INVALID_UTF8},
      {"NaN", [] { return fl_value_new_float(NAN); }, codec_error,
       FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},
      {"infinity in a list",
       [] {
         // The first element is fine and the second is not: one such element fails the whole list,
         // and no partial text is returned.
         const double v[] = {1.0, INFINITY};
         return fl_value_new_float_list(v, 2);
       },
       codec_error, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},
      {"custom", [] { return test_color_new(1); }, codec_error,
       FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},
  };
  g_autoptr(FlJsonMessageCodec) codec = fl_json_message_codec_new();
  for (const auto& c : encode_cases) {
    SCOPED_TRACE(c.name);
    g_autoptr(FlValue) value = c.value();
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* text = fl_json_message_codec_encode(codec, value, &error);
    EXPECT_EQ(text, nullptr);
    // g_error_matches is false for a NULL error, so this also proves that an error was set.
    EXPECT_TRUE(g_error_matches(error, c.domain, c.code));
  }

  struct DecodeCase {
    std::string text;
    int code;
  };
  // Beyond cut-off input, text after the first complete value is refused ("1 2"), and so is a key
  // that is not a string. Empty text is an error too, not a null value.
  const DecodeCase decode_cases[] = {
      {"\"\xff\"", FL_JSON_MESSAGE_CODEC_ERROR_INVALID_UTF8},
      {"[1,", FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON},
      {"1 2", FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON},
      {"", FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON},
      {"{1:2}", FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON},
      // Deep nesting is refused, not followed down the stack.
      {std::string(200000, '[') + std::string(200000, ']'),
       FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON},
  };
  for (const auto& c : decode_cases) {
    // The nested row is 400000 characters long, so the trace shows just the start of each text.
    SCOPED_TRACE(c.text.substr(0, 20));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GBytes) bytes = TextBytes(c.text);
    g_autoptr(FlValue) value = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), bytes,
                                                               &error);
    EXPECT_EQ(value, nullptr);
    EXPECT_TRUE(g_error_matches(error, json, c.code));
  }
}

TEST(FlStringAndBinaryCodecs, CarryTheirOneTypeBothWays) {
  g_autoptr(FlStringCodec) string_codec = fl_string_codec_new();
  g_autoptr(FlBinaryCodec) binary_codec = fl_binary_codec_new();
  FlMessageCodec* strings = FL_MESSAGE_CODEC(string_codec);
  FlMessageCodec* binary = FL_MESSAGE_CODEC(binary_codec);

  // The bytes are the text itself with no tag or length, so "" encodes to zero bytes, and zero
  // bytes decode to an empty string rather than a null. The last text has a two-byte and a
  // four-byte UTF-8 sequence.
  for (const char* text : {"abc", "", "AppLifecycleState.resumed", "\xc3\xa9\xf0\x9f\x98\x80"}) {
    SCOPED_TRACE(text);
    g_autoptr(FlValue) value = fl_value_new_string(text);
    g_autoptr(GBytes) bytes = fl_message_codec_encode_message(strings, value, nullptr);
    EXPECT_EQ(testing::TextOf(bytes), text);
    g_autoptr(FlValue) back = fl_message_codec_decode_message(strings, bytes, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(fl_value_get_string(back), text);
  }

  const uint8_t data[] = {0, 1, 255};
  g_autoptr(FlValue) list = fl_value_new_uint8_list(data, 3);
  g_autoptr(GBytes) bytes = fl_message_codec_encode_message(binary, list, nullptr);
  EXPECT_EQ(testing::HexOf(bytes), "00 01 ff");
  g_autoptr(FlValue) back = fl_message_codec_decode_message(binary, bytes, nullptr);
  EXPECT_TRUE(fl_value_equal(back, list));
  // No bytes at all are still a value for the binary codec: a list of length 0, not an error.
  g_autoptr(GBytes) empty = g_bytes_new(nullptr, 0);
  g_autoptr(FlValue) empty_list = fl_message_codec_decode_message(binary, empty, nullptr);
  EXPECT_EQ(fl_value_get_length(empty_list), 0u);
}

TEST(FlStringAndBinaryCodecs, RefuseOtherTypesAndBadText) {
  g_autoptr(FlStringCodec) string_codec = fl_string_codec_new();
  g_autoptr(FlBinaryCodec) binary_codec = fl_binary_codec_new();
  g_autoptr(FlValue) number = fl_value_new_int(1);
  g_autoptr(FlValue) text = fl_value_new_string("x");
  // Rows borrow their pointers; the g_autoptr variables above keep the codecs and values alive
  // through the loop.
  struct EncodeCase {
    FlMessageCodec* codec;
    FlValue* value;
  };
  // A NULL value is refused like a value of the wrong type, since neither codec has a form for
  // null.
  const EncodeCase encode_cases[] = {
      {FL_MESSAGE_CODEC(string_codec), number},
      {FL_MESSAGE_CODEC(string_codec), nullptr},
      {FL_MESSAGE_CODEC(binary_codec), text},
      {FL_MESSAGE_CODEC(binary_codec), nullptr},
  };
  for (const auto& c : encode_cases) {
    SCOPED_TRACE(G_OBJECT_TYPE_NAME(c.codec));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GBytes) bytes = fl_message_codec_encode_message(c.codec, c.value, &error);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_TRUE(
        g_error_matches(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE));
  }
  // In order: a byte that UTF-8 does not use, a lead byte without its continuation, an encoded
  // surrogate (U+DC00), and a text with a NUL inside. The last needs its length of 6 spelled out,
  // or std::string would stop at the NUL and hold the valid text "nul".
  const std::string bad_texts[] = {"\xff", "\xc3", "\xed\xb0\x80", std::string("nul\0in", 6)};
  for (const auto& bad : bad_texts) {
    g_autoptr(GBytes) bytes = TextBytes(bad);
    g_autoptr(GError) error = nullptr;
    g_autoptr(FlValue) value =
        fl_message_codec_decode_message(FL_MESSAGE_CODEC(string_codec), bytes, &error);
    EXPECT_EQ(value, nullptr);
    EXPECT_TRUE(g_error_matches(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED));
  }
}

// Plugins check types by name and by GType; generated code subclasses the derivable ones,
// which the type system allows only with the public class and instance sizes.
TEST(FlTypes, RegisteredAsPublished) {
  struct Case {
    GType type;
    const char* name;
    GType parent;
    // True asks for the check that the type is not final; false merely skips that check.
    bool derivable;
  };
  // Calling the get_type functions here registers the types, which g_type_from_name in the loop
  // depends on: it finds a type only once it is registered.
  const Case cases[] = {
      {fl_message_codec_get_type(), "FlMessageCodec", G_TYPE_OBJECT, true},
      {fl_binary_codec_get_type(), "FlBinaryCodec", fl_message_codec_get_type(), false},
      {fl_string_codec_get_type(), "FlStringCodec", fl_message_codec_get_type(), false},
      {fl_json_message_codec_get_type(), "FlJsonMessageCodec", fl_message_codec_get_type(), false},
      {fl_standard_message_codec_get_type(), "FlStandardMessageCodec",
       fl_message_codec_get_type(), true},
      {fl_method_codec_get_type(), "FlMethodCodec", G_TYPE_OBJECT, true},
      {fl_json_method_codec_get_type(), "FlJsonMethodCodec", fl_method_codec_get_type(), false},
      {fl_standard_method_codec_get_type(), "FlStandardMethodCodec", fl_method_codec_get_type(),
       false},
      {fl_method_response_get_type(), "FlMethodResponse", G_TYPE_OBJECT, true},
      {fl_method_success_response_get_type(), "FlMethodSuccessResponse",
       fl_method_response_get_type(), false},
      {fl_method_error_response_get_type(), "FlMethodErrorResponse",
       fl_method_response_get_type(), false},
      {fl_method_not_implemented_response_get_type(), "FlMethodNotImplementedResponse",
       fl_method_response_get_type(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(g_type_name(c.type), c.name);
    EXPECT_EQ(g_type_from_name(c.name), c.type);
    EXPECT_EQ(g_type_parent(c.type), c.parent);
    if (c.derivable) {
      EXPECT_FALSE(G_TYPE_IS_FINAL(c.type));
    }
  }
  EXPECT_TRUE(test_public_layouts_are_registered());
  // Errors are matched by domain and code together, so domains that shared a quark would let equal
  // code numbers of different enums match each other.
  EXPECT_NE(FL_MESSAGE_CODEC_ERROR, FL_JSON_MESSAGE_CODEC_ERROR);
  EXPECT_NE(FL_MESSAGE_CODEC_ERROR, FL_METHOD_RESPONSE_ERROR);
}

}  // namespace
}  // namespace ferrowind::linux_plugin_api
