// Offsets into a text field's value: the framework counts UTF-16 code units, the
// accessibility bus counts characters (code points). Bytes that are not UTF-8 count as one
// character each, as the decoder reads them.
//
// Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ferrowind::accessibility {

int32_t characterCount(std::string_view utf8);
// Characters before UTF-16 offset `units` (clamped to the text; negative gives 0).
int32_t charactersFromUtf16(std::string_view utf8, int32_t units);
// UTF-16 code units before character `characters` (clamped to the text).
int32_t utf16FromCharacters(std::string_view utf8, int32_t characters);
// A reader's character offset into a text of `count` characters: one outside 0..count (a
// negative one included) is the end of the text, as a text buffer reads it.
int32_t offsetInText(int32_t offset, int32_t count);
// Characters [start, end) as UTF-8; an `end` of -1 or past the text means to the end.
std::string characterSlice(std::string_view utf8, int32_t start, int32_t end);

}  // namespace ferrowind::accessibility
