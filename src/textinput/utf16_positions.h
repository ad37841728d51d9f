// Positions in a text held as code points, converted to and from the UTF-16 code units in
// which the application counts its text positions. The host keeps its model in code points;
// every position crosses the channel in UTF-16 units.
//
// Thread safety: pure functions of their arguments; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ferrowind {

// UTF-16 units of the first `index` code points of `text` (index clamped to its length).
int64_t utf16Offset(std::u32string_view text, size_t index);

// The code point index of UTF-16 position `offset` in `text`. A position between the two
// halves of a surrogate pair moves to the pair's start; one below 0 or beyond the text is
// clamped into it. `exact` tells whether the position named a boundary of the text as given.
struct codePointPosition {
  size_t index = 0;
  bool exact = true;
};
codePointPosition codePointIndex(std::u32string_view text, int64_t offset);

}  // namespace ferrowind
