#include "plugin/string_codec.h"

#include "plugin/error.h"

namespace ferrowind::plugin {

using internal::Fail;

size_t Utf8SequenceLength(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const size_t left = text.size() - at;
  const uint8_t b0 = byte(at);
  if (b0 < 0x80) return 1;
  auto continuation = [&](size_t i) { return (byte(i) & 0xc0) == 0x80; };
  if (b0 >= 0xc2 && b0 <= 0xdf) return left >= 2 && continuation(at + 1) ? 2 : 0;
  if (b0 >= 0xe0 && b0 <= 0xef) {
    if (left < 3 || !continuation(at + 1) || !continuation(at + 2)) return 0;
    const uint8_t b1 = byte(at + 1);
    if (b0 == 0xe0 && b1 < 0xa0) return 0;  // overlong
    if (b0 == 0xed && b1 > 0x9f) return 0;  // surrogate
    return 3;
  }
  if (b0 >= 0xf0 && b0 <= 0xf4) {
    if (left < 4 || !continuation(at + 1) || !continuation(at + 2) || !continuation(at + 3)) {
      return 0;
    }
    const uint8_t b1 = byte(at + 1);
    if (b0 == 0xf0 && b1 < 0x90) return 0;  // overlong
    if (b0 == 0xf4 && b1 > 0x8f) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

const StringCodec& StringCodec::GetInstance() {
  static const StringCodec& instance = *new StringCodec();
  return instance;
}

Expected<ChannelValue> StringCodec::DecodeMessage(std::span<const uint8_t> message) const {
  std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
  if (!IsValidUtf8(text)) {
    return Fail("error decoding bytes to message, bytes are not valid UTF-8 encoded");
  }
  return ChannelValue(std::string(text));
}

Expected<Bytes> StringCodec::EncodeMessage(const ChannelValue& message) const {
  if (message.IsNull()) return Bytes{};
  const auto* text = message.If<std::string>();
  if (!text) return Fail(MessageTypeError{"expected message to be of type string"}.AsFailure());
  if (!IsValidUtf8(*text)) {
    return Fail("error encoding message to bytes, string message is not valid UTF-8 encoded");
  }
  return Bytes(text->begin(), text->end());
}

}  // namespace ferrowind::plugin
