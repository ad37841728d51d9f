// Boundaries of user-perceived characters (extended grapheme clusters, ICU's character break
// rules) in a text held as code points: an emoji with its skin tone, a flag, a letter with
// its combining accents are one unit for the caret and for deleting, as in every desktop
// text field.
//
// Thread safety: pure functions of their arguments; any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace ferrowind {

// The cluster boundary before index `i` (0 when there is none); `i` itself may lie inside a
// cluster, e.g. a caret the application put between a letter and its accent.
size_t previousGraphemeBoundary(std::u32string_view text, size_t i);
// The cluster boundary after index `i` (the text's length when there is none).
size_t nextGraphemeBoundary(std::u32string_view text, size_t i);

}  // namespace ferrowind
