// Locale detection on macOS: the user's preferred languages are the AppleLanguages array of
// the global preferences, read with `defaults read -g AppleLanguages`. Parsing the command's
// output is platform-independent and checked on every platform; running the command only
// happens on macOS.
//
// Thread safety: parseAppleLanguages is pure; detectDarwinLocales starts a child process
// and may be called from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind {

// The tags of an old-style property-list array as `defaults` prints it, for example
// "(\n    \"en-US\",\n    \"zh-Hant-TW\"\n)"; entries that are not language tags are
// skipped; an error when none is left.
internal::Expected<std::vector<std::string>> parseAppleLanguages(std::string_view text);

// Runs `defaults read -g AppleLanguages` (found through PATH, no shell) and parses it.
internal::Expected<std::vector<std::string>> detectDarwinLocales();

}  // namespace ferrowind
