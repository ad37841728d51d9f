/*
 * Checks the JSON method codec in both directions. Encoded output is compared byte for byte, so
 * member order, spacing and number format are all part of what is fixed here. Decoding leaves
 * arguments, results and error details as RawJson text cut from the message, not as parsed values.
 * An error envelope that decodes properly comes back as a Failure carrying a FlutterError, whereas
 * a malformed one gives a Failure without it, and the tests keep the two apart.
 */
#include "plugin/json_method_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin/error.h"

namespace ferrowind::plugin {
namespace {

// Copies the bytes unchecked, so ill-formed UTF-8 in a test case reaches the decoder as written.
Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string S(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(JSONMethodCodec, EncodesCallsAndEnvelopes) {
  JSONMethodCodec codec;
  // Member b stands before a on purpose: the encoder must keep the document's own order, and it
  // writes 3.0 as 3.
  JsonDocument doc = {{"b", 3.0}, {"a", {1, "x", nullptr}}};
  struct Case {
    const char* name;
    Expected<Bytes> bytes;
    const char* json;
  };
  // The calls run while the table is built, so each row holds a finished result, and a failure is
  // reported only when the loop reaches that row. Raw text loses its outer blanks but keeps its
  // inner ones: " [1, 2] " is sent as [1, 2].
  const Case cases[] = {
      {"call without arguments", codec.EncodeMethodCall({"popRoute", ChannelValue()}),
       R"({"method":"popRoute","args":null})"},
      {"call with document", codec.EncodeMethodCall({"m", doc}),
       R"({"method":"m","args":{"b":3,"a":[1,"x",null]}})"},
      {"call with raw text", codec.EncodeMethodCall({"m", RawJson{" [1, 2] "}}),
       R"({"method":"m","args":[1, 2]})"},
      {"success text", codec.EncodeSuccessEnvelope("a\"b"), R"(["a\"b"])"},
      {"success list", codec.EncodeSuccessEnvelope(ChannelList{int32_t{1}, int64_t{2}, 0.5, true}),
       R"([[1,2,0.5,true]])"},
      {"success null", codec.EncodeSuccessEnvelope(ChannelValue()), "[null]"},
      {"error without details", codec.EncodeErrorEnvelope("error", "x", ChannelValue()),
       R"(["error","x",null])"},
      {"error with raw details", codec.EncodeErrorEnvelope("c", "m", RawJson{"{}"}),
       R"(["c","m",{}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.bytes.has_value()) << c.bytes.error().text();
    EXPECT_EQ(S(*c.bytes), c.json);
  }
}

TEST(JSONMethodCodec, EncodeRefusesWhatJsonCannotCarry) {
  JSONMethodCodec codec;
  struct Case {
    ChannelValue value;
    const char* error;
    bool type_error;
  };
  // Only a kind that JSON has no form for, such as bytes, counts as a MessageTypeError. Bad raw
  // text and NaN are supported kinds with unusable content, so they fail without that type. Raw
  // text is parsed on encoding even when nested in a list, so a broken fragment cannot spoil the
  // whole message.
  const Case cases[] = {
      {std::vector<uint8_t>{1},
       "invalid type provided to message codec: type bytes is not supported by JSONMethodCodec",
       true},
      {ChannelList{RawJson{"{"}},
       "invalid raw JSON value: parse error at line 1, column 2: syntax error while parsing "
       "object key - unexpected end of input; expected string literal",
       false},
      {std::numeric_limits<double>::quiet_NaN(), "unsupported JSON value: NaN", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto bytes = codec.EncodeSuccessEnvelope(c.value);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().text(), c.error);
    EXPECT_EQ(bytes.error().As<MessageTypeError>() != nullptr, c.type_error);
  }
}

TEST(JSONMethodCodec, DecodesMethodCallsWithRawArguments) {
  struct Case {
    const char* json;
    const char* method;
    const char* args;
  };
  const Case cases[] = {
      {R"({"method":"SystemNavigator.pop"})", "SystemNavigator.pop", ""},
      {R"({"method":"m","args":null})", "m", "null"},
      {R"( { "args" : [1, {"a": "]"}] , "method" : "m", "other": 1 } )", "m", R"([1, {"a": "]"}])"},
      {R"({"method":"m","args":"x\"}"})", "m", R"("x\"}")"},
      {R"({"method":"m","args":-1.5e3})", "m", "-1.5e3"},
      {R"({"meth\u006fd":"m","args":1,"args":2})", "m", "2"},
      {R"({"method":null,"args":{}})", "", "{}"},
  };
  JSONMethodCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto call = codec.DecodeMethodCall(B(c.json));
    ASSERT_TRUE(call.has_value()) << call.error().text();
    EXPECT_EQ(call->Method, c.method);
    // Holds for the call without args too: Arguments is RawJson in each row, so a handler need not
    // test for another kind.
    ASSERT_TRUE(call->Arguments.Is<RawJson>());
    EXPECT_EQ(call->Arguments.If<RawJson>()->text, c.args);
  }
}

