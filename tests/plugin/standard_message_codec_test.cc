/*
 * Checks a binary message codec from both sides: values are encoded and compared with hand-written
 * bytes, and bytes are decoded and compared with values or exact error texts. Expected bytes are
 * written as spaced hex, which Hex turns into bytes and ToHex turns back, so a mismatch prints
 * readably. SameValue is the strict comparison for round trips. The later tests build messages by
 * hand or damage encoded ones: cut short, one byte changed, moved in memory or nested too deep.
 * Each test makes its own codec, so they share no state and can run in any order.
 */
#include "plugin/standard_message_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "plugin/error.h"
#include "tests/plugin/test_util.h"

namespace ferrowind::plugin {
namespace {

using testing::Hex;
using testing::ToHex;

// Same kind, same value and the same bytes when written again: the bytes tell apart what
// the key order holds equal (0.0 and -0.0, NaNs of other sign or payload).
bool SameValue(const ChannelValue& a, const ChannelValue& b) {
  // ChannelValueLess gives an order, not equality, so two values are equal when neither comes
  // before the other. A value that cannot be encoded has no bytes and so is not the same as
  // anything, itself included.
  ChannelValueLess less;
  StandardMessageCodec codec;
  auto a_bytes = codec.EncodeMessage(a);
  auto b_bytes = codec.EncodeMessage(b);
  return a.index() == b.index() && !less(a, b) && !less(b, a) && a_bytes && b_bytes &&
         *a_bytes == *b_bytes;
}

// Shifting the bits out lowest byte first gives the wire's little-endian order whatever the host's
// own order is. For 1.0 the bits are 0x3ff0000000000000, which gives "00 00 00 00 00 00 f0 3f".
std::string FloatHex(double d) {
  auto bits = std::bit_cast<uint64_t>(d);
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return ToHex(bytes);
}

// Pairs go in from left to right and a repeated key keeps its last value, which is also what the
// decoder is expected to do with a repeated key on the wire.
ChannelMap Map(std::initializer_list<std::pair<ChannelValue, ChannelValue>> pairs) {
  ChannelMap m;
  for (const auto& [k, v] : pairs) m.insert_or_assign(k, v);
  return m;
}

struct EncodeCase {
  const char* name;
  ChannelValue value;
  std::string hex;
};

TEST(StandardMessageCodec, EncodesEveryKindToItsWireForm) {
  const std::string one = FloatHex(1.0);
  // Padding brings the numbers to a multiple of their size, counted from the start of the message.
  // A float alone has its tag at offset 0 and seven zeros up to 8; inside a list the tag sits at
  // offset 2, so five zeros are enough. An empty int32 list still pads from offset 2 to 4. A
  // single int64 is not padded, though an int64 list is. The size of a bigint counts its hex
  // digits and the minus sign: -255 is "-ff", three bytes.
  const EncodeCase cases[] = {
      {"null", ChannelValue(), "00"},
      {"true", true, "01"},
      {"false", false, "02"},
      {"int32", int32_t{5}, "03 05 00 00 00"},
      {"negative int32", int32_t{-2}, "03 fe ff ff ff"},
      {"int64 keeps its tag", int64_t{5}, "04 05 00 00 00 00 00 00 00"},
      {"float at top pads to offset 8", 1.0, "06 00 00 00 00 00 00 00 " + one},
      {"float in list pads from message start", ChannelList{1.0},
       "0c 01 06 00 00 00 00 00 " + one},
      {"empty int32 list still pads", std::vector<int32_t>{}, "09 00 00 00"},
      {"int32 list", std::vector<int32_t>{1, 2}, "09 02 00 00 01 00 00 00 02 00 00 00"},
      {"int64 list", std::vector<int64_t>{1},
       "0a 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
      {"float list nested in list", ChannelList{std::vector<double>{1.0}},
       "0c 01 0b 01 00 00 00 00 " + one},
      {"byte list", std::vector<uint8_t>{1, 2, 3}, "08 03 01 02 03"},
      {"text", "ab", "07 02 61 62"},
      {"empty text", "", "07 00"},
      {"bigint -255", BigInt(-255), "05 03 2d 66 66"},
      {"bigint 255", BigInt(255), "05 02 66 66"},
      {"bigint 0", BigInt(0), "05 01 30"},
      {"map", ChannelValue(Map({{"a", int32_t{1}}})), "0d 01 07 01 61 03 01 00 00 00"},
      {"empty map", ChannelMap{}, "0d 00"},
  };
  StandardMessageCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = codec.EncodeMessage(c.value);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
    // The expected text goes through Hex and back so that both sides have the same spacing,
    // however the case was written.
    EXPECT_EQ(ToHex(*bytes), ToHex(Hex(c.hex)));
  }
}

TEST(StandardMessageCodec, SizeFormsAtTheirBounds) {
  struct Case {
    size_t length;
    std::string header;
  };
  // Sizes up to 253 are a single byte. 0xfe and 0xff are markers, so 254 is the first size that
  // needs the longer form: fe and two bytes, low byte first. 65535 is the last that fits there,
  // and 65536 takes ff and four bytes.
  const Case cases[] = {
      {253, "07 fd"},
      {254, "07 fe fe 00"},
      {65535, "07 fe ff ff"},
      {65536, "07 ff 00 00 01 00"},
  };
  StandardMessageCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    auto bytes = codec.EncodeMessage(text);
    ASSERT_TRUE(bytes.has_value());
    auto header = Hex(c.header);
    // This has to stop the test on a mismatch: the next line takes header.size() bytes from the
    // front, which must exist.
    ASSERT_EQ(bytes->size(), header.size() + c.length);
    EXPECT_EQ(ToHex(Bytes(bytes->begin(), bytes->begin() + header.size())), ToHex(header));
    auto back = codec.DecodeMessage(*bytes);
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_EQ(*back, ChannelValue(text));
  }
}

TEST(StandardMessageCodec, RoundTripKeepsEveryKind) {
  // Far outside int64, so it can only survive as a bigint: 2 to the power 200 is a 1 followed by
  // fifty zeros in hex, 51 digits on the wire.
  BigInt huge = BigInt(1) << 200;
  // The int32 key 1 and the int64 key 1 must stay two entries. If the key order held them equal,
  // the second insert would replace the first and the map would lose a pair before it was even
  // encoded.
  ChannelValue nested = ChannelList{
      ChannelValue(), int32_t{1}, int64_t{1}, 2.5, "x", std::vector<int32_t>{7},
      ChannelValue(Map({{int32_t{1}, "int32 key"},
                        {int64_t{1}, "int64 key"},
                        {ChannelList{"list", "key"}, std::vector<double>{0.5}},
                        {std::vector<uint8_t>{1}, ChannelMap{}}}))};
  // The lengths are chosen to use each size form: the short texts take one byte, the 300-byte text
  // takes fe and two bytes, and the 70000-byte list takes ff and four.
  const ChannelValue cases[] = {
      ChannelValue(),
      true,
      false,
      int32_t{1},
      std::numeric_limits<int32_t>::min(),
      int64_t{1},
      std::numeric_limits<int64_t>::max(),
      std::numeric_limits<int64_t>::min(),
      huge,
      BigInt(-huge),
      BigInt(0),
      0.1,
      -0.0,
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::denorm_min(),
      "",
      "h\xc3\xa9llo",
      std::string("\xff\xfe not utf-8 is kept as it is"),
      std::string(300, 'z'),
      std::vector<uint8_t>{},
      std::vector<uint8_t>(70000, 0xab),
      std::vector<int32_t>{-1, 0, std::numeric_limits<int32_t>::max()},
      std::vector<int64_t>{std::numeric_limits<int64_t>::min(), 3},
      std::vector<double>{1.5, -0.0, std::numeric_limits<double>::infinity()},
      ChannelList{},
      nested,
      ChannelList{nested, nested},
  };
  StandardMessageCodec codec;
  for (const auto& value : cases) {
    // The formatted value is cut to 80 characters because some cases are huge, such as the list of
    // 70000 bytes.
    SCOPED_TRACE(std::string(KindName(value)) + " " + FormatValue(value).substr(0, 80));
    auto bytes = codec.EncodeMessage(value);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
    auto back = codec.DecodeMessage(*bytes);
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_TRUE(SameValue(*back, value)) << FormatValue(*back).substr(0, 200);
  }
}

// A text of `length` bytes that differ from each other and from their neighbours' texts,
// including bytes above 0x7f and NUL.
std::string TextOfLength(size_t length, uint8_t seed) {
  // 37 is odd, so stepping by it modulo 256 repeats no byte within the first 256. Seed 0xf0 gives
  // f0, 15, 3a and so on: 240 + 37 = 277, which wraps to 21.
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>(seed + 37 * i);
  return text;
}

// The wire form of a text, written out by hand (sizes below 254 take one byte).
Bytes TextBytes(const std::string& text) {
  // The single size byte holds for texts of at most 253 bytes. The callers here stay at 40 or
  // below.
  Bytes bytes(2 + text.size());
  bytes[0] = 7;
  bytes[1] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + 2);
  return bytes;
}

