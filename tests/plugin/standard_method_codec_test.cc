/*
 * Pins the wire form of method calls and reply envelopes, and the errors for malformed ones. A
 * call is two values in a row, the method name as text and then the arguments. An envelope starts
 * with a flag byte: 0 is followed by the result, 1 by an error code, a message and details.
 * DecodeEnvelope returns a result as a value and a complete error envelope as a failure that
 * carries a FlutterError, which sets it apart from bytes that could not be decoded.
 */
#include "plugin/standard_method_codec.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <thread>
#include <vector>

#include "plugin/error.h"
#include "tests/plugin/test_util.h"

namespace ferrowind::plugin {
namespace {

using testing::Hex;
using testing::ToHex;

// Shifts out the lowest byte first, which is the order on the wire, whatever order the host uses.
std::string FloatHex(double d) {
  auto bits = std::bit_cast<uint64_t>(d);
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return ToHex(bytes);
}

TEST(StandardMethodCodec, EncodesCallsAndEnvelopesToTheirWireForm) {
  StandardMethodCodec codec;
  struct Case {
    const char* name;
    // The encode calls run while the table is built; a failure is kept here and reported by the
    // loop under the name of its case.
    Expected<Bytes> bytes;
    std::string hex;
  };
  const std::string one = FloatHex(1.0);
  // In the success envelope the flag and the tag fill offsets 0 and 1, so six zero bytes lead to
  // the double at offset 8. In the call the name takes three bytes and the tag one, which leaves
  // four.
  const Case cases[] = {
      {"call getAll", codec.EncodeMethodCall({"getAll", ChannelValue()}),
       "07 06 67 65 74 41 6c 6c 00"},
      // The float's padding counts from the call's first byte.
      {"call with float", codec.EncodeMethodCall({"m", 1.0}), "07 01 6d 06 00 00 00 00 " + one},
      {"success null", codec.EncodeSuccessEnvelope(ChannelValue()), "00 00"},
      {"success true", codec.EncodeSuccessEnvelope(true), "00 01"},
      {"success float counts the flag byte", codec.EncodeSuccessEnvelope(1.0),
       "00 06 00 00 00 00 00 00 " + one},
      {"error envelope", codec.EncodeErrorEnvelope("error", "x", ChannelValue()),
       "01 07 05 65 72 72 6f 72 07 01 78 00"},
      {"error envelope, empty message is still a text", codec.EncodeErrorEnvelope("c", "", int32_t{2}),
       "01 07 01 63 07 00 03 02 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.bytes.has_value()) << c.bytes.error().text();
    EXPECT_EQ(ToHex(*c.bytes), ToHex(Hex(c.hex)));
  }
}

TEST(StandardMethodCodec, RoundTripsCallsAndEnvelopes) {
  StandardMethodCodec codec;
  // Text and int64 keys share one map, and the padding of its doubles depends on where the map
  // lands in the call or envelope.
  ChannelMap args;
  args.insert_or_assign("key", std::vector<double>{1.5, 2.5});
  args.insert_or_assign(int64_t{1}, ChannelList{1.0, "x"});
  const ChannelValue values[] = {ChannelValue(), int64_t{1}, 1.0, ChannelValue(args)};
  for (const auto& value : values) {
    SCOPED_TRACE(FormatValue(value));
    auto call = codec.EncodeMethodCall({"name", value});
    ASSERT_TRUE(call.has_value());
    auto decoded_call = codec.DecodeMethodCall(*call);
    ASSERT_TRUE(decoded_call.has_value()) << decoded_call.error().text();
    EXPECT_EQ(*decoded_call, (MethodCall{"name", value}));

    auto success = codec.EncodeSuccessEnvelope(value);
    ASSERT_TRUE(success.has_value());
    auto result = codec.DecodeEnvelope(*success);
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(*result, value);
    // Checks the kind on its own, so that an int64 1 coming back as another kind would fail even
    // if the two compared equal.
    EXPECT_EQ(result->index(), value.index());

    auto error = codec.EncodeErrorEnvelope("code", "message", value);
    ASSERT_TRUE(error.has_value());
    auto failed = codec.DecodeEnvelope(*error);
    // An error envelope that decodes well still yields no value: its code, message and details are
    // in the FlutterError.
    ASSERT_FALSE(failed.has_value());
    const auto* flutter_error = failed.error().As<FlutterError>();
    ASSERT_NE(flutter_error, nullptr);
    EXPECT_EQ(flutter_error->Code, "code");
    EXPECT_EQ(flutter_error->Message, "message");
    EXPECT_EQ(flutter_error->Details, value);
    // The text is that of the FlutterError itself, with no decoding context put in front.
    EXPECT_EQ(failed.error().text(), flutter_error->Text());
  }
}

TEST(StandardMethodCodec, DecodesLenientEnvelopes) {
  StandardMethodCodec codec;
  // A null message is the empty message.
  auto failed = codec.DecodeEnvelope(Hex("01 07 01 63 00 00"));
  ASSERT_FALSE(failed.has_value());
  const auto* error = failed.error().As<FlutterError>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->Message, "");
  // The null details appear in the text as <nil>.
  EXPECT_EQ(failed.error().text(), "Error c in Flutter:  (<nil>)");

  // Bytes after the arguments are ignored.
  auto call = codec.DecodeMethodCall(Hex("07 01 6d 01 ff ff"));
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(*call, (MethodCall{"m", true}));
}

// Shared by the envelope and method call tables below; name labels the case in the trace.
struct ErrorCase {
  const char* name;
  const char* hex;
  const char* error;
};

// The error names the part being read, so a cut message shows how far decoding got. 01 07 01 63 07
// 00 04 01 has a code and a message, then an int64 with one of its eight bytes, and fails in the
// details. A null code is refused, although a null message is accepted above.
TEST(StandardMethodCodec, EnvelopeDecodeErrors) {
  const ErrorCase cases[] = {
      {"empty", "", "failed reading envelope flag: EOF"},
      {"unknown flag", "02", "unknown envelope flag"},
      {"no result", "00", "failed to decode result: reading value type: EOF"},
      {"bad result", "00 0e", "failed to decode result: invalid message value type"},
      {"code is null", "01 00", "decoded error code is not a string"},
      {"no code", "01", "failed to decode error code: reading value type: EOF"},
      {"short code", "01 07 05 61",
       "failed to decode error code: reading byte slice for string: message corrupted: not "
       "enough bytes in buffer"},
      {"no message", "01 07 01 63", "failed to decode error message: reading value type: EOF"},
      {"message not text", "01 07 01 63 03 01 00 00 00", "decoded error message is not a string"},
      {"no details", "01 07 01 63 07 00", "failed to decode error details: reading value type: EOF"},
      {"short details", "01 07 01 63 07 00 04 01",
       "failed to decode error details: unexpected EOF"},
  };
  StandardMethodCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto value = codec.DecodeEnvelope(Hex(c.hex));
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().text(), c.error);
    // Only a complete error envelope is a FlutterError.
    EXPECT_EQ(value.error().As<FlutterError>(), nullptr);
  }
}

