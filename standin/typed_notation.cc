/*
 * Converts JSON text into a ChannelValue, with objects such as {"$int64": 5} choosing types that
 * plain JSON cannot express. ParseTypedNotation parses the text and checks its depth, then Convert
 * maps each JSON value by its own type. Convert passes a single-key object whose key starts with
 * "$" to Explicit, and Explicit calls Convert again for the keys and values of a "$map", so the
 * two recurse into each other. Errors travel straight up, and no partial value is returned.
 */
#include "standin/typed_notation.h"

#include <cstdint>
#include <limits>
#include <string>

#include "internal/hex/hex.h"

namespace ferrowind::standin {
namespace {

using internal::Expected;
using internal::Fail;
using plugin::ChannelValue;
using Json = nlohmann::json;

std::string Short(const Json& j) {
  std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The cut keeps messages to 60 bytes: 57 of the text and three dots.
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

std::optional<int64_t> IntegerOf(const Json& j) {
  if (j.is_number_integer() && !j.is_number_unsigned()) return j.get<int64_t>();
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(u);
    }
  }
  return std::nullopt;
}

bool FitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

Expected<ChannelValue> Convert(const Json& j);

template <class T>
Expected<ChannelValue> NumericList(const Json& list, std::string_view kind) {
  if (!list.is_array()) return Fail(std::string(kind) + " needs a list, got " + Short(list));
  std::vector<T> out;
  out.reserve(list.size());
  for (const Json& e : list) {
    if constexpr (std::is_same_v<T, double>) {
      // Integers are welcome in a list of doubles: [1, 2.5] becomes 1.0 and 2.5.
      if (!e.is_number()) return Fail(std::string(kind) + " needs numbers, got " + Short(e));
      out.push_back(e.get<double>());
    } else {
      auto v = IntegerOf(e);
      // IntegerOf has already limited the value to 64 bits, so only the 32-bit list needs the
      // second test.
      if (!v || (std::is_same_v<T, int32_t> && !FitsInt32(*v))) {
        return Fail(std::string(kind) + " needs integers in range, got " + Short(e));
      }
      out.push_back(static_cast<T>(*v));
    }
  }
  return ChannelValue(std::move(out));
}

Expected<ChannelValue> Explicit(const std::string& kind, const Json& v) {
  if (kind == "$int32") {
    auto i = IntegerOf(v);
    if (!i || !FitsInt32(*i)) {
      return Fail("$int32 needs an integer in the 32-bit range, got " + Short(v));
    }
    return ChannelValue(static_cast<int32_t>(*i));
  }
  if (kind == "$int64") {
    auto i = IntegerOf(v);
    if (!i) return Fail("$int64 needs an integer in the 64-bit range, got " + Short(v));
    return ChannelValue(*i);
  }
  if (kind == "$float64") {
    if (!v.is_number()) return Fail("$float64 needs a number, got " + Short(v));
    return ChannelValue(v.get<double>());
  }
  if (kind == "$bigint") {
    if (!v.is_string()) return Fail("$bigint needs hexadecimal text, got " + Short(v));
    std::string s = v.get<std::string>();
    bool negative = !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    // Catches both empty text and a lone "-".
    if (digits.empty()) return Fail("$bigint needs hexadecimal digits, got " + Short(v));
    plugin::BigInt n = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return Fail("$bigint needs hexadecimal digits, got " + Short(v));
      // Each digit shifts the value by four bits: "1f" gives 1, then 1 * 16 + 15 = 31. The sign is
      // applied after the loop, so "-1f" is -31.
      n = n * 16 + d;
    }
    if (negative) n = -n;
    return ChannelValue(std::move(n));
  }
  if (kind == "$bytes") {
    if (!v.is_string()) return Fail("$bytes needs hexadecimal text, got " + Short(v));
    auto bytes = internal::ParseHex(v.get<std::string>());
    if (!bytes) return internal::Wrapped("$bytes", bytes.error());
    return ChannelValue(std::move(*bytes));
  }
  if (kind == "$int32list") return NumericList<int32_t>(v, kind);
  if (kind == "$int64list") return NumericList<int64_t>(v, kind);
  if (kind == "$float64list") return NumericList<double>(v, kind);
  if (kind == "$map") {
    if (!v.is_array()) return Fail("$map needs a list of [key, value] pairs, got " + Short(v));
    plugin::ChannelMap map;
    for (const Json& pair : v) {
      if (!pair.is_array() || pair.size() != 2) {
        return Fail("$map needs [key, value] pairs, got " + Short(pair));
      }
      auto key = Convert(pair[0]);
      if (!key) return key;
      auto value = Convert(pair[1]);
      if (!value) return value;
      // emplace leaves an existing entry alone and reports false, so [[1, "a"], [1, "b"]] is
      // refused instead of silently losing "b".
      if (!map.emplace(std::move(*key), std::move(*value)).second) {
        return Fail("$map has the key " + Short(pair[0]) + " twice");
      }
    }
    return ChannelValue(std::move(map));
  }
  return Fail("unknown kind " + kind);
}