TEST(JSONMethodCodec, MethodCallDecodeErrors) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The whole input has to be one object. In the last row the object is complete at column 14, yet
  // the x at column 16 still fails the call. A member of the wrong type is named in the error
  // text.
  const Case cases[] = {
      {"", "failed to decode json method call: parse error at line 1, column 1: syntax error "
           "while parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {"[1]", "failed to decode json method call: expected a JSON object, found array"},
      {R"({"method":1})",
       "failed to decode json method call: member \"method\": expected a JSON string, found number"},
      {R"({"method":"m"} x)",
       "failed to decode json method call: parse error at line 1, column 16: syntax error while "
       "parsing value - invalid literal; last read: '\"m\"} x'; expected end of input"},
  };
  JSONMethodCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto call = codec.DecodeMethodCall(B(c.json));
    ASSERT_FALSE(call.has_value());
    EXPECT_EQ(call.error().text(), c.error);
  }
}

TEST(JSONMethodCodec, DecodesEnvelopes) {
  JSONMethodCodec codec;
  // An array of one element means success. The blanks around the element are dropped and those
  // inside it are kept.
  auto result = codec.DecodeEnvelope(B(R"([ {"a": [1,2]} ])"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, ChannelValue(RawJson{R"({"a": [1,2]})"}));

  struct ErrorCase {
    const char* json;
    const char* code;
    const char* message;
    const char* details;
  };
  // An array of three elements is code, message and details. Code and message are unescaped, so
  // the backslash and n in the raw literal become a real newline, while details stay as raw text.
  // A null code or message is accepted.
  const ErrorCase errors[] = {
      {R"(["error","x",null])", "error", "x", "null"},
      {R"([null,"x",{}])", "", "x", "{}"},
      {R"(["c\n",null,[1]])", "c\n", "", "[1]"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.json);
    auto failed = codec.DecodeEnvelope(B(c.json));
    ASSERT_FALSE(failed.has_value());
    const auto* error = failed.error().As<FlutterError>();
    ASSERT_NE(error, nullptr) << failed.error().text();
    EXPECT_EQ(error->Code, c.code);
    EXPECT_EQ(error->Message, c.message);
    EXPECT_EQ(error->Details, ChannelValue(RawJson{c.details}));
  }
}

TEST(JSONMethodCodec, EnvelopeDecodeErrors) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Arrays of zero or two elements are neither a success nor an error envelope. With three
  // elements the types are checked next, and the text names the field that failed. Columns count
  // from 1: in the last row the bad byte follows the bracket and the quote, hence column 3.
  const Case cases[] = {
      {"[1,2]", "invalid JSON envelope"},
      {"[]", "invalid JSON envelope"},
      {R"([1,"x",null])",
       "failed to decode field 'code' from json error envelope: expected a JSON string, found "
       "number"},
      {R"(["c",true,null])",
       "failed to decode field 'message' from json error envelope: expected a JSON string, "
       "found boolean"},
      {"{}", "failed to decode envelope: expected a JSON array, found object"},
      {"[1,", "failed to decode envelope: parse error at line 1, column 4: syntax error while "
              "parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {"[\"\xff\"]",
       "failed to decode envelope: parse error at line 1, column 3: syntax error while parsing "
       "value - invalid string: ill-formed UTF-8 byte; last read: '\"\xff'"},
  };
  JSONMethodCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto value = codec.DecodeEnvelope(B(c.json));
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().text(), c.error);
    // A caller tells an error reported by the other side from an unreadable reply by this type
    // alone, so a malformed envelope must not carry it.
    EXPECT_EQ(value.error().As<FlutterError>(), nullptr);
  }
}

TEST(JSONMethodCodec, EnvelopesRoundTrip) {
  JSONMethodCodec codec;
  auto success = codec.EncodeSuccessEnvelope(ChannelList{"a", 1.0});
  ASSERT_TRUE(success.has_value());
  auto result = codec.DecodeEnvelope(*success);
  ASSERT_TRUE(result.has_value());
  // The list does not come back as a ChannelList: the result is its JSON text, in which 1.0 has
  // become 1.
  EXPECT_EQ(*result, ChannelValue(RawJson{R"(["a",1])"}));

  // The quotes in the code must be escaped on the way out and restored on the way in, and the
  // two-byte UTF-8 character in the message must survive unchanged.
  auto error = codec.EncodeErrorEnvelope("code \"q\"", "m\xc3\xa9", JsonDocument{{"k", 1}});
  ASSERT_TRUE(error.has_value());
  auto failed = codec.DecodeEnvelope(*error);
  ASSERT_FALSE(failed.has_value());
  const auto* flutter_error = failed.error().As<FlutterError>();
  ASSERT_NE(flutter_error, nullptr);
  EXPECT_EQ(flutter_error->Code, "code \"q\"");
  EXPECT_EQ(flutter_error->Message, "m\xc3\xa9");
  EXPECT_EQ(flutter_error->Details, ChannelValue(RawJson{R"({"k":1})"}));
}

// Nesting far past any sensible depth is parsed without recursion.
TEST(JSONMethodCodec, DeepNestingDoesNotExhaustTheStack) {
  // A parser that used one stack frame per level would need 200000 of them here.
  std::string deep = R"({"method":"m","args":)" + std::string(200000, '[') +
                     std::string(200000, ']') + "}";
  JSONMethodCodec codec;
  auto call = codec.DecodeMethodCall(B(deep));
  ASSERT_TRUE(call.has_value()) << call.error().text();
  // 200000 opening and 200000 closing brackets make 400000 characters, so the text was neither cut
  // short nor extended into the closing brace of the call.
  EXPECT_EQ(call->Arguments.If<RawJson>()->text.size(), 400000u);
}

}  // namespace
}  // namespace ferrowind::plugin
