#include "src/textinput/utf16_positions.h"

namespace ferrowind {
namespace {

// Code points above the Basic Multilingual Plane take a surrogate pair.
int64_t utf16Units(char32_t c) { return c > 0xFFFF && c <= 0x10FFFF ? 2 : 1; }

}  // namespace

int64_t utf16Offset(std::u32string_view text, size_t index) {
  if (index > text.size()) index = text.size();
  int64_t units = 0;
  for (size_t i = 0; i < index; ++i) units += utf16Units(text[i]);
  return units;
}

codePointPosition codePointIndex(std::u32string_view text, int64_t offset) {
  if (offset < 0) return {0, false};
  int64_t units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (units == offset) return {i, true};
    units += utf16Units(text[i]);
    if (units > offset) return {i, false};  // inside the pair of text[i]
  }
  return {text.size(), units == offset};
}

}  // namespace ferrowind
