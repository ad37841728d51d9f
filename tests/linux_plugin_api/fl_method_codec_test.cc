/*
 * Checks the standard and JSON method codecs against fixed wire forms, and checks what the
 * response objects hold. Encoding runs through the class slots and is compared with a table entry.
 * Decoding then starts from that same entry instead of the encoder's output, so the two directions
 * fail separately. Further tables feed in malformed input and expect an exact error domain and
 * code. The closing tests cover the empty answer and who owns the values inside a response.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/linux_plugin_api/fl_test_util.h"

namespace ferrowind::linux_plugin_api {
namespace {

using testing::FloatHex;
using testing::Hex;
using testing::HexBytes;
using testing::HexOf;
using testing::TextBytes;
using testing::TextOf;
using testing::ToHex;

// Channels reach every method codec through its class slots; so do these tests.
struct Slots {
  // The class is looked up from the instance, so each slot call reaches the override of the
  // codec's real type. Neither pointer is owned, and the codec has to outlive this object.
  explicit Slots(FlMethodCodec* codec) : codec(codec), klass(FL_METHOD_CODEC_GET_CLASS(codec)) {}

  // The returned bytes belong to the caller; the tests hold them in a g_autoptr. The same goes for
  // the two envelope encoders below.
  GBytes* Call(const char* name, FlValue* args, GError** error = nullptr) {
    return klass->encode_method_call(codec, name, args, error);
  }
  GBytes* Success(FlValue* result, GError** error = nullptr) {
    return klass->encode_success_envelope(codec, result, error);
  }
  GBytes* Error(const char* code, const char* message, FlValue* details,
                GError** error = nullptr) {
    return klass->encode_error_envelope(codec, code, message, details, error);
  }
  FlMethodResponse* Response(GBytes* message, GError** error = nullptr) {
    return klass->decode_response(codec, message, error);
  }
  // On success the caller owns both outputs: the name is released with g_free and the arguments
  // with fl_value_unref.
  gboolean DecodeCall(GBytes* message, gchar** name, FlValue** args, GError** error = nullptr) {
    return klass->decode_method_call(codec, message, name, args, error);
  }

  FlMethodCodec* codec;
  FlMethodCodecClass* klass;
};

// What a response holds, as one comparable text.
std::string Describe(FlMethodResponse* response) {
  // The kinds are told apart by runtime type, since all of them arrive as the base type, and the
  // cast to a kind is made only after its check has passed.
  if (FL_IS_METHOD_SUCCESS_RESPONSE(response)) {
    return "success " +
           TextOf(fl_method_success_response_get_result(FL_METHOD_SUCCESS_RESPONSE(response)));
  }
  if (FL_IS_METHOD_ERROR_RESPONSE(response)) {
    FlMethodErrorResponse* e = FL_METHOD_ERROR_RESPONSE(response);
    // The message and details are borrowed from the response, so nothing is released here. Both
    // may be NULL, and each then gets a placeholder. That keeps a missing message, "(no message)",
    // distinct from an empty one, which leaves nothing between the slashes.
    const char* message = fl_method_error_response_get_message(e);
    FlValue* details = fl_method_error_response_get_details(e);
    return std::string("error ") + fl_method_error_response_get_code(e) + " / " +
           (message != nullptr ? message : "(no message)") + " / " +
           (details != nullptr ? TextOf(details) : "(no details)");
  }
  if (FL_IS_METHOD_NOT_IMPLEMENTED_RESPONSE(response)) return "not implemented";
  return "unknown";
}

// One row drives both directions: encode must yield wire, and decoding wire must yield decoded.
struct EncodeCase {
  // More than a label: a name starting with "call" is decoded as a method call, and any other name
  // as a response. A new row has to follow this.
  const char* name;
  // A function rather than ready bytes, so that a row can build its value, encode it and release
  // it within one call.
  std::function<GBytes*(Slots&)> encode;
  std::string wire;  // hex for the standard codec, text for the JSON codec
  // For a call this is the name, a space and the arguments as text; for a response it is the text
  // Describe gives.
  std::string decoded;
};

TEST(FlStandardMethodCodec, SameBytesBothWays) {
  // The float's bytes come from a helper, so the rows below spell out just what precedes them.
  const std::string one = FloatHex(1.0);
  const EncodeCase cases[] = {
      {"call getAll", [](Slots& s) { return s.Call("getAll", nullptr); },
       "07 06 67 65 74 41 6c 6c 00", "getAll null"},
      // The float's padding counts from the call's first byte.
      {"call with float",
       [](Slots& s) {
         // Four bytes come before the value (07 01 6d 06), so four zeros of padding follow and the
         // float starts at offset 8.
         g_autoptr(FlValue) args = fl_value_new_float(1.0);
         return s.Call("m", args);
       },
       "07 01 6d 06 00 00 00 00 " + one, "m 1.0"},
      {"success null", [](Slots& s) { return s.Success(nullptr); }, "00 00", "success null"},
      {"success true",
       [](Slots& s) {
         g_autoptr(FlValue) result = fl_value_new_bool(true);
         return s.Success(result);
       },
       "00 01", "success true"},
      {"success float counts the flag byte",
       [](Slots& s) {
         // Here two bytes come first, the 00 flag and the 06 type, so six zeros are needed to
         // reach offset 8. Counting from after the flag would give seven.
         g_autoptr(FlValue) result = fl_value_new_float(1.0);
         return s.Success(result);
       },
       "00 06 00 00 00 00 00 00 " + one, "success 1.0"},
      {"error envelope", [](Slots& s) { return s.Error("error", "x", nullptr); },
       "01 07 05 65 72 72 6f 72 07 01 78 00", "error error / x / (no details)"},
      {"error without message",
       [](Slots& s) {
         g_autoptr(FlValue) details = fl_value_new_int(2);
         // The NULL message is written as 00, while the empty message in the next row is written
         // as 07 00. The two must stay different, because they read back differently.
         return s.Error("c", nullptr, details);
       },
       "01 07 01 63 00 03 02 00 00 00", "error c / (no message) / 2"},
      {"error with empty message", [](Slots& s) { return s.Error("c", "", nullptr); },
       "01 07 01 63 07 00 00", "error c /  / (no details)"},
  };
  // One codec instance serves all rows, so a row would also fail if an earlier one left state
  // behind in it.
  g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
  Slots slots(FL_METHOD_CODEC(codec));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_autoptr(GBytes) bytes = c.encode(slots);
    // Stops the whole test, as the comparison below needs real bytes.
    ASSERT_NE(bytes, nullptr);
    // The table text goes through Hex and ToHex so that both sides are compared in the same
    // spelling. A mismatch is recorded but does not stop the row, and decoding is still tried.
    EXPECT_EQ(HexOf(bytes), ToHex(Hex(c.wire)));
    g_autoptr(GBytes) wire = HexBytes(c.wire);
    if (std::string(c.name).starts_with("call")) {
      g_autofree gchar* name = nullptr;
      g_autoptr(FlValue) args = nullptr;
      g_autoptr(GError) error = nullptr;
      // The message after the assertion is evaluated only on failure, and it relies on the codec
      // having set the error whenever it returns FALSE.
      ASSERT_TRUE(slots.DecodeCall(wire, &name, &args, &error)) << error->message;
      // Arguments encoded from a null pointer come back as a null value, which is why "getAll"
      // reads "getAll null".
      EXPECT_EQ(std::string(name) + " " + TextOf(args), c.decoded);
    } else {
      g_autoptr(GError) error = nullptr;
      g_autoptr(FlMethodResponse) response = slots.Response(wire, &error);
      // An empty response pointer means failure here, so the error must be set for the message to
      // be readable.
      ASSERT_NE(response, nullptr) << error->message;
      EXPECT_EQ(Describe(response), c.decoded);
    }
  }
}

TEST(FlJsonMethodCodec, SameTextBothWays) {
  const EncodeCase cases[] = {
      {"call without arguments", [](Slots& s) { return s.Call("popRoute", nullptr); },
       R"({"method":"popRoute","args":null})", "popRoute null"},
      // Whole floats keep their fraction, so that they read back as floats.
      {"call with map",
       [](Slots& s) {
         // The key "b" is added before "a", and the expected text keeps that order, so an encoder
         // that sorted keys would fail this row.
         g_autoptr(FlValue) args = fl_value_new_map();
         fl_value_set_string_take(args, "b", fl_value_new_float(3.0));
         // A plain pointer, because the map takes over this reference further down; releasing it
         // here as well would free the list twice.
         FlValue* list = fl_value_new_list();
         fl_value_append_take(list, fl_value_new_int(1));
         fl_value_append_take(list, fl_value_new_string("x"));
         fl_value_append_take(list, fl_value_new_null());
         fl_value_set_string_take(args, "a", list);
         return s.Call("m", args);
       },
       R"({"method":"m","args":{"b":3.0,"a":[1,"x",null]}})", "m {b: 3.0, a: [1, x, null]}"},
      {"success text",
       [](Slots& s) {
         // The quote inside the text has to be escaped on the wire and come back as a single
         // character.
         g_autoptr(FlValue) result = fl_value_new_string("a\"b");
         return s.Success(result);
       },
       R"(["a\"b"])", "success a\"b"},
      {"success list",
       [](Slots& s) {
         // A success answer is an array of one element, so a list result is nested: [1,2,0.5,true]
         // travels as [[1,2,0.5,true]]. Without the outer array it could not be told from an
         // answer with four elements.
         g_autoptr(FlValue) result = fl_value_new_list();
         fl_value_append_take(result, fl_value_new_int(1));
         fl_value_append_take(result, fl_value_new_int(2));
         fl_value_append_take(result, fl_value_new_float(0.5));
         fl_value_append_take(result, fl_value_new_bool(true));
         return s.Success(result);
       },
       "[[1,2,0.5,true]]", "success [1, 2, 0.5, true]"},
      {"success null", [](Slots& s) { return s.Success(nullptr); }, "[null]", "success null"},
      {"error without details", [](Slots& s) { return s.Error("error", "x", nullptr); },
       R"(["error","x",null])", "error error / x / (no details)"},
      {"error with details",
       [](Slots& s) {
         // Empty details are still details: the map travels as {} and is read back as {}, whereas
         // null in the third place reads back as no details.
         g_autoptr(FlValue) details = fl_value_new_map();
         return s.Error("c", nullptr, details);
       },
       R"(["c",null,{}])", "error c / (no message) / {}"},
  };
  g_autoptr(FlJsonMethodCodec) codec = fl_json_method_codec_new();
  Slots slots(FL_METHOD_CODEC(codec));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_autoptr(GBytes) bytes = c.encode(slots);
    ASSERT_NE(bytes, nullptr);
    // The text is compared exactly, so the order of "method" and "args" and the absence of blanks
    // are part of what is checked.
    EXPECT_EQ(testing::TextOf(bytes), c.wire);
    g_autoptr(GBytes) wire = TextBytes(c.wire);
    // Declared once for both branches, since only one of them runs for a given row.
    g_autoptr(GError) error = nullptr;
    if (std::string(c.name).starts_with("call")) {
      g_autofree gchar* name = nullptr;
      g_autoptr(FlValue) args = nullptr;
      ASSERT_TRUE(slots.DecodeCall(wire, &name, &args, &error)) << error->message;
      EXPECT_EQ(std::string(name) + " " + TextOf(args), c.decoded);
    } else {
      g_autoptr(FlMethodResponse) response = slots.Response(wire, &error);
      ASSERT_NE(response, nullptr) << error->message;
      EXPECT_EQ(Describe(response), c.decoded);
    }
  }
}

// A call without "args" has no arguments at all (NULL), one with "args": null the null
// value.
TEST(FlJsonMethodCodec, CallWithoutArgumentsHasNone) {
  // The wire text doubles as the trace label, so a failing row shows its input.
  struct Case {
    const char* wire;
    const char* args;  // NULL: none
  };
  // The rows also show that an unknown key is ignored, that "args" may come before "method", and
  // that blanks around the object are accepted.
  const Case cases[] = {
      {R"( {"other": 1, "method":"SystemNavigator.pop"} )", nullptr},
      {R"({"method":"SystemNavigator.pop","args":null})", "null"},
      {R"({"args":[1],"method":"SystemNavigator.pop"})", "[1]"},
  };
  g_autoptr(FlJsonMethodCodec) codec = fl_json_method_codec_new();
  Slots slots(FL_METHOD_CODEC(codec));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    g_autoptr(GBytes) wire = TextBytes(c.wire);
    g_autofree gchar* name = nullptr;
    g_autoptr(FlValue) args = nullptr;
    // No error is asked for, which the GError convention allows; the return value alone tells
    // success.
    ASSERT_TRUE(slots.DecodeCall(wire, &name, &args, nullptr));
    EXPECT_STREQ(name, "SystemNavigator.pop");
    if (c.args == nullptr) {
      // A NULL pointer, not a value of null type. TextOf is used only in the other branch, once
      // the pointer is known to be set.
      EXPECT_EQ(args, nullptr);
    } else {
      ASSERT_NE(args, nullptr);
      EXPECT_EQ(TextOf(args), c.args);
    }
  }
}

// The domain is kept beside the code because codes are plain numbers that mean something only
// within their own domain.
struct DecodeErrorCase {
  std::string wire;
  GQuark domain;
  int code;
};

// A failed response decode must return NULL and set exactly the listed error. The flag says
// whether the table holds hex or plain text.
void ExpectResponseErrors(FlMethodCodec* codec, const std::vector<DecodeErrorCase>& cases,
                          bool hex) {
  Slots slots(codec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    g_autoptr(GBytes) wire = hex ? HexBytes(c.wire) : TextBytes(c.wire);
    g_autoptr(GError) error = nullptr;
    g_autoptr(FlMethodResponse) response = slots.Response(wire, &error);
    EXPECT_EQ(response, nullptr);
    // g_error_matches is false for a NULL error, so a decoder that fails silently is reported as
    // "no error" instead of crashing the test.
    EXPECT_TRUE(g_error_matches(error, c.domain, c.code))
        << (error != nullptr ? error->message : "no error");
  }
}

// The counterpart for method calls, where failure is a FALSE return and the outputs matter too.
void ExpectCallErrors(FlMethodCodec* codec, const std::vector<DecodeErrorCase>& cases, bool hex) {
  Slots slots(codec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    g_autoptr(GBytes) wire = hex ? HexBytes(c.wire) : TextBytes(c.wire);
    g_autoptr(GError) error = nullptr;
    // Both outputs start as NULL so that the checks below can show that a failed decode handed
    // nothing over.
    gchar* name = nullptr;
    FlValue* args = nullptr;
    EXPECT_FALSE(slots.DecodeCall(wire, &name, &args, &error));
    // This matters when the name was read before the failure: "07 01 6d" holds the complete name
    // "m" and ends where the arguments should begin, yet the name must still be NULL.
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(args, nullptr);
    EXPECT_TRUE(g_error_matches(error, c.domain, c.code))
        << (error != nullptr ? error->message : "no error");
  }
}

TEST(FlStandardMethodCodec, DecodeErrors) {
  const GQuark codec_error = FL_MESSAGE_CODEC_ERROR;
  g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
  // An envelope starts with 00 or 01, so 02 fails. After 01 the code must be text, the message
  // text or null, and the details must be present. "01 07 05 61" announces five characters but
  // holds one, so it runs out of data.
  ExpectResponseErrors(FL_METHOD_CODEC(codec),
                       {
                           {"02", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"00", codec_error, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
                           {"00 0f", codec_error, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},
                           // Bytes after an answer's envelope: FAILED, not ADDITIONAL_DATA.
                           {"00 01 ff", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"00 00 00", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"01 00 00 00", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"01 00", codec_error, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
                           {"01 07 01 63 01 00", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"01 07 01 63 00 00 00", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"01 07 01 63 07 01 6d 00 01", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"01 07 01 63 00", codec_error, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
                           {"01 07 05 61", codec_error, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
                       },
                       true);
  // Unlike a response, a call with bytes left over reports ADDITIONAL_DATA. A name that is an
  // integer or null is FAILED, and empty input is an error here although an empty response is not.
  ExpectCallErrors(FL_METHOD_CODEC(codec),
                   {
                       {"03 01 00 00 00 00", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                       {"00 00", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                       {"07 01 6d", codec_error, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
                       {"07 01 6d 01 ff", codec_error, FL_MESSAGE_CODEC_ERROR_ADDITIONAL_DATA},
                       {"", codec_error, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
                   },
                   true);
}

TEST(FlJsonMethodCodec, DecodeErrors) {
  const GQuark codec_error = FL_MESSAGE_CODEC_ERROR;
  const GQuark json_error = FL_JSON_MESSAGE_CODEC_ERROR;
  g_autoptr(FlJsonMethodCodec) codec = fl_json_method_codec_new();
  // Two domains are in play: text that cannot be parsed gives a JSON error, while valid JSON of
  // the wrong shape gives a codec error. Thus "[1," is INVALID_JSON, but "[1,2]" parses and then
  // FAILED, as it has neither one element nor three.
  ExpectResponseErrors(FL_METHOD_CODEC(codec),
                       {
                           {"[1,2]", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"[]", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {R"([1,"x",null])", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {R"(["c",true,null])", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"{}", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                           {"[1,", json_error, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON},
                           {"[\"\xff\"]", json_error, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_UTF8},
                       },
                       false);
  // Text after the closing brace counts as INVALID_JSON, where the standard codec reports
  // ADDITIONAL_DATA for leftover bytes.
  ExpectCallErrors(FL_METHOD_CODEC(codec),
                   {
                       {"[1]", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                       {R"({"method":1})", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                       {R"({"args":1})", codec_error, FL_MESSAGE_CODEC_ERROR_FAILED},
                       {"", json_error, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON},
                       {R"({"method":"m"} x)", json_error, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON},
                   },
                   false);
}

TEST(FlMethodCodecs, EmptyAnswerIsNotImplemented) {
  g_autoptr(FlStandardMethodCodec) standard = fl_standard_method_codec_new();
  g_autoptr(FlJsonMethodCodec) json = fl_json_method_codec_new();
  for (FlMethodCodec* codec : {FL_METHOD_CODEC(standard), FL_METHOD_CODEC(json)}) {
    SCOPED_TRACE(G_OBJECT_TYPE_NAME(codec));
    // A valid GBytes of length zero, which is different from passing a NULL message.
    g_autoptr(GBytes) empty = g_bytes_new(nullptr, 0);
    g_autoptr(FlMethodResponse) response = Slots(codec).Response(empty);
    EXPECT_TRUE(FL_IS_METHOD_NOT_IMPLEMENTED_RESPONSE(response));
  }
}

// The result is the response's own (borrowed: plugins never release it); a success made
// with NULL keeps NULL and says no error.
TEST(FlMethodResponse, GetResultTellsTheKindsApart) {
  g_autoptr(FlValue) result = fl_value_new_int(42);
  g_autoptr(FlValue) details = fl_value_new_string("more");
  struct Case {
    const char* name;
    // Each row holds the one reference to its response, and the loop releases it at the end of its
    // turn.
    FlMethodResponse* response;
    FlValue* result;
    int code;  // -1: no error
  };
  const Case cases[] = {
      {"success", FL_METHOD_RESPONSE(fl_method_success_response_new(result)), result, -1},
      {"success with NULL", FL_METHOD_RESPONSE(fl_method_success_response_new(nullptr)), nullptr,
       -1},
      {"error", FL_METHOD_RESPONSE(fl_method_error_response_new("bad", "went wrong", details)),
       nullptr, FL_METHOD_RESPONSE_ERROR_REMOTE_ERROR},
      {"not implemented", FL_METHOD_RESPONSE(fl_method_not_implemented_response_new()), nullptr,
       FL_METHOD_RESPONSE_ERROR_NOT_IMPLEMENTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_autoptr(GError) error = nullptr;
    FlValue* value = fl_method_response_get_result(c.response, &error);
    // Compared by pointer: the getter must return the very value that was stored. NULL alone does
    // not mean failure, as the second row shows; the error has to be looked at too.
    EXPECT_EQ(value, c.result);
    if (c.code < 0) {
      EXPECT_EQ(error, nullptr);
    } else {
      EXPECT_TRUE(g_error_matches(error, FL_METHOD_RESPONSE_ERROR, c.code));
    }
    // The getter specific to successes must agree with the general one, and the cast is valid only
    // for this kind.
    if (FL_IS_METHOD_SUCCESS_RESPONSE(c.response)) {
      EXPECT_EQ(fl_method_success_response_get_result(FL_METHOD_SUCCESS_RESPONSE(c.response)),
                c.result);
    }
    // Comes last because value is borrowed from the response. The shared result stays valid for
    // later rows through the test's own reference.
    g_object_unref(c.response);
  }
}

TEST(FlMethodResponse, KeepsItsOwnCopiesAndReferences) {
  g_autofree gchar* code = g_strdup("code");
  g_autoptr(FlValue) details = fl_value_new_list();
  g_autoptr(FlMethodErrorResponse) error = fl_method_error_response_new(code, nullptr, details);
  // Changes the caller's buffer after construction; a response that had kept the pointer would now
  // read "Xode".
  code[0] = 'X';
  // Drops the caller's reference and sets the variable to NULL, so the automatic cleanup does not
  // release it again. From here the response must be keeping the list alive.
  g_clear_pointer(&details, fl_value_unref);
  EXPECT_STREQ(fl_method_error_response_get_code(error), "code");
  EXPECT_EQ(fl_method_error_response_get_message(error), nullptr);
  ASSERT_NE(fl_method_error_response_get_details(error), nullptr);
  EXPECT_EQ(fl_value_get_type(fl_method_error_response_get_details(error)), FL_VALUE_TYPE_LIST);

  // The caller's reference survives the response, as plugins holding both expect.
  g_autoptr(FlValue) result = fl_value_new_string("r");
  // Held in a plain pointer because it is released by hand before the test ends, while result is
  // still in use.
  FlMethodSuccessResponse* success = fl_method_success_response_new(result);
  EXPECT_EQ(fl_method_success_response_get_result(success), result);
  g_object_unref(success);
  EXPECT_STREQ(fl_value_get_string(result), "r");
}

}  // namespace
}  // namespace ferrowind::linux_plugin_api
