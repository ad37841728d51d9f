// Typed notation: the JSON text with which scenarios write standard-codec values.
//
// null, true/false, strings, arrays and objects map to null, booleans, texts, lists and maps
// with text keys. An integer literal is a 32-bit integer when it fits and a 64-bit integer
// otherwise; a number with a fraction or exponent is a 64-bit float. A one-member object
// whose key starts with "$" picks the kind explicitly: $int32, $int64, $float64, $bigint
// (hexadecimal text, optional leading "-"), $bytes (hexadecimal text), $int32list,
// $int64list, $float64list, $map (a list of [KEY, VALUE] pairs, keys of any kind). Any other
// "$" key is an error, so a typo never silently becomes a map.
//
// Thread safety: pure functions.
#pragma once

#include <string_view>

#include "internal/errors/failure.h"
#include "plugin/channel_value.h"

namespace ferrowind::standin {

// Deepest nesting of JSON arrays and objects that typed notation accepts.
inline constexpr int kMaxNotationDepth = 1024;

// Parses typed notation into a value. Errors name what is wrong, e.g.
// "$int32 needs an integer in the 32-bit range, got 4294967296".
internal::Expected<plugin::ChannelValue> ParseTypedNotation(std::string_view text);

}  // namespace ferrowind::standin
