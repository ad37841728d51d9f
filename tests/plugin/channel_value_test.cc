/*
 * Checks how channel values print, compare and act as map keys, and how wrapped failures keep
 * their typed cause. The tests share no state: each builds its own values, several as a table of
 * cases run in a loop. Key equality is seen from outside, by inserting into a ChannelMap and
 * counting what remains, while text order is held against a plain byte-by-byte reference. The
 * failure test wraps typed errors and looks for them again through the outer layers.
 */
#include "plugin/channel_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plugin/error.h"

namespace ferrowind::plugin {
namespace {

TEST(FormatValue, DefaultTextForms) {
  // Inserted as b, then a, while the expected text has a first: a map prints in key order, not in
  // insertion order.
  ChannelMap map;
  map.insert_or_assign("b", int32_t{2});
  map.insert_or_assign("a", ChannelList{});
  struct Case {
    ChannelValue value;
    const char* text;
  };
  // The float rows pin where the exponent form starts: 123456 and 0.0001 stay plain, 1e6 and 1e-5
  // do not. Whole floats print without a decimal point, so 1.0 reads like an integer. The last row
  // expects an invalid byte in a JSON text to come out as the three UTF-8 bytes of U+FFFD.
  const Case cases[] = {
      {ChannelValue(), "<nil>"},
      {true, "true"},
      {int32_t{-5}, "-5"},
      {int64_t{1} << 40, "1099511627776"},
      {BigInt(-255), "-255"},
      {1.0, "1"},
      {3.0, "3"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e6, "1e+06"},
      {123456.0, "123456"},
      {1e-5, "1e-05"},
      {0.0001, "0.0001"},
      {1.5e300, "1.5e+300"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
      {"text", "text"},
      {std::vector<uint8_t>{1, 2}, "[1 2]"},
      {std::vector<double>{0.5, 2.0}, "[0.5 2]"},
      {ChannelList{ChannelValue(), "a", int32_t{1}}, "[<nil> a 1]"},
      {ChannelValue(map), "map[a:[] b:2]"},
      {RawJson{"{\"k\":1}"}, "{\"k\":1}"},
      {JsonDocument{{"k", "\xff"}}, "{\"k\":\"\xef\xbf\xbd\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatValue(c.value), c.text);
  }
}

TEST(ChannelValue, KindsNeverConvert) {
  ChannelMap map;
  // The number 1 as int32, int64 and float64 must give three separate keys, since the kind is part
  // of the comparison.
  map.insert_or_assign(int32_t{1}, "int32");
  map.insert_or_assign(int64_t{1}, "int64");
  map.insert_or_assign(1.0, "float64");
  EXPECT_EQ(map.size(), 3u);
  EXPECT_NE(ChannelValue(int32_t{1}), ChannelValue(int64_t{1}));
  EXPECT_EQ(ChannelValue(int32_t{7}).AsInteger(), 7);
  EXPECT_EQ(ChannelValue(int64_t{7}).AsInteger(), 7);
  // AsInteger accepts both integer widths but no float, not even one with a whole value such as
  // 7.0.
  EXPECT_EQ(ChannelValue(7.0).AsInteger(), std::nullopt);
  // In C++ a string literal also converts to bool, so this makes sure that it becomes text.
  EXPECT_TRUE(ChannelValue("lit").Is<std::string>());
}

// Text keys order byte by byte, unsigned, the shorter first when one begins the other; the
// comparison works on eight bytes at a time, so texts that agree up to and past each eighth
// byte are where it could go wrong.
TEST(ChannelValue, TextKeysOrderByUnsignedBytes) {
  std::vector<std::string> texts = {""};
  const char alphabet[] = {'\0', 'a', 'b', '\x7f', '\x80', '\xff'};
  for (size_t length = 1; length <= 3; ++length) {
    // New texts are gathered apart, because inserting into texts during the loop over it would
    // invalidate the iteration.
    std::vector<std::string> grown;
    for (const auto& t : texts) {
      if (t.size() == length - 1) {
        for (char c : alphabet) grown.push_back(t + c);
      }
    }
    texts.insert(texts.end(), grown.begin(), grown.end());
  }
  // The same endings after common prefixes of 5, 8, 13, 16 and 40 bytes.
  const size_t short_count = texts.size();
  for (size_t prefix : {5, 8, 13, 16, 40}) {
    // Takes every seventh short text as an ending, since the comparison below grows with the
    // square of the number of texts.
    for (size_t i = 0; i < short_count; i += 7) {
      texts.push_back(std::string(prefix, 'p') + texts[i]);
    }
  }
  // The reference order. Where char is signed, a plain comparison would put \x80 before a; the
  // casts prevent that.
  auto unsigned_less = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
  };
  ChannelValueLess less;
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      // The two loops cover each pair in both directions and each text against itself, where less
      // must be false. ASSERT stops at the first mismatch instead of reporting thousands.
      ASSERT_EQ(less(ChannelValue(a), ChannelValue(b)), unsigned_less(a, b))
          << testing::PrintToString(a) << " < " << testing::PrintToString(b);
    }
  }
}

// Float keys compare by value: 0.0 and -0.0 are one key, and every NaN is one key.
TEST(ChannelValue, FloatKeysCompareByValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // All exponent bits set with a nonzero mantissa makes this a NaN; with the last bit clear it
  // would be negative infinity.
  const double other_nan = std::bit_cast<double>(uint64_t{0xfff0000000000001});  // sign, payload
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    ChannelValue first;
    ChannelValue second;
    bool one_key;
  };
  const Case cases[] = {
      {"zero and negative zero", 0.0, -0.0, true},
      {"NaN twice", nan, nan, true},
      {"NaNs of other sign and payload", nan, other_nan, true},
      {"NaN and infinity", nan, inf, false},
      {"NaN and zero", nan, 0.0, false},
      {"distinct numbers", 1.0, 1.5, false},
      {"float lists holding both zeros", std::vector<double>{0.0}, std::vector<double>{-0.0}, true},
      {"lists holding NaNs", ChannelList{nan}, ChannelList{other_nan}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelMap map;
    map.insert_or_assign(c.first, "first");
    map.insert_or_assign(c.second, "second");
    ASSERT_EQ(map.size(), c.one_key ? 1u : 2u);
    // Holds in both situations: with one key the second insert has replaced the value of the
    // first, with two keys it has its own entry.
    EXPECT_EQ(map.at(c.second), ChannelValue("second"));
  }

  // NaN sorts after every number, so a map mixing them keeps a consistent order.
  ChannelMap map;
  // Seven inserts leave five keys, as the two NaNs merge and so do the two zeros.
  for (double key : {nan, inf, -0.0, -inf, 2.0, other_nan, 0.0}) map.insert_or_assign(key, key);
  std::vector<double> order;
  for (const auto& [key, value] : map) order.push_back(*key.If<double>());
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[0], -inf);
  // Passes for whichever zero was kept as the key, because -0.0 == 0.0.
  EXPECT_EQ(order[1], 0.0);
  EXPECT_EQ(order[2], 2.0);
  EXPECT_EQ(order[3], inf);
  EXPECT_TRUE(std::isnan(order[4]));
}