// The name has to be text. An int32 or a null is read as a value and then refused for its kind,
// which gives a different error from a name that is cut short.
TEST(StandardMethodCodec, MethodCallDecodeErrors) {
  const ErrorCase cases[] = {
      {"empty", "", "failed to decode method name: reading value type: EOF"},
      {"name is int32", "03 01 00 00 00 00", "decoded method name is not a string"},
      {"name is null", "00 00", "decoded method name is not a string"},
      {"short name", "07 03 61",
       "failed to decode method name: reading byte slice for string: message corrupted: not "
       "enough bytes in buffer"},
      {"no arguments", "07 01 6d", "failed decoding method arguments: reading value type: EOF"},
      // The padding of a float counts from the call's first byte: 4 bytes in, so 4 are
      // skipped and then only 4 of the 8 remain.
      {"short float", "07 01 6d 06 00 00 00 00 00 00 f0",
       "failed decoding method arguments: unexpected EOF"},
  };
  StandardMethodCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto call = codec.DecodeMethodCall(Hex(c.hex));
    ASSERT_FALSE(call.has_value());
    EXPECT_EQ(call.error().text(), c.error);
  }
}

// EncodeMethodCall puts its own context before the type error, while the two envelope functions
// pass the error on with its text unchanged.
TEST(StandardMethodCodec, EncodeErrorsKeepTheirTypeAndContext) {
  StandardMethodCodec codec;
  const std::string type_error =
      "invalid type provided to message codec: type rawjson is not supported by "
      "StandardMessageCodec";
  struct Case {
    const char* name;
    Expected<Bytes> bytes;
    std::string error;
  };
  const Case cases[] = {
      {"call", codec.EncodeMethodCall({"m", RawJson{"1"}}),
       "failed writing methodcall arguments: " + type_error},
      {"success", codec.EncodeSuccessEnvelope(RawJson{"1"}), type_error},
      {"error", codec.EncodeErrorEnvelope("c", "m", RawJson{"1"}), type_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.has_value());
    EXPECT_EQ(c.bytes.error().text(), c.error);
    // Callers can still find the typed error beneath the context added for a call.
    EXPECT_NE(c.bytes.error().As<MessageTypeError>(), nullptr);
  }
}

