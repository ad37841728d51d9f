// Helpers shared by the codec tests: hex notation for expected bytes, with a space between
// bytes for readability.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "internal/hex/hex.h"

namespace ferrowind::plugin::testing {

// "03 05 00" -> {3, 5, 0}; white space between bytes is ignored. A typo in a test's bytes
// throws, which fails the test that wrote it.
inline std::vector<uint8_t> Hex(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\t') digits += c;
  }
  auto bytes = internal::ParseHex(digits);
  if (!bytes) throw std::invalid_argument("test bytes: " + bytes.error().text());
  return *bytes;
}

// {3, 5, 0} -> "03 05 00".
inline std::string ToHex(const std::vector<uint8_t>& bytes) {
  const std::string digits = internal::HexOf(bytes);
  std::string out;
  for (size_t i = 0; i < digits.size(); i += 2) {
    if (i) out += ' ';
    out.append(digits, i, 2);
  }
  return out;
}

}  // namespace ferrowind::plugin::testing
