// Locale detection from the environment, as a Linux desktop session sets it: LANGUAGE (a
// colon-separated priority list), then LC_ALL, LC_MESSAGES and LANG. Values are POSIX locale
// names such as "de_DE.UTF-8@euro"; empty values, "C" and "POSIX" mean no preference.
//
// Thread safety: pure functions; the lookup given to detectLinuxLocales is called on the
// calling thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind {

// A POSIX locale name as a BCP 47 tag: "de_DE.UTF-8@euro" -> "de-DE", "sr_RS@latin" ->
// "sr-Latn-RS", "en" -> "en". Nothing for empty, "C", "POSIX" and malformed names.
std::optional<std::string> posixLocaleToTag(std::string_view name);

// Looks up an environment variable; null when unset.
using EnvLookup = std::function<const char*(const char*)>;

// The tags of LANGUAGE's entries, then of the first of LC_ALL, LC_MESSAGES and LANG that
// names a locale; duplicates dropped. An error when none names one.
internal::Expected<std::vector<std::string>> detectLinuxLocales(const EnvLookup& getenv);

}  // namespace ferrowind