// Every strict prefix of a valid call or envelope fails cleanly.
TEST(StandardMethodCodec, EveryPrefixFails) {
  StandardMethodCodec codec;
  // The double and the int64 entries need padding, so some cuts fall between a tag and its
  // payload.
  ChannelValue args = ChannelList{1.0, std::vector<int64_t>{1, 2}, "text"};
  // The results are dereferenced unchecked, which relies on args holding just kinds that the codec
  // can encode.
  const Bytes messages[] = {*codec.EncodeMethodCall({"method", args}),
                            *codec.EncodeSuccessEnvelope(args),
                            *codec.EncodeErrorEnvelope("code", "message", args)};
  for (const Bytes& bytes : messages) {
    for (size_t n = 0; n < bytes.size(); ++n) {
      Bytes prefix(bytes.begin(), bytes.begin() + n);
      auto as_call = codec.DecodeMethodCall(prefix);
      auto as_envelope = codec.DecodeEnvelope(prefix);
      // 7 is the tag of a text, so it marks the call; the envelopes begin with their flag, 0 or 1.
      // The other decoder runs on the prefix too, but its answer is not checked.
      if (bytes[0] == 7) {
        EXPECT_FALSE(as_call.has_value()) << n;
      } else {
        // error() is reached only when there is no value. A cut error envelope must not come back
        // as a FlutterError, or a caller would take it for a complete reply.
        EXPECT_FALSE(as_envelope.has_value() || as_envelope.error().As<FlutterError>()) << n;
      }
    }
  }
}

// One codec value shared by several threads at once, as channels share theirs.
TEST(StandardMethodCodec, SharedAcrossThreads) {
  const StandardMethodCodec codec;
  std::vector<std::thread> threads;
  // Sized before the threads start, with one element for each thread, so the counters need no
  // lock.
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&codec, &good, t] {
      for (int i = 0; i < 500; ++i) {
        // The name differs by thread and the arguments by round, so a result mixed up between
        // threads would not compare equal.
        MethodCall call{"m" + std::to_string(t), ChannelList{int32_t{i}, 0.5 * i}};
        auto bytes = codec.EncodeMethodCall(call);
        auto back = bytes ? codec.DecodeMethodCall(*bytes) : Expected<MethodCall>();
        // The threads just count their matches; the assertion waits until they have finished.
        if (back && *back == call) ++good[t];
      }
    });
  }
  // Joining comes before the counters are read, as it makes the writes of the threads visible
  // here.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good, std::vector<int>(4, 500));
}

}  // namespace
}  // namespace ferrowind::plugin
