// The user's locale as the engine wants it: language, region and script codes of the most
// preferred locale, with missing subtags filled from the CLDR likely-subtags data (through
// ICU). Detection reads the operating system's settings: the environment on Linux
// (locale_linux.h), the AppleLanguages preference on macOS (locale_darwin.h); the build
// picks the one for its platform.
//
// Thread safety: every function is safe to call from any thread; detectSystemLocales reads
// the process environment, which must not be changed at the same time.
#pragma once

#include <string>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind {

struct LocaleCodes {
  std::string language;  // lower case, e.g. "de"
  std::string country;   // upper case, e.g. "DE"; empty when no likely region exists
  std::string script;    // title case, e.g. "Latn"; "Zzzz" when no script can be found
};

// The user's preferred locales as BCP 47 tags, most preferred first, or an error when none
// is found.
internal::Expected<std::vector<std::string>> detectSystemLocales();

// Language, region and script of a BCP 47 tag, missing ones replaced by the likely ones.
LocaleCodes likelySubtags(const std::string& tag);

// Whether `tag` looks like a BCP 47 language tag: subtags of 1 to 8 letters or digits
// joined by "-", the first being 2, 3 or 5 to 8 letters.
bool isLanguageTag(const std::string& tag);

}  // namespace ferrowind
