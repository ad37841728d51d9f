// StringCodec: a message that is one UTF-8 text, and the UTF-8 check the host's codecs share.
//
// The host always has a byte list for a message (possibly empty), so null encodes to the
// empty byte list and the empty byte list decodes to the empty text.
//
// Thread safety: the codec has no state; any thread may use it at any time. The helpers
// touch only their arguments.
#pragma once

#include <cstddef>
#include <string_view>

#include "plugin/message_codec.h"

namespace ferrowind::plugin {

class StringCodec final : public MessageCodec {
 public:
  // The process-wide instance; never destroyed, so handler threads may use it until exit.
  static const StringCodec& GetInstance();

  Expected<ChannelValue> DecodeMessage(std::span<const uint8_t> message) const override;
  Expected<Bytes> EncodeMessage(const ChannelValue& message) const override;
};

// Length of the well-formed UTF-8 sequence that starts at text[at], or 0 when the bytes
// there are not one (overlong forms, surrogates and code points above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t at);

bool IsValidUtf8(std::string_view text);

}  // namespace ferrowind::plugin
