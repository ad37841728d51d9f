#include "internal/utf8/utf8.h"

#include <unicode/utf8.h>

#include <algorithm>

namespace ferrowind::internal {

namespace {

// Length of the well-formed sequence at text[at], or 0, with its code point in `c`.
size_t NextSequence(std::string_view text, size_t at, UChar32& c) {
  // ICU counts in 32 bits; a sequence is at most 4 bytes, so it sees only those.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data()) + at;
  const auto length = static_cast<int32_t>(std::min<size_t>(text.size() - at, 4));
  int32_t i = 0;
  U8_NEXT(bytes, i, length, c);
  return c < 0 ? 0 : static_cast<size_t>(i);
}

}  // namespace

size_t Utf8SequenceLength(std::string_view text, size_t at) {
  UChar32 c;
  return NextSequence(text, at, c);
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool IsValidUtf8(std::span<const uint8_t> bytes) {
  return IsValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    UChar32 c;
    const size_t n = NextSequence(text, i, c);
    if (n == 0) {
      out.push_back(U'\ufffd');
      ++i;
      continue;
    }
    out.push_back(static_cast<char32_t>(c));
    i += n;
  }
  return out;
}

}  // namespace ferrowind::internal