// Texts are written and read without a library call when short: every length up to and past
// that bound, alone, in lists and as map keys and values, written out and read back.
TEST(StandardMessageCodec, TextsOfEveryShortLengthThroughEveryPath) {
  StandardMessageCodec codec;
  for (size_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    const std::string text = TextOfLength(length, static_cast<uint8_t>(length));
    // For any length above 0 the two texts differ in their first byte, since text starts with its
    // length (1 to 40) and this one with 0xf0. At length 0 both are empty, the one case where the
    // map below has a repeated key.
    const std::string other = TextOfLength(length, 0xf0);
    const Bytes alone = TextBytes(text);

    Bytes list = {12, 2};
    for (const auto& t : {text, other}) {
      Bytes b = TextBytes(t);
      list.insert(list.end(), b.begin(), b.end());
    }
    // The key that sorts first comes first.
    const auto& [low, high] = std::minmax(text, other, [](const std::string& a, const std::string& b) {
      // Bytes are compared as unsigned because plain char may be signed. A signed comparison would
      // put 0xf0 before 0x01 and the expected map would list its keys in the wrong order.
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                          [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    // With length 0 the two keys are the same empty text, so the map has one pair; the loop below
    // leaves early for the same reason.
    Bytes map = {13, static_cast<uint8_t>(low == high ? 1 : 2)};
    for (const auto* key : {&low, &high}) {
      if (key == &high && low == high) break;
      Bytes k = TextBytes(*key), v = TextBytes(text);
      map.insert(map.end(), k.begin(), k.end());
      map.insert(map.end(), v.begin(), v.end());
    }
    // Both keys get text as their value, matching the hand-written bytes above. At length 0 the
    // second call replaces the first pair and one entry remains.
    ChannelMap map_value;
    map_value.insert_or_assign(text, text);
    map_value.insert_or_assign(other, text);

    const std::pair<ChannelValue, Bytes> cases[] = {
        {text, alone}, {ChannelList{text, other}, list}, {map_value, map}};
    for (const auto& [value, wire] : cases) {
      auto bytes = codec.EncodeMessage(value);
      ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
      EXPECT_EQ(ToHex(*bytes), ToHex(wire));
      // Read from a copy of exactly its size, so that reading a byte too many shows under the
      // address sanitizer.
      std::vector<uint8_t> exact(wire.begin(), wire.end());
      auto back = codec.DecodeMessage(exact);
      ASSERT_TRUE(back.has_value()) << back.error().text();
      EXPECT_TRUE(SameValue(*back, value)) << FormatValue(*back);
    }
  }
}

// The writer gathers short pieces in a block of its own: texts of every short length, in a
// run long enough to fill it many times over, land at every offset of its end.
TEST(StandardMessageCodec, LongRunsOfShortTextsKeepTheirBytes) {
  ChannelList list;
  Bytes wire = {12, 254};
  const size_t count = 1000;
  // The size follows its 254 marker low byte first: 1000 is 0x03e8, so e8 is written and then 03.
  wire.push_back(static_cast<uint8_t>(count & 0xff));
  wire.push_back(static_cast<uint8_t>(count >> 8));
  for (size_t i = 0; i < count; ++i) {
    // Lengths run from 0 to 19 and start again, so pieces of 2 to 21 bytes follow each other.
    // Twenty of them take 230 bytes, and the whole message is 4 + 50 * 230 = 11504 bytes.
    std::string text = TextOfLength(i % 20, static_cast<uint8_t>(i));
    Bytes b = TextBytes(text);
    wire.insert(wire.end(), b.begin(), b.end());
    list.push_back(std::move(text));
  }
  StandardMessageCodec codec;
  auto bytes = codec.EncodeMessage(list);
  ASSERT_TRUE(bytes.has_value());
  // Compared as a plain condition, so a mismatch does not print two buffers of 11504 bytes.
  EXPECT_TRUE(*bytes == wire);
  auto back = codec.DecodeMessage(*bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, ChannelValue(list));
}

struct DecodeCase {
  const char* hex;
  ChannelValue want;
};

TEST(StandardMessageCodec, DecodesLenientForms) {
  // These are forms the reader accepts although the writer gives other bytes for the same value.
  // In the out-of-order map the pairs read b=1, a=2, 5=null, b=3: four pairs on the wire become
  // three entries, with b holding 3.
  const DecodeCase cases[] = {
      {"01 ff ff", true},                      // trailing bytes ignored
      {"05 03 2b 46 46", BigInt(255)},         // "+FF"
      {"05 02 2d 41", BigInt(-10)},            // "-A"
      {"05 04 2d 30 30 31", BigInt(-1)},       // "-001"
      {"05 01 30", BigInt(0)},
      // The later pair of a repeated key wins.
      {"0d 02 07 01 61 03 01 00 00 00 07 01 61 03 02 00 00 00",
       ChannelValue(Map({{"a", int32_t{2}}}))},
      // Keys out of order find their place, text keys and others alike.
      {"0d 04 07 01 62 03 01 00 00 00 07 01 61 03 02 00 00 00 03 05 00 00 00 00"
       " 07 01 62 03 03 00 00 00",
       ChannelValue(Map({{"a", int32_t{2}}, {"b", int32_t{3}}, {int32_t{5}, ChannelValue()}}))},
      // Tag 3 is always int32, tag 4 always int64.
      {"03 01 00 00 00", int32_t{1}},
      {"04 01 00 00 00 00 00 00 00", int64_t{1}},
  };
  StandardMessageCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    auto value = codec.DecodeMessage(Hex(c.hex));
    ASSERT_TRUE(value.has_value()) << value.error().text();
    EXPECT_TRUE(SameValue(*value, c.want)) << FormatValue(*value);
  }
}

struct ErrorCase {
  const char* hex;
  const char* error;
};

TEST(StandardMessageCodec, DecodeErrorsCarryTheirFullContext) {
  // "EOF" means nothing was left where a fixed-size field should start, "unexpected EOF" that it
  // was cut partway. "06 00 00" is plain EOF because the padding to offset 8 already runs past the
  // end, while one byte at offset 8 makes it unexpected. Huge sizes such as ff ff ff ff ff are
  // mere claims: the error has to come from the bytes that are absent.
  const ErrorCase cases[] = {
      {"", "reading value type: EOF"},
      {"0e", "invalid message value type"},
      {"ff", "invalid message value type"},
      {"07 05 61 62", "reading byte slice for string: message corrupted: not enough bytes in buffer"},
      {"07", "reading byte slice for string: reading size: EOF"},
      {"07 fe 01", "reading byte slice for string: reading size: unexpected EOF"},
      {"07 ff 01 00", "reading byte slice for string: reading size: unexpected EOF"},
      {"07 ff", "reading byte slice for string: reading size: EOF"},
      {"08", "reading size: EOF"},
      {"08 05 01", "message corrupted: not enough bytes in buffer"},
      {"08 ff ff ff ff ff", "message corrupted: not enough bytes in buffer"},
      {"05", "reading byte slice for bigint: reading size: EOF"},
      {"05 05 31", "reading byte slice for bigint: message corrupted: not enough bytes in buffer"},
      {"05 00", "invalid binary encoding for bigint"},
      {"05 01 2d", "invalid binary encoding for bigint"},
      {"05 01 67", "invalid binary encoding for bigint"},
      {"05 02 2b 2b", "invalid binary encoding for bigint"},
      {"05 03 30 78 31", "invalid binary encoding for bigint"},  // "0x1"
      {"05 02 31 20", "invalid binary encoding for bigint"},
      {"03", "EOF"},
      {"03 01 02", "unexpected EOF"},
      {"04 01 02 03 04 05 06 07", "unexpected EOF"},
      {"06", "EOF"},
      {"06 00 00", "EOF"},
      {"06 00 00 00 00 00 00 00 00", "unexpected EOF"},
      {"09", "EOF"},
      {"09 02 00 00 01 00 00 00", "unexpected EOF"},
      {"0b ff ff ff ff ff", "EOF"},
      {"0a fe ff ff 00 00 00 00 00", "unexpected EOF"},
      {"0c 02 00", "reading value type: EOF"},
      {"0c ff ff ff ff ff", "reading value type: EOF"},
      {"0c 01 0e", "invalid message value type"},
      {"0d 01 00", "reading value type: EOF"},
      {"0d ff ff ff ff ff 00", "reading value type: EOF"},
      {"0d 01 07 01", "reading byte slice for string: message corrupted: not enough bytes in buffer"},
  };
  StandardMessageCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    auto value = codec.DecodeMessage(Hex(c.hex));
    // The message is evaluated only when the assertion fails, which is when a value exists to be
    // formatted.
    ASSERT_FALSE(value.has_value()) << FormatValue(*value);
    // The outer prefix appears once, however deep the failure lies: "0c 01 0e" fails inside a list
    // with the same text as "0e" on its own.
    EXPECT_EQ(value.error().text(), std::string("failed to decode data to message: ") + c.error);
  }
}

TEST(StandardMessageCodec, UnsupportedKindsFailWithMessageTypeError) {
  auto call = std::make_shared<const MethodCall>(MethodCall{"m", ChannelValue()});
  struct Case {
    ChannelValue value;
    const char* kind;
  };
  const Case cases[] = {
      {RawJson{"{}"}, "rawjson"},
      {JsonDocument::object(), "json"},
      {MethodCallRef{call}, "MethodCall"},
      // Nested deep inside: the whole write fails, no partial bytes come out.
      {ChannelList{int32_t{1}, ChannelValue(Map({{"k", ChannelList{RawJson{"1"}}}}))},
       "rawjson"},
      {ChannelValue(Map({{RawJson{"1"}, int32_t{1}}})), "rawjson"},
  };
  StandardMessageCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // For nested cases the text must name the kind that could not be written, not the list or map
    // around it.
    auto bytes = codec.EncodeMessage(c.value);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().text(),
              std::string("failed to encode message: invalid type provided to message codec: "
                          "type ") +
                  c.kind + " is not supported by StandardMessageCodec");
    // The typed error must still be reachable beneath the added prefixes. Its hint is the last
    // part of the text, without them.
    const auto* typed = bytes.error().As<MessageTypeError>();
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->hint, std::string("type ") + c.kind + " is not supported by StandardMessageCodec");
  }
}

