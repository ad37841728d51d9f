/*
 * Gives channel values a total order, which lets any kind serve as a map key, and a readable text
 * form. Both work by visiting the variant and choosing a branch by type at compile time, and both
 * call themselves for values nested in lists, maps and method calls. Less reduces the three-way
 * result of Compare to the yes or no that the map needs. The functions keep no state between
 * calls.
 */
#include "plugin/channel_value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace ferrowind::plugin {
namespace {

int Compare(const ChannelValue& a, const ChannelValue& b);

// Needs nothing but operator<, so it also serves big integers and the int32 and int64 lists, whose
// vectors compare element by element.
template <class T>
int CompareScalar(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Floats compare by value, so 0.0 and -0.0 are one key. NaN is unordered against every
// float, which would break the map's ordering, so all NaNs (any sign, any payload) are one
// key that sorts after +inf.
int CompareDouble(double a, double b) {
  if (a < b) return -1;
  if (b < a) return 1;
  // Reaching this point means the two are equal or at least one is NaN. 1.0 against NaN gives -1,
  // NaN against NaN gives 0.
  bool a_nan = std::isnan(a);
  bool b_nan = std::isnan(b);
  return a_nan == b_nan ? 0 : (a_nan ? 1 : -1);
}

// Byte lists order like texts: unsigned bytes first, then the shorter list first.
int CompareBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = std::min(a.size(), b.size());
  // An empty vector's data() may be null, which memcmp must not be given even for zero bytes.
  if (n != 0) {
    if (int c = std::memcmp(a.data(), b.data(), n); c != 0) return c < 0 ? -1 : 1;
  }
  return CompareScalar(a.size(), b.size());
}

// Text of a document that never throws: texts that are not UTF-8 get U+FFFD instead of the
// library's exception, so map keys and messages built from outside input stay usable.
std::string SafeDump(const JsonDocument& doc) {
  // The -1 asks for compact text on one line. Documents that differ just in their invalid bytes
  // can come out alike and then count as the same key.
  return doc.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

template <class Seq, class Cmp>
int CompareSeq(const Seq& a, const Seq& b, Cmp cmp) {
  auto ia = a.begin();
  auto ib = b.begin();
  for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
    if (int c = cmp(*ia, *ib); c != 0) return c;
  }
  // No difference was found in the common part, so the shorter one sorts first: [1 2] against [1 2
  // 3] gives -1.
  if (ia == a.end()) return ib == b.end() ? 0 : -1;
  return 1;
}

int Compare(const ChannelValue& a, const ChannelValue& b) {
  // The position in ChannelVariant decides between kinds, so an int32 5 sorts before an int64 1.
  // Past this line both hold the same type, which is what lets std::get below succeed. Reordering
  // the variant changes the key order.
  if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
  return std::visit(
      [&](const auto& x) -> int {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.variant());
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, double>) {
          return CompareDouble(x, y);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          return CompareSeq(x, y, CompareDouble);
        } else if constexpr (std::is_same_v<T, ChannelList>) {
          return CompareSeq(x, y, Compare);
        } else if constexpr (std::is_same_v<T, ChannelMap>) {
          // Both maps iterate in key order, so the order of insertion has no influence. A key
          // decides before its value: {a:2} sorts before {b:1}.
          return CompareSeq(x, y, [](const auto& p, const auto& q) {
            int c = Compare(p.first, q.first);
            return c != 0 ? c : Compare(p.second, q.second);
          });
        } else if constexpr (std::is_same_v<T, std::string>) {
          return CompareText(x, y);
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          return CompareBytes(x, y);
        } else if constexpr (std::is_same_v<T, JsonDocument>) {
          // Member order counts, since the documents keep it: {"a":1,"b":2} and {"b":2,"a":1} are
          // different keys. Both documents are written out for each comparison.
          return CompareText(SafeDump(x), SafeDump(y));
        } else if constexpr (std::is_same_v<T, RawJson>) {
          return CompareText(x.text, y.text);
        } else if constexpr (std::is_same_v<T, MethodCallRef>) {
          // Equal pointers also cover two null calls; after that a null call sorts before a real
          // one, and neither pointer is null when the names are read.
          if (x.call == y.call) return 0;
          if (!x.call || !y.call) return x.call ? 1 : -1;
          if (int c = CompareText(x.call->Method, y.call->Method); c != 0) return c;
          return Compare(x.call->Arguments, y.call->Arguments);
        } else {
          return CompareScalar(x, y);
        }
      },
      a.variant());
}