Expected<ChannelValue> Convert(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return ChannelValue();
    case Json::value_t::boolean:
      return ChannelValue(j.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      auto i = IntegerOf(j);
      if (!i) return Fail("integer " + Short(j) + " is outside the 64-bit range; use $bigint");
      // The smallest fitting type wins: 5 becomes an int32_t and 2147483648 an int64_t. To send a
      // small number as 64-bit, the notation needs "$int64".
      if (FitsInt32(*i)) return ChannelValue(static_cast<int32_t>(*i));
      return ChannelValue(*i);
    }
    case Json::value_t::number_float:
      return ChannelValue(j.get<double>());
    case Json::value_t::string:
      return ChannelValue(j.get<std::string>());
    case Json::value_t::array: {
      plugin::ChannelList list;
      list.reserve(j.size());
      for (const Json& e : j) {
        auto v = Convert(e);
        if (!v) return v;
        list.push_back(std::move(*v));
      }
      return ChannelValue(std::move(list));
    }
    case Json::value_t::object: {
      // An object with more than one key is an ordinary map even if a key starts with "$". A map
      // whose single key does so has to be written as a "$map", as in {"$map": [["$int64", 5]]},
      // where the key is plain text.
      if (j.size() == 1 && !j.begin().key().empty() && j.begin().key()[0] == '$') {
        return Explicit(j.begin().key(), j.begin().value());
      }
      plugin::ChannelMap map;
      for (auto it = j.begin(); it != j.end(); ++it) {
        auto v = Convert(it.value());
        if (!v) return v;
        // A JSON object holds each key once, so unlike in "$map" there is no duplicate to report.
        map.emplace(ChannelValue(it.key()), std::move(*v));
      }
      return ChannelValue(std::move(map));
    }
    default:
      return Fail("unsupported JSON value " + Short(j));
  }
}

}  // namespace

Expected<ChannelValue> ParseTypedNotation(std::string_view text) {
  // Conversion and error texts recurse once per level, so a deep document is refused before
  // either runs; the standard codec carries no more than 512 nested lists and maps anyway.
  bool too_deep = false;
  Json j = Json::parse(
      text,
      [&](int depth, Json::parse_event_t event, Json&) {
        // `depth` counts the arrays and objects around the one that starts.
        if ((event == Json::parse_event_t::array_start ||
             event == Json::parse_event_t::object_start) &&
            depth >= kMaxNotationDepth) {
          // The outermost list or object starts at depth 0, so exactly kMaxNotationDepth levels
          // pass and the next one sets the flag. Parsing goes on, which lets malformed text be
          // reported as not JSON even when it is also too deep.
          too_deep = true;
        }
        return true;
      },
      /*allow_exceptions=*/false);
  if (j.is_discarded()) return Fail("not JSON: " + std::string(text));
  if (too_deep) {
    return Fail("nested deeper than " + std::to_string(kMaxNotationDepth) + " levels");
  }
  return Convert(j);
}

}  // namespace ferrowind::standin
