// StringCodec: a message that is one UTF-8 text.
//
// The host always has a byte list for a message (possibly empty), so null encodes to the
// empty byte list and the empty byte list decodes to the empty text.
//
// Thread safety: the codec has no state; any thread may use it at any time.
#pragma once

#include "plugin/message_codec.h"

namespace ferrowind::plugin {

class StringCodec final : public MessageCodec {
 public:
  // The process-wide instance; never destroyed, so handler threads may use it until exit.
  static const StringCodec& GetInstance();

  Expected<ChannelValue> DecodeMessage(std::span<const uint8_t> message) const override;
  Expected<Bytes> EncodeMessage(const ChannelValue& message) const override;
};

}  // namespace ferrowind::plugin
