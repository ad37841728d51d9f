// Property checks shared by the fuzz targets.
//
// A target decodes arbitrary bytes and then checks what must hold for whatever decoded (a
// round trip gives back an equal value, an error says what failed). A broken property prints
// what broke and aborts: libFuzzer reports that as a crash and saves the input, the replay
// driver of the ordinary builds as a failed test.
//
// Thread safety: free functions that touch only their arguments; each target runs on one
// thread.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "internal/hex/hex.h"
#include "plugin/channel_value.h"

namespace ferrowind::fuzz {

// Aborts with `what` and the detail that `describe()` gives when `holds` is false. The detail
// is built only on failure: the checks run millions of times.
template <class Describe>
void Require(bool holds, const char* what, Describe describe) {
  if (holds) return;
  std::string detail = describe();
  std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  Require(holds, what, [] { return std::string(); });
}

inline bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Same kind and same value, floats by their bits: NaN equals the same NaN and -0.0 differs
// from 0.0, so a round trip must keep both. Deliberately independent of the map-key order,
// which may treat some distinct floats as one key. Maps with equal contents iterate in the
// same order, so they compare pair by pair.
inline bool SameValue(const plugin::ChannelValue& a, const plugin::ChannelValue& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.variant());
        if constexpr (std::is_same_v<T, double>) {
          return SameBits(x, y);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          return std::equal(x.begin(), x.end(), y.begin(), y.end(), SameBits);
        } else if constexpr (std::is_same_v<T, plugin::ChannelList>) {
          return std::equal(x.begin(), x.end(), y.begin(), y.end(), SameValue);
        } else if constexpr (std::is_same_v<T, plugin::ChannelMap>) {
          return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
            return SameValue(p.first, q.first) && SameValue(p.second, q.second);
          });
        } else {
          return x == y;
        }
      },
      a.variant());
}

// A value for a failure message, cut short: decoded values can be megabytes.
inline std::string Show(const plugin::ChannelValue& value) {
  std::string text = std::string(plugin::KindName(value)) + " " + plugin::FormatValue(value);
  if (text.size() > 300) text = text.substr(0, 300) + "...";
  return text;
}

inline std::string ShowBytes(std::span<const uint8_t> bytes) {
  constexpr size_t kShown = 200;
  if (bytes.size() <= kShown) return internal::HexOf(bytes);
  return internal::HexOf(bytes.first(kShown)) + "...";
}

inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace ferrowind::fuzz