TEST(StandardMessageCodecWriter, RejectsSizesTheFormatCannotHold) {
  Bytes buffer;
  auto negative = StandardMessageCodec::writeSize(buffer, -1);
  ASSERT_FALSE(negative.has_value());
  EXPECT_EQ(negative.error().text(), "invalid size: negative");
  // 4294967296 is the first size that does not fit in four bytes. The buffer is shared with the
  // call before, so finding it empty afterwards shows that neither refused size left bytes behind.
  auto too_large = StandardMessageCodec::writeSize(buffer, int64_t{1} << 32);
  ASSERT_FALSE(too_large.has_value());
  EXPECT_TRUE(buffer.empty());
  ASSERT_TRUE(StandardMessageCodec::writeSize(buffer, 0xffffffffLL).has_value());
  EXPECT_EQ(ToHex(buffer), "ff ff ff ff ff");
}

// Every strict prefix of a valid message is incomplete and must fail without reading past
// the data; the sanitizer builds turn any overread into a failure here.
TEST(StandardMessageCodec, EveryPrefixOfAValidMessageFails) {
  // The outer list states its twelve items up front, so a cut at any point leaves something
  // promised but absent. The 300-byte text needs a three-byte size, which puts some cuts in the
  // middle of a size.
  ChannelValue value = ChannelList{
      ChannelValue(), true, int32_t{-7}, int64_t{1} << 40, BigInt(-123456789),
      3.25, "text", std::vector<uint8_t>{9, 8}, std::vector<int32_t>{1, 2, 3},
      std::vector<int64_t>{4}, std::vector<double>{0.5, 0.25},
      ChannelValue(Map({{"k", ChannelList{std::string(300, 'q')}}, {int32_t{2}, 1.0}}))};
  StandardMessageCodec codec;
  auto bytes = codec.EncodeMessage(value);
  ASSERT_TRUE(bytes.has_value());
  for (size_t n = 0; n < bytes->size(); ++n) {
    // A heap copy of exactly n bytes, so an overread is caught by the address sanitizer.
    std::vector<uint8_t> prefix(bytes->begin(), bytes->begin() + n);
    auto decoded = codec.DecodeMessage(prefix);
    EXPECT_FALSE(decoded.has_value()) << "prefix of " << n << " bytes decoded";
  }
  // Shows that the failures above came from the cuts and not from the message itself.
  auto full = codec.DecodeMessage(*bytes);
  ASSERT_TRUE(full.has_value());
  EXPECT_TRUE(SameValue(*full, value));
}

