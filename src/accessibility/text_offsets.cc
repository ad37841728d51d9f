#include "src/accessibility/text_offsets.h"

#include <algorithm>

#include "internal/utf8/utf8.h"

namespace ferrowind::accessibility {
namespace {

// Byte length of the character at `at`: a malformed byte is one character of one byte.
size_t step(std::string_view text, size_t at) {
  return std::max<size_t>(1, internal::Utf8SequenceLength(text, at));
}

// Four-byte sequences are the characters outside the basic plane: two UTF-16 units.
int32_t unitsOf(size_t bytes) { return bytes == 4 ? 2 : 1; }

}  // namespace

int32_t characterCount(std::string_view text) {
  int32_t n = 0;
  for (size_t i = 0; i < text.size(); i += step(text, i)) ++n;
  return n;
}

int32_t charactersFromUtf16(std::string_view text, int32_t units) {
  int32_t chars = 0, seen = 0;
  for (size_t i = 0; i < text.size() && seen < units;) {
    const size_t len = step(text, i);
    seen += unitsOf(len);
    i += len;
    ++chars;
  }
  return chars;
}

int32_t utf16FromCharacters(std::string_view text, int32_t characters) {
  int32_t units = 0, chars = 0;
  for (size_t i = 0; i < text.size() && chars < characters; ++chars) {
    const size_t len = step(text, i);
    units += unitsOf(len);
    i += len;
  }
  return units;
}

int32_t offsetInText(int32_t offset, int32_t count) {
  return offset >= 0 && offset <= count ? offset : count;
}

std::string characterSlice(std::string_view text, int32_t start, int32_t end) {
  start = std::max(start, 0);
  size_t from = text.size(), to = text.size();
  size_t i = 0;
  for (int32_t n = 0;; ++n) {
    if (n == start) from = i;
    if (n == end) {
      to = i;
      break;
    }
    if (i >= text.size()) break;
    i += step(text, i);
  }
  if (from >= to) return {};
  return std::string(text.substr(from, to - from));
}

}  // namespace ferrowind::accessibility
