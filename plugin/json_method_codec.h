// JSONMethodCodec: method calls and result envelopes as JSON text, for the host's own
// channels.
//
// A call is {"method":name,"args":arguments}; a success envelope is [result]; an error
// envelope is [code,message,details]. Handlers receive the arguments as the raw JSON text
// of "args" (a RawJson, empty when the member is absent) and parse it into records of their
// own; results and outgoing arguments are anything AppendJsonValue can write. Decoded
// envelopes give their elements as RawJson, FlutterError.Details included.
//
// Thread safety: the codec has no state; any thread may use it at any time.
#pragma once

#include "plugin/method_codec.h"

namespace ferrowind::plugin {

class JSONMethodCodec final : public MethodCodec {
 public:
  // The process-wide instance; never destroyed, so handler threads may use it until exit.
  static const JSONMethodCodec& GetInstance();

  Expected<ChannelValue> DecodeEnvelope(std::span<const uint8_t> envelope) const override;
  Expected<MethodCall> DecodeMethodCall(std::span<const uint8_t> data) const override;
  Expected<Bytes> EncodeErrorEnvelope(const std::string& code, const std::string& message,
                                      const ChannelValue& details) const override;
  Expected<Bytes> EncodeMethodCall(const MethodCall& call) const override;
  Expected<Bytes> EncodeSuccessEnvelope(const ChannelValue& result) const override;
};

}  // namespace ferrowind::plugin
