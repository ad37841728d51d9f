// MethodCodec: turns method calls and their result envelopes into bytes and back.
//
// Implementations hold no state: one value may be shared by any number of users and called
// from any thread at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "internal/bytes.h"
#include "internal/errors/failure.h"
#include "plugin/channel_value.h"

namespace ferrowind::plugin {

using internal::Bytes;
using internal::Expected;

class MethodCodec {
 public:
  virtual ~MethodCodec() = default;

  // The result of a success envelope. For an error envelope the Failure carries the
  // FlutterError as its typed cause (failure.As<FlutterError>()), which tells an error reply
  // apart from bytes that could not be decoded.
  virtual Expected<ChannelValue> DecodeEnvelope(std::span<const uint8_t> envelope) const = 0;
  virtual Expected<MethodCall> DecodeMethodCall(std::span<const uint8_t> data) const = 0;
  virtual Expected<Bytes> EncodeErrorEnvelope(const std::string& code, const std::string& message,
                                              const ChannelValue& details) const = 0;
  virtual Expected<Bytes> EncodeMethodCall(const MethodCall& call) const = 0;
  virtual Expected<Bytes> EncodeSuccessEnvelope(const ChannelValue& result) const = 0;
};

}  // namespace ferrowind::plugin
