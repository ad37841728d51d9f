// StandardMethodCodec: method calls and result envelopes in the standard binary format.
//
// A call is the method name as a text value and the arguments as one value; a success
// envelope is the byte 0 and the result; an error envelope is the byte 1, the code and the
// message as texts and the details. The alignment origin of every value in a call or an
// envelope is the first byte of the call or envelope, flag byte included.
//
// Thread safety: the codec has no state; any thread may use it at any time.
#pragma once

#include "plugin/method_codec.h"
#include "plugin/standard_message_codec.h"

namespace ferrowind::plugin {

class StandardMethodCodec final : public MethodCodec {
 public:
  // The process-wide instance; never destroyed, so handler threads may use it until exit.
  static const StandardMethodCodec& GetInstance();

  Expected<ChannelValue> DecodeEnvelope(std::span<const uint8_t> envelope) const override;
  Expected<MethodCall> DecodeMethodCall(std::span<const uint8_t> data) const override;
  Expected<Bytes> EncodeErrorEnvelope(const std::string& code, const std::string& message,
                                      const ChannelValue& details) const override;
  Expected<Bytes> EncodeMethodCall(const MethodCall& call) const override;
  Expected<Bytes> EncodeSuccessEnvelope(const ChannelValue& result) const override;
};

}  // namespace ferrowind::plugin
