// MessageCodec: turns one ChannelValue into the bytes of a platform message and back.
//
// Implementations hold no state: one value may be shared by any number of users and called
// from any thread at once.
#pragma once

#include <cstdint>
#include <span>

#include "internal/bytes.h"
#include "internal/errors/failure.h"
#include "plugin/channel_value.h"

namespace ferrowind::plugin {

using internal::Bytes;
using internal::Expected;

class MessageCodec {
 public:
  virtual ~MessageCodec() = default;

  virtual Expected<ChannelValue> DecodeMessage(std::span<const uint8_t> message) const = 0;
  // On failure no bytes are returned.
  virtual Expected<Bytes> EncodeMessage(const ChannelValue& message) const = 0;
};

}  // namespace ferrowind::plugin
