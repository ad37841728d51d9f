/*
 * Turns method calls and their replies into bytes and back, leaving the encoding of single values
 * to StandardMessageCodec. Encoders start from an empty buffer and append the parts in a fixed
 * order; decoders read them back in that same order through one ReadBuffer, whose position moves
 * on with each value. The first part that fails ends the work, and its failure is returned in
 * place of a partial result. A reply's leading flag byte decides which branch of DecodeEnvelope
 * reads the rest.
 */
#include "plugin/standard_method_codec.h"

#include <utility>

#include "plugin/error.h"

namespace ferrowind::plugin {

const StandardMethodCodec& StandardMethodCodec::GetInstance() {
  // The local static is initialised once, on the first call, even when several threads arrive
  // together. It is a reference to a heap object, so no destructor runs at exit.
  static const StandardMethodCodec& instance = *new StandardMethodCodec();
  return instance;
}
namespace {

using internal::Fail;
using internal::Wrapped;

constexpr uint8_t kSuccessFlag = 0;
constexpr uint8_t kErrorFlag = 1;

}  // namespace

Expected<ChannelValue> StandardMethodCodec::DecodeEnvelope(
    std::span<const uint8_t> envelope) const {
  ReadBuffer buffer(envelope);
  // Taken before the flag is consumed, so it equals the whole envelope's length. For a 10-byte
  // envelope origin is 10; after the flag 9 bytes are unread, and 10 - 9 = 1 is the first value's
  // offset from the envelope's start.
  const size_t origin = buffer.Unread();
  if (buffer.Unread() == 0) return Wrapped("failed reading envelope flag", Failure("EOF"));
  uint8_t flag = buffer.data[buffer.pos++];

  if (flag == kSuccessFlag) {
    ChannelValue result;
    if (auto s = StandardMessageCodec::readValueInto(buffer, origin, result); !s) {
      return Wrapped("failed to decode result", s.error());
    }
    return result;
  }
  if (flag != kErrorFlag) return Fail("unknown envelope flag");

  FlutterError error;
  ChannelValue code;
  if (auto s = StandardMessageCodec::readValueInto(buffer, origin, code); !s) {
    return Wrapped("failed to decode error code", s.error());
  }
  auto* code_text = code.If<std::string>();
  // The code must be a text; unlike the message below, null is refused here.
  if (!code_text) return Fail("decoded error code is not a string");
  error.Code = std::move(*code_text);

  ChannelValue message;
  if (auto s = StandardMessageCodec::readValueInto(buffer, origin, message); !s) {
    return Wrapped("failed to decode error message", s.error());
  }
  // A null message is accepted and leaves error.Message as it was constructed; another kind that
  // is not text fails the decoding.
  if (auto* text = message.If<std::string>()) {
    error.Message = std::move(*text);
  } else if (!message.IsNull()) {
    return Fail("decoded error message is not a string");
  }

  if (auto s = StandardMessageCodec::readValueInto(buffer, origin, error.Details); !s) {
    return Wrapped("failed to decode error details", s.error());
  }
  // A well-formed error envelope also comes back as a failure, so a caller gets a value only for a
  // success envelope.
  return Fail(error.AsFailure());
}

Expected<MethodCall> StandardMethodCodec::DecodeMethodCall(std::span<const uint8_t> data) const {
  ReadBuffer buffer(data);
  const size_t origin = buffer.Unread();
  MethodCall call;
  ChannelValue name;
  if (auto s = StandardMessageCodec::readValueInto(buffer, origin, name); !s) {
    return Wrapped("failed to decode method name", s.error());
  }
  auto* name_text = name.If<std::string>();
  if (!name_text) return Fail("decoded method name is not a string");
  call.Method = std::move(*name_text);

  if (auto s = StandardMessageCodec::readValueInto(buffer, origin, call.Arguments); !s) {
    return Wrapped("failed decoding method arguments", s.error());
  }
  return call;
}

Expected<Bytes> StandardMethodCodec::EncodeErrorEnvelope(const std::string& code,
                                                         const std::string& message,
                                                         const ChannelValue& details) const {
  Bytes buffer;
  buffer.reserve(StandardMessageCodec::kInitialBufferCapacity);
  buffer.push_back(kErrorFlag);
  for (const std::string* text : {&code, &message}) {
    // The tag is pushed by hand because the decoder reads code and message with readValueInto,
    // which expects a tagged value. An empty message is still written as a text, not as null.
    buffer.push_back(7);  // text tag
    if (auto s = StandardMessageCodec::writeString(buffer, *text); !s) return Fail(s.error());
  }
  if (auto s = StandardMessageCodec::writeValue(buffer, details); !s) return Fail(s.error());
  return buffer;
}

Expected<Bytes> StandardMethodCodec::EncodeMethodCall(const MethodCall& call) const {
  Bytes buffer;
  buffer.reserve(StandardMessageCodec::kInitialBufferCapacity);
  buffer.push_back(7);  // text tag
  if (auto s = StandardMessageCodec::writeString(buffer, call.Method); !s) {
    return Wrapped("failed writing methodcall method name", s.error());
  }
  if (auto s = StandardMessageCodec::writeValue(buffer, call.Arguments); !s) {
    return Wrapped("failed writing methodcall arguments", s.error());
  }
  return buffer;
}

Expected<Bytes> StandardMethodCodec::EncodeSuccessEnvelope(const ChannelValue& result) const {
  Bytes buffer;
  buffer.reserve(StandardMessageCodec::kInitialBufferCapacity);
  buffer.push_back(kSuccessFlag);
  if (auto s = StandardMessageCodec::writeValue(buffer, result); !s) return Fail(s.error());
  return buffer;
}

}  // namespace ferrowind::plugin
