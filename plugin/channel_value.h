// ChannelValue: the dynamically typed value that every codec and channel carries.
//
// Kinds: null, boolean, 32-bit and 64-bit integers, big integer, 64-bit float, text, byte
// list, lists of 32-bit integers, 64-bit integers and 64-bit floats, list of values, map of
// values to values, and three kinds that travel only inside the host: a JSON document, raw
// JSON text, and a whole MethodCall (the argument of a catch-all handler).
//
// Integer kinds never convert into each other: an int64 holding 1 stays an int64. Code that
// reads an integer argument accepts both (see AsInteger).
//
// Map keys compare by kind first (in the order of the list above), then by value: numbers
// numerically within their kind, texts and byte lists byte by byte, lists and numeric lists
// element by element, maps pair by pair in key order, JSON by its text form. Floats compare
// by value, so 0.0 and -0.0 are one key; every NaN, whatever its sign and payload, is one
// key that sorts after +inf (NaN compares unordered with everything, which a map cannot
// hold). A decoded map therefore holds each key once.
//
// Thread safety: a ChannelValue is a plain value; distinct values may be used from any
// thread, and a value that no thread modifies may be read from many at once.
#pragma once

#include <algorithm>
#include <boost/multiprecision/cpp_int.hpp>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugin/short_copy.h"

namespace ferrowind::plugin {

class ChannelValue;
struct MethodCall;

struct ChannelValueLess {
  // Inline, with texts compared here: nearly every key is a text, and a decoded map compares
  // each new key with the last one at least twice.
  bool operator()(const ChannelValue& a, const ChannelValue& b) const;
  // Any two values, through the order of kinds.
  static bool Less(const ChannelValue& a, const ChannelValue& b);
};

// The order of texts as map keys: byte by byte, unsigned, then the shorter first. Eight
// bytes are compared at a time, so that keys sharing a prefix ("flutter.") cost no more
// than keys that differ at once; long texts go to memcmp.
inline int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  if (n > 32) {
    if (int c = std::memcmp(a.data(), b.data(), n); c != 0) return c < 0 ? -1 : 1;
  } else {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t x = LoadOrderedWord(a.data() + i, 8);
      uint64_t y = LoadOrderedWord(b.data() + i, 8);
      if (x != y) return x < y ? -1 : 1;
    }
    if (i < n) {
      uint64_t x = LoadOrderedWord(a.data() + i, n - i);
      uint64_t y = LoadOrderedWord(b.data() + i, n - i);
      if (x != y) return x < y ? -1 : 1;
    }
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

using BigInt = boost::multiprecision::cpp_int;
using ChannelList = std::vector<ChannelValue>;
using ChannelMap = std::map<ChannelValue, ChannelValue, ChannelValueLess>;
// JSON documents keep their members in insertion order: the wire forms fix member order.
using JsonDocument = nlohmann::ordered_json;

// JSON text exactly as it appeared on the wire (for example the "args" member of a JSON
// method call), not parsed.
struct RawJson {
  std::string text;
  friend bool operator==(const RawJson&, const RawJson&) = default;
};

// A whole method call carried as a value. Shared and immutable.
struct MethodCallRef {
  std::shared_ptr<const MethodCall> call;
  friend bool operator==(const MethodCallRef& a, const MethodCallRef& b);
};

using ChannelVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, BigInt, double, std::string,
                 std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                 std::vector<double>, ChannelList, ChannelMap, JsonDocument, RawJson,
                 MethodCallRef>;

class ChannelValue : public ChannelVariant {
 public:
  using ChannelVariant::ChannelVariant;
  using ChannelVariant::operator=;

  ChannelValue() = default;
  // Text literals become text, not booleans.
  ChannelValue(const char* s) : ChannelVariant(std::string(s)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(*this); }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(*this);
  }
  template <class T>
  const T* If() const {
    return std::get_if<T>(this);
  }
  template <class T>
  T* If() {
    return std::get_if<T>(this);
  }

  // The value of either integer kind, or nothing for any other kind.
  std::optional<int64_t> AsInteger() const;

  const ChannelVariant& variant() const { return *this; }
};

// Name of the value's kind as printed by %T-style messages, e.g. "int32", "string".
const char* KindName(const ChannelValue& v);

// The default text form (%v) of a value: "<nil>" for null, decimal integers, floats in the
// shortest form that reads back exactly ("1" for 1.0, "0.1", "1e+06"), texts as they are,
// lists as "[a b]", maps as "map[k:v k2:v2]", byte lists as "[1 2]".
std::string FormatValue(const ChannelValue& v);

// Shortest text of a float that reads back exactly, without fraction when whole, exponent
// form for magnitudes outside [1e-4, 1e6): the form used for %v.
std::string FormatFloat(double d);

struct MethodCall {
  std::string Method;
  ChannelValue Arguments;
  friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

inline bool ChannelValueLess::operator()(const ChannelValue& a, const ChannelValue& b) const {
  const auto* x = a.If<std::string>();
  const auto* y = b.If<std::string>();
  if (x != nullptr && y != nullptr) return CompareText(*x, *y) < 0;
  return Less(a, b);
}

inline bool operator==(const MethodCallRef& a, const MethodCallRef& b) {
  if (a.call == b.call) return true;
  if (!a.call || !b.call) return false;
  return *a.call == *b.call;
}

}  // namespace ferrowind::plugin
