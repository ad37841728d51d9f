#include "src/textinput/grapheme_boundaries.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ferrowind {
namespace {

// ICU iterates UTF-16; `units[k]` is the UTF-16 offset of code point k (one entry past the
// end), so that offsets map back with a binary search.
struct utf16Text {
  icu::UnicodeString text;
  std::vector<int32_t> units;
};

utf16Text toUtf16(std::u32string_view text) {
  utf16Text out;
  out.units.reserve(text.size() + 1);
  for (char32_t c : text) {
    out.units.push_back(out.text.length());
    // The model holds scalar values only; anything else counts as the replacement character.
    out.text.append(static_cast<UChar32>(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) ? c : 0xFFFD));
  }
  out.units.push_back(out.text.length());
  return out;
}

size_t codePointAt(const utf16Text& t, int32_t offset) {
  return static_cast<size_t>(std::lower_bound(t.units.begin(), t.units.end(), offset) -
                             t.units.begin());
}

// A character break iterator over `t`, or null when ICU cannot make one (no rules data):
// the callers then step by one code point.
std::unique_ptr<icu::BreakIterator> characterBreaks(const utf16Text& t) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) return nullptr;
  it->setText(t.text);
  return it;
}

}  // namespace

size_t previousGraphemeBoundary(std::u32string_view text, size_t i) {
  i = std::min(i, text.size());
  if (i == 0) return 0;
  const utf16Text t = toUtf16(text);
  auto it = characterBreaks(t);
  if (!it) return i - 1;
  const int32_t at = it->preceding(t.units[i]);
  return at == icu::BreakIterator::DONE ? 0 : codePointAt(t, at);
}

size_t nextGraphemeBoundary(std::u32string_view text, size_t i) {
  i = std::min(i, text.size());
  if (i == text.size()) return i;
  const utf16Text t = toUtf16(text);
  auto it = characterBreaks(t);
  if (!it) return i + 1;
  const int32_t at = it->following(t.units[i]);
  return at == icu::BreakIterator::DONE ? text.size() : codePointAt(t, at);
}

}  // namespace ferrowind
