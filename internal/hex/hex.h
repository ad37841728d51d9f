// Hex: bytes as lower-case hexadecimal text, two digits per byte, and back. The one copy
// used by the stand-in's scenarios and transcript, the JSON writer's escapes and the tests.
//
// Thread safety: pure functions of their arguments; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "internal/bytes.h"
#include "internal/errors/failure.h"

namespace ferrowind::internal {

std::string HexOf(std::span<const uint8_t> bytes);

// The value of one hexadecimal digit (either case), or -1 when `c` is not one.
int HexDigitValue(char c);

// Two digits per byte, either case, nothing else (no separators, no prefix).
Expected<Bytes> ParseHex(std::string_view hex);

}  // namespace ferrowind::internal