template <class Seq, class F>
std::string Join(const Seq& seq, F each) {
  std::string out = "[";
  bool first = true;
  for (const auto& e : seq) {
    if (!first) out += ' ';
    first = false;
    out += each(e);
  }
  return out + "]";
}

}  // namespace

bool ChannelValueLess::Less(const ChannelValue& a, const ChannelValue& b) {
  return Compare(a, b) < 0;
}

std::optional<int64_t> ChannelValue::AsInteger() const {
  // The test is on the pointer, so a stored 0 is returned too. A big integer gives nothing, even
  // when its value would fit.
  if (auto* i = If<int32_t>()) return *i;
  if (auto* i = If<int64_t>()) return *i;
  return std::nullopt;
}

const char* KindName(const ChannelValue& v) {
  // The names must stand in the order of ChannelVariant's alternatives. A surplus name fails to
  // compile, but a forgotten one leaves a null pointer at the end.
  static constexpr std::array<const char*, std::variant_size_v<ChannelVariant>> kNames = {
      "null",   "bool",  "int32",     "int64",     "bigint",      "float64",
      "string", "bytes", "int32list", "int64list", "float64list", "list",
      "map",    "json",  "rawjson",   "MethodCall"};
  return kNames[v.index()];
}

std::string FormatFloat(double d) {
  if (d != d) return "NaN";
  if (d == std::numeric_limits<double>::infinity()) return "+Inf";
  if (d == -std::numeric_limits<double>::infinity()) return "-Inf";
  // Shortest round-trip digits, then laid out like %g: exponent form below 1e-4 and from 1e6 up.
  char buf[64];
  // Without a precision, to_chars writes the shortest digits that read back exactly. At most 24
  // characters are needed here or in the fixed form below, so the buffer cannot overflow.
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, res.ptr - buf);
  auto epos = sci.find('e');
  int exp = std::stoi(std::string(sci.substr(epos + 1)));
  // 1500000 is written as 1.5e+06, exponent 6, and keeps that form with the exponent padded to two
  // digits. 250000 has exponent 5 and falls through to the fixed form, "250000".
  if (exp < -4 || exp >= 6) {
    std::string mant(sci.substr(0, epos));
    std::string e = std::to_string(exp < 0 ? -exp : exp);
    if (e.size() < 2) e = "0" + e;
    return mant + "e" + (exp < 0 ? "-" : "+") + e;
  }
  res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  return std::string(buf, res.ptr - buf);
}

std::string FormatValue(const ChannelValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "<nil>";
        } else if constexpr (std::is_same_v<T, bool>) {
          return x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
          return std::to_string(x);
        } else if constexpr (std::is_same_v<T, BigInt>) {
          return x.str();
        } else if constexpr (std::is_same_v<T, double>) {
          return FormatFloat(x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return x;
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>> ||
                             std::is_same_v<T, std::vector<int32_t>> ||
                             std::is_same_v<T, std::vector<int64_t>>) {
          // std::to_string promotes a byte to int, so 200 prints as a number and not as a
          // character.
          return Join(x, [](auto e) { return std::to_string(e); });
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          return Join(x, FormatFloat);
        } else if constexpr (std::is_same_v<T, ChannelList>) {
          return Join(x, [](const ChannelValue& e) { return FormatValue(e); });
        } else if constexpr (std::is_same_v<T, ChannelMap>) {
          std::string out = "map" + Join(x, [](const auto& p) {
                              return FormatValue(p.first) + ":" + FormatValue(p.second);
                            });
          return out;
        } else if constexpr (std::is_same_v<T, JsonDocument>) {
          return SafeDump(x);
        } else if constexpr (std::is_same_v<T, RawJson>) {
          return x.text;
        } else {
          // A kind added to the variant stops compilation here until it has a branch of its own,
          // whereas Compare would send it to CompareScalar.
          static_assert(std::is_same_v<T, MethodCallRef>);
          if (!x.call) return "<nil>";
          // A call of "play" with null arguments prints as {play <nil>}.
          return "{" + x.call->Method + " " + FormatValue(x.call->Arguments) + "}";
        }
      },
      v.variant());
}

}  // namespace ferrowind::plugin
