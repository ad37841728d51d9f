/*
 * Picks the locale detector of the build's platform, checks the shape of language tags, and uses
 * ICU to expand a tag into full language, country and script codes.
 */
#include "src/startup/locale.h"

#include <unicode/locid.h>

#include <cctype>

#include "src/startup/locale_darwin.h"
#include "src/startup/locale_linux.h"

namespace ferrowind {

internal::Expected<std::vector<std::string>> detectSystemLocales() {
#if defined(__APPLE__)
  return detectDarwinLocales();
#else
  return detectLinuxLocales([](const char* name) { return std::getenv(name); });
#endif
}

bool isLanguageTag(const std::string& tag) {
  size_t start = 0;
  bool first = true;
  while (true) {
    size_t end = tag.find('-', start);
    if (end == std::string::npos) end = tag.size();
    size_t len = end - start;
    if (len < 1 || len > 8) return false;
    for (size_t i = start; i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(tag[i]);
      if (first ? !std::isalpha(c) : !std::isalnum(c)) return false;
      // The ctype functions follow the C locale and may accept bytes beyond ASCII.
      if (c >= 0x80) return false;
    }
    // A first subtag of four letters, such as "Latn", is a script and not a language.
    if (first && (len < 2 || len == 4)) return false;
    first = false;
    if (end == tag.size()) return true;
    start = end + 1;
  }
}

LocaleCodes likelySubtags(const std::string& tag) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  // A tag ICU cannot use falls back to English, so the result has a language. For example, "de"
  // expands to de, DE, Latn, and "zh-TW" to zh, TW, Hant.
  if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0') {
    status = U_ZERO_ERROR;
    locale = icu::Locale::forLanguageTag("en", status);
  }
  icu::Locale full = locale;
  status = U_ZERO_ERROR;
  full.addLikelySubtags(status);
  if (U_FAILURE(status)) full = locale;
  LocaleCodes codes{full.getLanguage(), full.getCountry(), full.getScript()};
  if (codes.script.empty()) codes.script = "Zzzz";
  return codes;
}

}  // namespace ferrowind
