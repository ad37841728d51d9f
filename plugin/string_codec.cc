/*
 * Converts between a text message and its raw UTF-8 bytes, with no tag or length around them. Both
 * directions check the encoding, so invalid UTF-8 is refused whether it arrives or is about to be
 * sent.
 */
#include "plugin/string_codec.h"

#include <string_view>

#include "internal/utf8/utf8.h"
#include "plugin/error.h"

namespace ferrowind::plugin {

using internal::Fail;
using internal::IsValidUtf8;

const StringCodec& StringCodec::GetInstance() {
  static const StringCodec& instance = *new StringCodec();
  return instance;
}

Expected<ChannelValue> StringCodec::DecodeMessage(std::span<const uint8_t> message) const {
  // A view for the check only; the result below is built from its own copy of the text.
  std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
  if (!IsValidUtf8(text)) {
    return Fail("error decoding bytes to message, bytes are not valid UTF-8 encoded");
  }
  return ChannelValue(std::string(text));
}

Expected<Bytes> StringCodec::EncodeMessage(const ChannelValue& message) const {
  // Must come before the type check, which would otherwise reject null as not being a string.
  if (message.IsNull()) return Bytes{};
  const auto* text = message.If<std::string>();
  if (!text) return Fail(MessageTypeError{"expected message to be of type string"}.AsFailure());
  if (!IsValidUtf8(*text)) {
    return Fail("error encoding message to bytes, string message is not valid UTF-8 encoded");
  }
  return Bytes(text->begin(), text->end());
}

}  // namespace ferrowind::plugin