// Every single-byte corruption of a valid message either decodes or fails cleanly.
TEST(StandardMessageCodec, CorruptedBytesNeverCrash) {
  // Kept small because each byte is tried with 256 values: the message is 72 bytes long, which
  // makes 18432 decodes.
  ChannelValue value = ChannelList{
      int32_t{1}, BigInt(255), 2.0, "ab", std::vector<uint8_t>{1},
      std::vector<int32_t>{5}, std::vector<double>{1.0},
      ChannelValue(Map({{"k", ChannelList{int64_t{3}}}}))};
  StandardMessageCodec codec;
  auto bytes = codec.EncodeMessage(value);
  ASSERT_TRUE(bytes.has_value());
  for (size_t at = 0; at < bytes->size(); ++at) {
    for (int b = 0; b < 256; ++b) {
      std::vector<uint8_t> corrupted = *bytes;
      corrupted[at] = static_cast<uint8_t>(b);
      auto decoded = codec.DecodeMessage(corrupted);
      // Which changes still decode is left open, since altering a digit or a letter gives another
      // valid message. A refusal must carry some text.
      if (!decoded) {
        EXPECT_FALSE(decoded.error().text().empty());
      }
    }
  }
}

// Padding is counted from the message's first byte, not from an address, so a message that
// starts at any address decodes the same: numeric lists are then misaligned in memory.
TEST(StandardMessageCodec, NumericListsDecodeAtAnyAddress) {
  ChannelValue value = ChannelList{std::vector<int32_t>{1, -2, 3}, std::vector<int64_t>{-4, 5},
                                   std::vector<double>{0.5, -0.0, 1e300}, 2.5};
  StandardMessageCodec codec;
  auto bytes = codec.EncodeMessage(value);
  ASSERT_TRUE(bytes.has_value());
  // Eight starts in a row cover each remainder modulo 8, so whatever the alignment of the storage,
  // seven of them leave the 8-byte numbers misaligned.
  for (size_t shift = 0; shift < 8; ++shift) {
    SCOPED_TRACE(shift);
    std::vector<uint8_t> storage(shift + bytes->size());
    std::copy(bytes->begin(), bytes->end(), storage.begin() + static_cast<ptrdiff_t>(shift));
    auto decoded = codec.DecodeMessage(std::span(storage).subspan(shift));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_TRUE(SameValue(*decoded, value)) << FormatValue(*decoded);
  }
}