TEST(ChannelValue, JsonKeysWithInvalidUtf8CompareSafely) {
  ChannelMap map;
  // The second insert has to compare a JSON text holding an invalid UTF-8 byte with a valid one,
  // and the two must stay separate keys.
  map.insert_or_assign(JsonDocument("\xff"), int32_t{1});
  map.insert_or_assign(JsonDocument("ok"), int32_t{2});
  EXPECT_EQ(map.size(), 2u);
}

TEST(Failure, WrappingKeepsTypedCauses) {
  FlutterError flutter{"code", "msg", ChannelValue()};
  MessageTypeError type_error{"hint"};
  Error handler{"handler failed", "custom"};
  EXPECT_EQ(flutter.Text(), "Error code in Flutter: msg (<nil>)");
  EXPECT_EQ(type_error.Text(), "invalid type provided to message codec: hint");

  // Wraps twice, to show that As looks through more than one layer. Each layer puts its own text
  // and a colon in front.
  Failure outer = Failure::Wrap("outer", Failure::Wrap("inner", flutter.AsFailure()));
  EXPECT_EQ(outer.text(), "outer: inner: Error code in Flutter: msg (<nil>)");
  ASSERT_NE(outer.As<FlutterError>(), nullptr);
  EXPECT_EQ(outer.As<FlutterError>()->Code, "code");
  // Asking for a type that is not in the chain gives a null pointer.
  EXPECT_EQ(outer.As<MessageTypeError>(), nullptr);

  Failure typed = Failure::Wrap("ctx", type_error.AsFailure());
  ASSERT_NE(typed.As<MessageTypeError>(), nullptr);
  EXPECT_EQ(typed.As<MessageTypeError>()->hint, "hint");

  Failure coded = Failure::Wrap("ctx", handler.AsFailure());
  // The code "custom" does not appear in the text; it is reachable only through the typed cause.
  EXPECT_EQ(coded.text(), "ctx: handler failed");
  ASSERT_NE(coded.As<Error>(), nullptr);
  EXPECT_EQ(coded.As<Error>()->code, "custom");

  // A failure made from text alone has no typed cause to find.
  EXPECT_EQ(Failure("plain").As<FlutterError>(), nullptr);
}

}  // namespace
}  // namespace ferrowind::plugin
