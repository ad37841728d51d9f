// Small helpers shared by the channel tests: byte and hex conversions and the transcript
// checks every test ends with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "internal/bytes.h"
#include "tests/channels/engine_driver.h"

namespace ferrowind::channels_test {

inline internal::Bytes BytesOf(const std::string& text) { return internal::Bytes(text.begin(), text.end()); }

inline internal::Bytes FromHex(const std::string& hex) {
  internal::Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

inline std::string HexOf(const internal::Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The host kept every rule the stand-in checks.
inline void ExpectNoViolations(const EngineDriver& driver) {
  for (const auto& v : driver.Events("violation")) ADD_FAILURE() << "stand-in violation: " << v.dump();
}

}  // namespace ferrowind::channels_test