TEST(StandardMessageCodec, NestingIsLimited) {
  const int limit = StandardMessageCodec::kMaxNestingDepth;
  // Each level is a list of one item, "0c 01", and the innermost item is null. A depth of 512 is
  // therefore 1025 bytes.
  auto nested_lists = [](int levels) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < levels; ++i) bytes.insert(bytes.end(), {0x0c, 0x01});
    bytes.push_back(0x00);
    return bytes;
  };
  StandardMessageCodec codec;
  EXPECT_TRUE(codec.DecodeMessage(nested_lists(limit)).has_value());

  // The number is spelled out here and in the writer's message below, so both texts must change
  // together with kMaxNestingDepth.
  const std::string too_deep = "failed to decode data to message: message corrupted: values nested "
                               "deeper than 512 lists and maps";
  // One level too many checks the exact bound. The 200000 levels must give the same error, where a
  // reader recursing without a limit could run out of stack.
  for (int levels : {limit + 1, 200000}) {
    auto decoded = codec.DecodeMessage(nested_lists(levels));
    ASSERT_FALSE(decoded.has_value()) << levels;
    EXPECT_EQ(decoded.error().text(), too_deep);
  }
  // Maps nest through keys as well as values.
  std::vector<uint8_t> map_keys;
  // This makes limit + 1 maps, each opened as the first key of the one before, and then the data
  // ends. The depth error must come before the end of the data is noticed, or the text would be
  // about EOF.
  for (int i = 0; i <= limit; ++i) map_keys.insert(map_keys.end(), {0x0d, 0x01});
  auto decoded = codec.DecodeMessage(map_keys);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error().text(), too_deep);

  // The writer refuses what the reader would refuse.
  ChannelValue value;
  for (int i = 0; i < limit; ++i) value = ChannelList{std::move(value)};
  auto ok = codec.EncodeMessage(value);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ToHex(*ok), ToHex(nested_lists(limit)));
  // One more list around the value that was just accepted moves it from 512 levels to 513.
  value = ChannelList{std::move(value)};
  auto refused = codec.EncodeMessage(value);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(),
            "failed to encode message: value nested deeper than 512 lists and maps");
}

}  // namespace
}  // namespace ferrowind::plugin
