#include "plugin/standard_method_codec.h"

#include <utility>

#include "plugin/error.h"

namespace ferrowind::plugin {
namespace {

using internal::Fail;
using internal::Wrapped;

constexpr uint8_t kSuccessFlag = 0;
constexpr uint8_t kErrorFlag = 1;

}  // namespace

Expected<ChannelValue> StandardMethodCodec::DecodeEnvelope(
    std::span<const uint8_t> envelope) const {
  ReadBuffer buffer(envelope);
  const size_t origin = buffer.Unread();
  if (buffer.Unread() == 0) return Wrapped("failed reading envelope flag", Failure("EOF"));
  uint8_t flag = buffer.data[buffer.pos++];

  if (flag == kSuccessFlag) {
    auto result = StandardMessageCodec::readValueAligned(buffer, origin);
    if (!result) return Wrapped("failed to decode result", result.error());
    return result;
  }
  if (flag != kErrorFlag) return Fail("unknown envelope flag");

  FlutterError error;
  auto code = StandardMessageCodec::readValueAligned(buffer, origin);
  if (!code) return Wrapped("failed to decode error code", code.error());
  auto* code_text = code->If<std::string>();
  if (!code_text) return Fail("decoded error code is not a string");
  error.Code = std::move(*code_text);

  auto message = StandardMessageCodec::readValueAligned(buffer, origin);
  if (!message) return Wrapped("failed to decode error message", message.error());
  if (auto* text = message->If<std::string>()) {
    error.Message = std::move(*text);
  } else if (!message->IsNull()) {
    return Fail("decoded error message is not a string");
  }

  auto details = StandardMessageCodec::readValueAligned(buffer, origin);
  if (!details) return Wrapped("failed to decode error details", details.error());
  error.Details = std::move(*details);
  return Fail(error.AsFailure());
}

Expected<MethodCall> StandardMethodCodec::DecodeMethodCall(std::span<const uint8_t> data) const {
  ReadBuffer buffer(data);
  const size_t origin = buffer.Unread();
  auto name = StandardMessageCodec::readValueAligned(buffer, origin);
  if (!name) return Wrapped("failed to decode method name", name.error());
  auto* name_text = name->If<std::string>();
  if (!name_text) return Fail("decoded method name is not a string");

  auto arguments = StandardMessageCodec::readValueAligned(buffer, origin);
  if (!arguments) return Wrapped("failed decoding method arguments", arguments.error());
  return MethodCall{std::move(*name_text), std::move(*arguments)};
}

Expected<Bytes> StandardMethodCodec::EncodeErrorEnvelope(const std::string& code,
                                                         const std::string& message,
                                                         const ChannelValue& details) const {
  Bytes buffer;
  buffer.push_back(kErrorFlag);
  for (const std::string* text : {&code, &message}) {
    buffer.push_back(7);  // text tag
    if (auto s = StandardMessageCodec::writeString(buffer, *text); !s) return Fail(s.error());
  }
  if (auto s = StandardMessageCodec::writeValue(buffer, details); !s) return Fail(s.error());
  return buffer;
}

Expected<Bytes> StandardMethodCodec::EncodeMethodCall(const MethodCall& call) const {
  Bytes buffer;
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
  buffer.push_back(kSuccessFlag);
  if (auto s = StandardMessageCodec::writeValue(buffer, result); !s) return Fail(s.error());
  return buffer;
}

}  // namespace ferrowind::plugin
