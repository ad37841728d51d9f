// The platform's answer to the framework's locale resolution: which of the application's
// supported locales fits the user's preferred locales best.
//
// For each preferred locale in order, the first supported locale with the same language
// whose script and country each equal the user's or are unset on either side; when none
// fits any preferred locale, the first supported one. Codes compare without regard to case.
//
// Thread safety: a pure function; the engine calls the resolution on one of its threads.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "embedder/embedder.h"
#include "src/startup/locale.h"

namespace ferrowind {

// The index into `supported`, or nothing when it holds no locale with a language.
std::optional<size_t> resolveLocale(const std::vector<LocaleCodes>& preferred,
                                    const std::vector<embedder::Locale>& supported);

// The preferred locales as the engine takes them.
std::vector<embedder::Locale> engineLocales(const std::vector<LocaleCodes>& preferred);

}  // namespace ferrowind
