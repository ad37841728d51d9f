/*
 * Converts bytes to hexadecimal text and back; parsing is all or nothing, so one bad digit
 * discards the bytes already decoded.
 */
#include "internal/hex/hex.h"

namespace ferrowind::internal {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string HexOf(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

Expected<Bytes> ParseHex(std::string_view hex) {
  // An even length keeps hex[i + 1] in range below; empty text passes and yields no bytes.
  if (hex.size() % 2 != 0) {
    return Fail("odd number of hexadecimal digits in \"" + std::string(hex) + "\"");
  }
  Bytes out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigitValue(hex[i]);
    const int low = HexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) return Fail("not a hexadecimal digit in \"" + std::string(hex) + "\"");
    // Both digits are 0 to 15 here, so "fF" gives 15 * 16 + 15 = 255, the largest byte.
    out.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return out;
}

}  // namespace ferrowind::internal
