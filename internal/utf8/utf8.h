// UTF-8: the one check for well-formed UTF-8 text and the one decoder into code points,
// used by the string codec, the JSON reader, the text-input model and the stand-in engine.
// Well-formed means the Unicode definition: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut short. The byte-level work is ICU's.
//
// Thread safety: pure functions of their arguments; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ferrowind::internal {

// Length of the well-formed UTF-8 sequence that starts at text[at] (at < text.size()), or
// 0 when the bytes there do not begin one.
size_t Utf8SequenceLength(std::string_view text, size_t at);

bool IsValidUtf8(std::string_view text);
bool IsValidUtf8(std::span<const uint8_t> bytes);

// The code points of `text`; each byte that does not begin a well-formed sequence becomes
// one U+FFFD and decoding goes on with the next byte, so no text is ever refused.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace ferrowind::internal
