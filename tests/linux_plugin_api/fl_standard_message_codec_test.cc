/*
 * Checks the binary standard message codec: the exact bytes of each kind of value, the padding of
 * numbers, size prefixes, map keys, nesting limits, error codes and custom types. Expected bytes
 * are written as hex, and FlValues are built by small factories, encoded, compared and decoded
 * again. Many tests run twice, once with the plain codec and once with a subclass whose overridden
 * slots see every value, because the two take different paths that must agree. A second group runs
 * a generated-style codec with its own types, also through a method codec.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/linux_plugin_api/fl_test_util.h"
#include "tests/linux_plugin_api/generated_codec.h"

namespace ferrowind::linux_plugin_api {
namespace {

using testing::FloatHex;
using testing::Hex;
using testing::HexBytes;
using testing::HexOf;
using testing::List;
using testing::TextOf;
using testing::ToHex;

// Entries are given freshly made values and callers do not release them afterwards: the map takes
// them over.
FlValue* Map(std::initializer_list<std::pair<const char*, FlValue*>> entries) {
  return testing::StringMap(entries);
}

// Returns new bytes that the caller releases, or NULL with error set. A caller that passes nullptr
// for error just learns that encoding failed.
GBytes* Encode(FlMessageCodec* codec, FlValue* value, GError** error) {
  return fl_message_codec_encode_message(codec, value, error);
}

// One value and its bytes, used in both directions: the value must encode to hex, and hex must
// decode to an equal value. The value is a factory so that the table owns no FlValue.
struct WireCase {
  const char* name;
  std::function<FlValue*()> value;
  std::string hex;
};

// The host codec's vectors where the kinds correspond: an INT takes tag 3 when it fits 32
// bits and tag 4 otherwise, since FlValue has one integer kind.
std::vector<WireCase> WireCases() {
  // The eight bytes of 1.0, shared by the rows with doubles so that those rows spell out just the
  // tags, sizes and padding before them.
  const std::string one = FloatHex(1.0);
  return {
      {"null", [] { return fl_value_new_null(); }, "00"},
      {"true", [] { return fl_value_new_bool(true); }, "01"},
      {"false", [] { return fl_value_new_bool(false); }, "02"},
      {"int 5", [] { return fl_value_new_int(5); }, "03 05 00 00 00"},
      {"negative int", [] { return fl_value_new_int(-2); }, "03 fe ff ff ff"},
      {"largest 32-bit int", [] { return fl_value_new_int(G_MAXINT32); }, "03 ff ff ff 7f"},
      {"smallest 32-bit int", [] { return fl_value_new_int(G_MININT32); }, "03 00 00 00 80"},
      {"int beyond 32 bits", [] { return fl_value_new_int(int64_t{G_MAXINT32} + 1); },
       "04 00 00 00 80 00 00 00 00"},
      {"float at top pads to offset 8", [] { return fl_value_new_float(1.0); },
       "06 00 00 00 00 00 00 00 " + one},
      {"float in list pads from message start", [] { return List({fl_value_new_float(1.0)}); },
       "0c 01 06 00 00 00 00 00 " + one},
      {"empty int32 list still pads", [] { return fl_value_new_int32_list(nullptr, 0); },
       "09 00 00 00"},
      {"int32 list",
       [] {
         // The elements of a 32-bit list start at a multiple of 4. Tag and size fill offsets 0 and
         // 1, so two zero bytes follow before the first element at 4.
         const int32_t v[] = {1, 2};
         return fl_value_new_int32_list(v, 2);
       },
       "09 02 00 00 01 00 00 00 02 00 00 00"},
      {"int64 list",
       [] {
         // Eight-byte elements start at a multiple of 8: after tag and size come six zero bytes,
         // and the element begins at offset 8.
         const int64_t v[] = {1};
         return fl_value_new_int64_list(v, 1);
       },
       "0a 01 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
      {"float list nested in list",
       [] {
         // The outer list takes offsets 0 and 1, the inner tag and size 2 and 3, so four zero
         // bytes lead to 8. Counting from the inner list's own start would give six and break the
         // match.
         const double v[] = {1.0};
         return List({fl_value_new_float_list(v, 1)});
       },
       "0c 01 0b 01 00 00 00 00 " + one},
      {"float32 list",
       [] {
         // A float32 list pads to 4 like the int32 list, and 1.0f is 00 00 80 3f with the low byte
         // first.
         const float v[] = {1.0f};
         return fl_value_new_float32_list(v, 1);
       },
       "0e 01 00 00 00 00 80 3f"},
      {"byte list",
       [] {
         // Single bytes need no alignment, so the data follows the size directly.
         const uint8_t v[] = {1, 2, 3};
         return fl_value_new_uint8_list(v, 3);
       },
       "08 03 01 02 03"},
      {"text", [] { return fl_value_new_string("ab"); }, "07 02 61 62"},
      {"empty text", [] { return fl_value_new_string(""); }, "07 00"},
      {"map", [] { return Map({{"a", fl_value_new_int(1)}}); }, "0d 01 07 01 61 03 01 00 00 00"},
      {"empty map", [] { return fl_value_new_map(); }, "0d 00"},
      {"list of mixed values",
       [] { return List({fl_value_new_null(), fl_value_new_string("x"), List({})}); },
       "0c 03 00 07 01 78 0c 00"},
  };
}

// A subclass that overrides both slots, counts its calls and chains up for every value, as
// generated codecs do for the values that are not their own types. With it, every value
// goes through the slots; the base class alone writes and reads a message in one step.
// Both must give the same bytes and values, and the subclass must be called for each value.
struct CountingCodec {
  // The parent struct has to come first: GObject treats a pointer to the instance as a pointer to
  // its parent, and the casts in the two slots below rely on the same layout.
  FlStandardMessageCodec parent_instance;
  // Running totals that the codec never resets by itself; a test sets them to 0 before the step it
  // wants to count.
  int writes;
  int reads;
};
struct CountingCodecClass {
  FlStandardMessageCodecClass parent_class;
};
// Defines counting_codec_get_type and counting_codec_parent_class and expects functions named
// counting_codec_class_init and counting_codec_init, so those names must not change on their own.
G_DEFINE_TYPE(CountingCodec, counting_codec, fl_standard_message_codec_get_type())

gboolean counting_codec_write_value(FlStandardMessageCodec* codec, GByteArray* buffer,
                                    FlValue* value, GError** error) {
  // Counted before chaining up, so a value that fails to encode is counted as well. When the
  // parent writes a list or map it comes back through this slot for the children, which is how one
  // call at the top counts a whole tree.
  reinterpret_cast<CountingCodec*>(codec)->writes++;
  return FL_STANDARD_MESSAGE_CODEC_CLASS(counting_codec_parent_class)
      ->write_value(codec, buffer, value, error);
}

FlValue* counting_codec_read_value_of_type(FlStandardMessageCodec* codec, GBytes* buffer,
                                           size_t* offset, int type, GError** error) {
  // Same scheme for reading: the tag arrives as type, the parent reads the rest of the value and
  // moves offset, and nested values pass through here again.
  reinterpret_cast<CountingCodec*>(codec)->reads++;
  return FL_STANDARD_MESSAGE_CODEC_CLASS(counting_codec_parent_class)
      ->read_value_of_type(codec, buffer, offset, type, error);
}

void counting_codec_class_init(CountingCodecClass* klass) {
  // Both slots are replaced so that neither direction can take the one-step path.
  FL_STANDARD_MESSAGE_CODEC_CLASS(klass)->write_value = counting_codec_write_value;
  FL_STANDARD_MESSAGE_CODEC_CLASS(klass)->read_value_of_type = counting_codec_read_value_of_type;
}

void counting_codec_init(CountingCodec* self) {
  self->writes = 0;
  self->reads = 0;
}

// The caller owns the returned reference; the trailing nullptr ends the empty property list.
CountingCodec* counting_codec_new() {
  return static_cast<CountingCodec*>(g_object_new(counting_codec_get_type(), nullptr));
}

// The base codec and the counting subclass, for rules that hold whichever path a value
// takes.
class BothCodecs {
 public:
  // Members are initialised in the order they are declared, so all_ can use base_ and counting_
  // here. The plain codec comes first and the counting one last, an order that the read count in
  // OneStepAndSlotsWriteAndReadTheSameBytes depends on.
  BothCodecs()
      : base_(fl_standard_message_codec_new()),
        counting_(counting_codec_new()),
        all_{{"one step", base_}, {"through the slots", FL_STANDARD_MESSAGE_CODEC(counting_)}} {}
  ~BothCodecs() {
    g_object_unref(base_);
    g_object_unref(counting_);
  }
  // A copy would hold the same two pointers and release them a second time.
  BothCodecs(const BothCodecs&) = delete;
  BothCodecs& operator=(const BothCodecs&) = delete;

  // The pairs hold borrowed pointers, valid as long as this object lives. Loops copy the pairs,
  // which takes no references.
  const std::vector<std::pair<const char*, FlStandardMessageCodec*>>& all() const { return all_; }
  FlStandardMessageCodec* base() const { return base_; }
  CountingCodec* counting() const { return counting_; }

 private:
  // One owned reference each, released in the destructor. Both must stay declared before all_,
  // which is filled from them.
  FlStandardMessageCodec* base_;
  CountingCodec* counting_;
  std::vector<std::pair<const char*, FlStandardMessageCodec*>> all_;
};

TEST(FlStandardMessageCodec, SameBytesBothWays) {
  g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
  for (const auto& c : WireCases()) {
    SCOPED_TRACE(c.name);
    g_autoptr(FlValue) value = c.value();
    g_autoptr(GError) error = nullptr;
    g_autoptr(GBytes) bytes = Encode(FL_MESSAGE_CODEC(codec), value, &error);
    ASSERT_NE(bytes, nullptr) << error->message;
    // Hex and ToHex bring the handwritten hex into the spacing that HexOf prints, so the strings
    // compare equal whenever the bytes do.
    EXPECT_EQ(HexOf(bytes), ToHex(Hex(c.hex)));

    // Decodes the table's bytes instead of those just encoded, so a mistake that writer and reader
    // share cannot cancel out.
    g_autoptr(GBytes) wire = HexBytes(c.hex);
    g_autoptr(FlValue) decoded = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), wire,
                                                                 &error);
    ASSERT_NE(decoded, nullptr) << error->message;
    EXPECT_EQ(fl_value_get_type(decoded), fl_value_get_type(value));
    EXPECT_TRUE(fl_value_equal(decoded, value)) << TextOf(decoded);
  }
}

// A size up to 253 is a single byte. From 254 it is fe and two bytes, low byte first, and from
// 65536 it is ff and four bytes. So 254 is written fe fe 00, where the first fe is the marker and
// the second belongs to the number.
TEST(FlStandardMessageCodec, SizeFormsAtTheirBounds) {
  struct Case {
    size_t length;
    std::string header;
  };
  const Case cases[] = {
      {253, "07 fd"},
      {254, "07 fe fe 00"},
      {65535, "07 fe ff ff"},
      {65536, "07 ff 00 00 01 00"},
  };
  g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    g_autoptr(FlValue) value = fl_value_new_string(text.c_str());
    g_autoptr(GBytes) bytes = Encode(FL_MESSAGE_CODEC(codec), value, nullptr);
    ASSERT_NE(bytes, nullptr);
    std::string header = ToHex(Hex(c.header));
    // The exact total rules out extra bytes: for 254 characters it is 4 + 254 = 258.
    ASSERT_EQ(g_bytes_get_size(bytes), Hex(c.header).size() + c.length);
    // Only the header is compared as hex; the text behind it is checked by decoding the message
    // below.
    EXPECT_EQ(HexOf(bytes).substr(0, header.size()), header);
    g_autoptr(FlValue) back = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), bytes,
                                                              nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(fl_value_get_string(back), text.c_str());
  }
}

TEST(FlStandardMessageCodec, SizeHelpersAtTheirBounds) {
  struct Case {
    uint32_t size;
    const char* hex;
  };
  const Case cases[] = {
      {0, "00"},           {253, "fd"},          {254, "fe fe 00"},
      {65535, "fe ff ff"}, {65536, "ff 00 00 01 00"}, {G_MAXUINT32, "ff ff ff ff ff"},
  };
  g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    g_autoptr(GByteArray) buffer = g_byte_array_new();
    // One byte ahead of the size shows that the helper appends instead of writing from the start,
    // and makes the reader begin at an offset other than 0.
    const uint8_t before = 0xaa;
    g_byte_array_append(buffer, &before, 1);
    fl_standard_message_codec_write_size(codec, buffer, c.size);
    g_autoptr(GBytes) bytes = g_bytes_new(buffer->data, buffer->len);
    EXPECT_EQ(HexOf(bytes), "aa " + ToHex(Hex(c.hex)));

    size_t offset = 1;
    uint32_t size = 0;
    ASSERT_TRUE(fl_standard_message_codec_read_size(codec, bytes, &offset, &size, nullptr));
    EXPECT_EQ(size, c.size);
    // The reader moves offset past the whole size. For 254 the array is aa fe fe 00, so offset
    // goes from 1 to 4.
    EXPECT_EQ(offset, g_bytes_get_size(bytes));

    // One byte short: out of data, and the offset stays where it was.
    g_autoptr(GBytes) short_bytes = g_bytes_new(buffer->data, buffer->len - 1);
    // Set back because the successful read moved it. For size 0 the shortened array is just the aa
    // byte, so reading starts exactly at its end.
    offset = 1;
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(fl_standard_message_codec_read_size(codec, short_bytes, &offset, &size, &error));
    EXPECT_TRUE(g_error_matches(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA));
    EXPECT_EQ(offset, 1u);
  }
}

// A message of zero bytes decodes to a null value, which is an FlValue of its own and not a NULL
// pointer; NULL is kept for failure.
TEST(FlStandardMessageCodec, EmptyMessageIsNull) {
  g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
  g_autoptr(GBytes) empty = g_bytes_new(nullptr, 0);
  g_autoptr(FlValue) value = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), empty,
                                                             nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(fl_value_get_type(value), FL_VALUE_TYPE_NULL);
  // Encoding NULL writes the null value; it never gives an empty message.
  g_autoptr(GBytes) bytes = Encode(FL_MESSAGE_CODEC(codec), nullptr, nullptr);
  EXPECT_EQ(HexOf(bytes), "00");
}

TEST(FlStandardMessageCodec, DecodeErrorsCarryTheirCodes) {
  struct Case {
    const char* hex;
    FlMessageCodecError code;
  };
  // Out of data covers a size cut short (07 fe 01), a number cut short (03 01 02) and a size that
  // promises more than follows: 09 02 00 00 01 00 00 00 announces two 32-bit numbers and holds
  // one. Additional data means that a complete value came first, as in 01 ff ff, where true is
  // followed by two more bytes.
  const Case cases[] = {
      {"0f", FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},
      {"ff", FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},
      {"81 00", FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},  // custom types need a subclass
      {"05 02 66 66", FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},  // no big integer kind
      {"0c 01 0f", FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},
      {"07 05 61 62", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"07", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"07 fe 01", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"07 ff 01 00", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"08 ff ff ff ff ff", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"03", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"03 01 02", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"04 01 02 03 04 05 06 07", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"06 00 00", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"09 02 00 00 01 00 00 00", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"0b ff ff ff ff ff", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"0e 01 00 00 00", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"0c 02 00", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"0c ff ff ff ff ff", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},  // forged count
      {"0d 01 00", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"0d 01 07 01", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"01 ff ff", FL_MESSAGE_CODEC_ERROR_ADDITIONAL_DATA},
      {"00 00", FL_MESSAGE_CODEC_ERROR_ADDITIONAL_DATA},
  };
  BothCodecs codecs;
  for (auto [path, codec] : codecs.all()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(path) + ": " + c.hex);
      g_autoptr(GBytes) bytes = HexBytes(c.hex);
      g_autoptr(GError) error = nullptr;
      g_autoptr(FlValue) value = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), bytes,
                                                                 &error);
      ASSERT_EQ(value, nullptr) << TextOf(value);
      // Stops here if there is no error, because the next check reads error->message when it
      // fails.
      ASSERT_NE(error, nullptr);
      EXPECT_TRUE(g_error_matches(error, FL_MESSAGE_CODEC_ERROR, c.code)) << error->message;
    }
  }
}

// A key that comes again replaces the earlier entry's value, which keeps its place and its
// key: the decoded map holds one entry per key, as fl_value_set builds it. Large maps take
// another path than small ones, so both are here.
TEST(FlStandardMessageCodec, RepeatedMapKeysKeepTheLaterValue) {
  const std::string int1 = "03 01 00 00 00", int2 = "03 02 00 00 00", int3 = "03 03 00 00 00";
  const std::string text_a = "07 01 61", text_b = "07 01 62";
  const std::string nan = FloatHex(std::nan(""));
  // Many entries: keys 0..9 twice over, the second time with the value 100 + key.
  std::string many = "0d 14";
  // Key 3 comes first with value 3 and later with 103. The header's 14 is hex for these 20
  // entries, and every number stays below 256, so one byte and three zero bytes make up each int.
  for (int round = 0; round < 2; ++round) {
    for (int key = 0; key < 10; ++key) {
      many += " 03 " + ToHex({static_cast<uint8_t>(key)}) + " 00 00 00 03 " +
              ToHex({static_cast<uint8_t>(round * 100 + key)}) + " 00 00 00";
    }
  }
  // Many entries whose keys are maps, equal with their entries in another order.
  const std::string map_ab = "0d 02 " + text_a + " 00 " + text_b + " 01";
  const std::string map_ba = "0d 02 " + text_b + " 01 " + text_a + " 00";
  // Ten entries: an empty map with null, map_ab with 1, the ints 2 to 8 with null, and map_ba with
  // 2. As map_ab and map_ba are equal, nine remain, and the value 2 lands in the second place.
  std::string map_keys = "0d 0a 0d 00 00 " + map_ab + " " + int1;
  for (int i = 2; i < 9; ++i) map_keys += " 03 " + ToHex({static_cast<uint8_t>(i)}) + " 00 00 00 00";
  map_keys += " " + map_ba + " " + int2;
  struct Case {
    const char* name;
    std::string hex;
    size_t length;
    const char* text;
  };
  // Keys are the same when their values are equal, not when their bytes are. 0.0 and -0.0 merge
  // although their bytes differ, and the first key stays, so the map prints 0.0. A NaN equals
  // nothing, not even itself, so two identical NaN keys remain two entries. The int 1 and the text
  // "1" print alike but differ in type.
  const Case cases[] = {
      {"text key twice", "0d 02 " + text_a + " " + int1 + " " + text_a + " " + int2, 1, "{a: 2}"},
      {"first place kept", "0d 03 " + text_a + " " + int1 + " " + text_b + " " + int2 + " " +
                               text_a + " " + int3,
       2, "{a: 3, b: 2}"},
      {"int and text keys differ", "0d 02 " + int1 + " 00 07 01 31 00", 2, "{1: null, 1: null}"},
      // Padding: the first float starts at 3 (five bytes to 8), the second at 21 (two to 24).
      {"zero and minus zero are one key",
       "0d 02 06 00 00 00 00 00 " + FloatHex(0.0) + " " + int1 + " 06 00 00 " + FloatHex(-0.0) +
           " " + int2,
       1, "{0.0: 2}"},
      {"NaN keys stay apart",
       "0d 02 06 00 00 00 00 00 " + nan + " " + int1 + " 06 00 00 " + nan + " " + int2, 2,
       "{nan: 1, nan: 2}"},
      {"list keys", "0d 02 0c 01 " + int1 + " 00 0c 01 " + int1 + " 01", 1, "{[1]: true}"},
      {"many entries", many, 10,
       "{0: 100, 1: 101, 2: 102, 3: 103, 4: 104, 5: 105, 6: 106, 7: 107, 8: 108, 9: 109}"},
      {"many entries, map keys in another order", map_keys, 9,
       "{{}: null, {a: null, b: true}: 2, 2: null, 3: null, 4: null, 5: null, 6: null, 7: null, "
       "8: null}"},
  };
  g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_autoptr(GBytes) bytes = HexBytes(c.hex);
    g_autoptr(GError) error = nullptr;
    g_autoptr(FlValue) map = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), bytes, &error);
    ASSERT_NE(map, nullptr) << error->message;
    // The length is checked apart from the text, so a wrong number of entries shows as a number.
    EXPECT_EQ(fl_value_get_length(map), c.length);
    EXPECT_EQ(TextOf(map), c.text);
  }
}

// Every strict prefix of a valid message is incomplete and must fail without reading past
// the data; the sanitizer builds turn any overread into a failure here.
TEST(FlStandardMessageCodec, EveryPrefixOfAValidMessageFails) {
  const int32_t int32s[] = {1, 2, 3};
  const double doubles[] = {0.5, 0.25};
  const float floats[] = {1.5f};
  const uint8_t bytes[] = {9, 8};
  // Holds fixed-size numbers, texts, padded lists and a nested map, so that cuts fall inside tags,
  // sizes, padding and data. The text of 300 characters needs the size form with fe, which adds
  // cuts between the marker and its two bytes.
  g_autoptr(FlValue) value = List({
      fl_value_new_null(), fl_value_new_bool(true), fl_value_new_int(-7),
      fl_value_new_int(int64_t{1} << 40), fl_value_new_float(3.25), fl_value_new_string("text"),
      fl_value_new_uint8_list(bytes, 2), fl_value_new_int32_list(int32s, 3),
      fl_value_new_float_list(doubles, 2), fl_value_new_float32_list(floats, 1),
      Map({{"k", List({fl_value_new_string(std::string(300, 'q').c_str())})},
           {"f", fl_value_new_float(1.0)}}),
  });
  BothCodecs codecs;
  for (auto [path, codec] : codecs.all()) {
    SCOPED_TRACE(path);
    g_autoptr(GBytes) whole = Encode(FL_MESSAGE_CODEC(codec), value, nullptr);
    ASSERT_NE(whole, nullptr);
    gsize size = 0;
    const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(whole, &size));
    // Starts at 1 because zero bytes are a valid message that decodes to null, and stops before
    // the full size, which must succeed.
    for (size_t n = 1; n < size; ++n) {
      // A heap copy of exactly n bytes, so that an overread is caught by the address sanitizer.
      g_autoptr(GBytes) prefix = g_bytes_new(data, n);
      g_autoptr(GError) error = nullptr;
      g_autoptr(FlValue) decoded =
          fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), prefix, &error);
      EXPECT_EQ(decoded, nullptr) << "prefix of " << n << " bytes decoded";
      EXPECT_TRUE(
          g_error_matches(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA))
          << n;
    }
    // The whole message decodes to the original value, which shows that the failures above come
    // from the cut and not from the value.
    g_autoptr(FlValue) decoded =
        fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), whole, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(fl_value_equal(decoded, value));
  }
}

// Padding counts from the message's first byte, not from an address: a message that starts
// at any address decodes the same, with its numeric lists misaligned in memory.
TEST(FlStandardMessageCodec, NumericListsDecodeAtAnyAddress) {
  const int32_t int32s[] = {1, -2, 3};
  const int64_t int64s[] = {-4, 5};
  const double doubles[] = {0.5, -0.0, 1e300};
  g_autoptr(FlValue) value = List({fl_value_new_int32_list(int32s, 3),
                                   fl_value_new_int64_list(int64s, 2),
                                   fl_value_new_float_list(doubles, 3), fl_value_new_float(2.5)});
  g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
  g_autoptr(GBytes) bytes = Encode(FL_MESSAGE_CODEC(codec), value, nullptr);
  gsize size = 0;
  const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(bytes, &size));
  // Eight shifts in a row reach every remainder modulo 8, whatever address the vector's own
  // storage starts at.
  for (size_t shift = 0; shift < 8; ++shift) {
    SCOPED_TRACE(shift);
    std::vector<uint8_t> storage(shift + size);
    std::copy(data, data + size, storage.begin() + static_cast<ptrdiff_t>(shift));
    // Wraps the storage without copying. g_bytes_new would copy the data to a fresh block and undo
    // the shift. The storage must outlive these bytes, and does, since it is declared before them.
    g_autoptr(GBytes) shifted = g_bytes_new_static(storage.data() + shift, size);
    g_autoptr(FlValue) decoded = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec),
                                                                 shifted, nullptr);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(fl_value_equal(decoded, value)) << TextOf(decoded);
  }
}

TEST(FlStandardMessageCodec, NestingIsLimitedBothWays) {
  // The deepest nesting that both directions accept: 512 lists around a null pass, 513 do not.
  const int limit = 512;
  // Each level is a list tag with count 1, and a null closes the chain: two levels give 0c 01 0c
  // 01 00.
  auto nested_lists = [](int levels) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < levels; ++i) bytes.insert(bytes.end(), {0x0c, 0x01});
    bytes.push_back(0x00);
    return bytes;
  };
  BothCodecs codecs;
  for (auto [path, codec] : codecs.all()) {
    SCOPED_TRACE(path);
    // Copies the bytes into a message and hands the decoded reference to the caller, or NULL on
    // failure.
    auto decode = [&](const std::vector<uint8_t>& bytes, GError** error) {
      g_autoptr(GBytes) message = g_bytes_new(bytes.data(), bytes.size());
      return fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), message, error);
    };
    g_autoptr(FlValue) deepest = decode(nested_lists(limit), nullptr);
    EXPECT_NE(deepest, nullptr);
    // 513 is the first depth past the limit. 200000 stands for input so deep that recursing
    // through all of it could exhaust the stack; it must be refused with the same error.
    for (int levels : {limit + 1, 200000}) {
      g_autoptr(GError) error = nullptr;
      g_autoptr(FlValue) refused = decode(nested_lists(levels), &error);
      EXPECT_EQ(refused, nullptr) << levels;
      EXPECT_TRUE(g_error_matches(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED));
    }
    // Maps nest through their keys as well.
    std::vector<uint8_t> map_keys;
    // With <= this makes 513 maps, each the first key of the one before, and the data ends there.
    // The expected error is the depth error, not out of data, so the limit has to be checked
    // before the reader looks for the missing innermost key.
    for (int i = 0; i <= limit; ++i) map_keys.insert(map_keys.end(), {0x0d, 0x01});
    g_autoptr(GError) map_error = nullptr;
    g_autoptr(FlValue) map_refused = decode(map_keys, &map_error);
    EXPECT_EQ(map_refused, nullptr);
    EXPECT_TRUE(g_error_matches(map_error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED));

    // The writer refuses what the reader would refuse, and the failed value leaves the
    // caller's buffer as it was.
    g_autoptr(GByteArray) buffer = g_byte_array_new();
    const uint8_t before = 0xaa;
    g_byte_array_append(buffer, &before, 1);
    FlValue* value = fl_value_new_null();
    // Each new list takes over the reference to the one before, so value always owns the whole
    // chain and a plain pointer is enough.
    for (int i = 0; i < limit; ++i) value = List({value});
    EXPECT_TRUE(fl_standard_message_codec_write_value(codec, buffer, value, nullptr));
    // Cuts the successful write off again, leaving the one byte from before, so that the length
    // check below starts from a known state.
    g_byte_array_set_size(buffer, 1);
    // One more list makes 513 levels.
    value = List({value});
    g_autoptr(GError) write_error = nullptr;
    EXPECT_FALSE(fl_standard_message_codec_write_value(codec, buffer, value, &write_error));
    EXPECT_TRUE(
        g_error_matches(write_error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED));
    // The writer must take back whatever it appended before it met the limit: the array still has
    // length 1.
    EXPECT_EQ(buffer->len, 1u);
    // One release frees the entire chain, as every inner list is owned by the list around it.
    fl_value_unref(value);
  }
}

TEST(FlStandardMessageCodec, CustomValuesNeedASubclass) {
  g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
  // The int ahead of the custom value can be written, so the failure comes partway through the
  // list, and Encode must still return NULL rather than the part already done.
  g_autoptr(FlValue) value = List({fl_value_new_int(1), fl_value_new_custom(129, nullptr, nullptr)});
  g_autoptr(GError) error = nullptr;
  g_autoptr(GBytes) bytes = Encode(FL_MESSAGE_CODEC(codec), value, &error);
  EXPECT_EQ(bytes, nullptr);
  ASSERT_TRUE(
      g_error_matches(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE));
  // The text is compared word for word, so rewording the message in the codec breaks this test.
  EXPECT_STREQ(error->message, "Custom value not implemented");
}

// The generated-style codec of generated_codec.c: custom types written and read through
// the slots, at the top and nested in lists and maps, also inside each other.
class GeneratedCodec : public ::testing::Test {
 protected:
  // Each test gets a codec of its own, and TearDown releases it even when an ASSERT ended the test
  // early.
  void SetUp() override { codec_ = test_message_codec_new(); }
  void TearDown() override { g_object_unref(codec_); }

  // A borrowed view of codec_ under the type that the encode and decode calls take.
  FlMessageCodec* codec() { return FL_MESSAGE_CODEC(codec_); }

  TestMessageCodec* codec_ = nullptr;
};

TEST_F(GeneratedCodec, CustomTypesHaveTheirBytesBothWays) {
  struct Case {
    const char* name;
    std::function<FlValue*()> value;
    const char* hex;
  };
  // A custom value is its own tag followed by an ordinary encoded value. In the second row 82 is
  // followed by a list of three: the int 1, the text "p" and a list holding 81 with the int 3. The
  // enum is 81 and an int.
  const Case cases[] = {
      {"enum", [] { return test_color_new(2); }, "81 03 02 00 00 00"},
      {"data class with a nested enum",
       [] {
         // This reference is dropped when the factory returns, so the point has to keep its own to
         // the tags.
         g_autoptr(FlValue) tags = List({test_color_new(3)});
         return test_point_value_new(1, "p", tags);
       },
       "82 0c 03 03 01 00 00 00 07 01 70 0c 01 81 03 03 00 00 00"},
      {"enum inside a map", [] { return Map({{"c", test_color_new(1)}}); },
       "0d 01 07 01 63 81 03 01 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_autoptr(FlValue) value = c.value();
    g_autoptr(GError) error = nullptr;
    g_autoptr(GBytes) bytes = Encode(codec(), value, &error);
    ASSERT_NE(bytes, nullptr) << error->message;
    EXPECT_EQ(HexOf(bytes), ToHex(Hex(c.hex)));
    g_autoptr(FlValue) decoded = fl_message_codec_decode_message(codec(), bytes, &error);
    ASSERT_NE(decoded, nullptr) << error->message;
    // Decoded custom values are new objects: compare what they carry by encoding again.
    g_autoptr(GBytes) again = Encode(codec(), decoded, nullptr);
    EXPECT_TRUE(g_bytes_equal(again, bytes));
  }
}

TEST_F(GeneratedCodec, NestedCustomValuesComeBackAsTheirTypes) {
  g_autoptr(FlValue) inner_tags = List({test_color_new(2), fl_value_new_null()});
  g_autoptr(FlValue) inner = test_point_value_new(6, "inner", inner_tags);
  g_autoptr(FlValue) tags = fl_value_new_list();
  // fl_value_append leaves the caller's reference alone, unlike the _take form, so inner is still
  // released by its g_autoptr.
  fl_value_append(tags, inner);
  g_autoptr(FlValue) value =
      List({test_color_new(1), Map({{"point", test_point_value_new(5, "outer", tags)}})});

  g_autoptr(GError) error = nullptr;
  g_autoptr(GBytes) bytes = Encode(codec(), value, &error);
  ASSERT_NE(bytes, nullptr) << error->message;
  g_autoptr(FlValue) decoded = fl_message_codec_decode_message(codec(), bytes, &error);
  ASSERT_NE(decoded, nullptr) << error->message;

  // This and the values fetched below are borrowed from decoded and are valid only while it lives.
  FlValue* color = fl_value_get_list_value(decoded, 0);
  // The type is asserted first because the custom getters apply to custom values alone.
  ASSERT_EQ(fl_value_get_type(color), FL_VALUE_TYPE_CUSTOM);
  EXPECT_EQ(fl_value_get_custom_type(color), TEST_COLOR_TYPE);
  // A colour carries its number as an FlValue behind an untyped const pointer, hence the two casts
  // before the int can be read.
  EXPECT_EQ(fl_value_get_int(static_cast<FlValue*>(
                const_cast<gpointer>(fl_value_get_custom_value(color)))),
            1);

  FlValue* outer_value = fl_value_lookup_string(fl_value_get_list_value(decoded, 1), "point");
  ASSERT_NE(outer_value, nullptr);
  ASSERT_EQ(fl_value_get_custom_type(outer_value), TEST_POINT_TYPE);
  // A point carries a GObject instead, so it is fetched with the object getter and cast to its
  // type.
  TestPoint* outer = TEST_POINT(fl_value_get_custom_value_object(outer_value));
  EXPECT_EQ(test_point_get_x(outer), 5);
  EXPECT_STREQ(test_point_get_label(outer), "outer");

  // The outer point's tags hold the inner point itself, so this reads a custom value that was
  // decoded inside another one.
  FlValue* inner_value = fl_value_get_list_value(test_point_get_tags(outer), 0);
  ASSERT_EQ(fl_value_get_custom_type(inner_value), TEST_POINT_TYPE);
  TestPoint* inner_point = TEST_POINT(fl_value_get_custom_value_object(inner_value));
  EXPECT_STREQ(test_point_get_label(inner_point), "inner");
  FlValue* inner_color = fl_value_get_list_value(test_point_get_tags(inner_point), 0);
  EXPECT_EQ(fl_value_get_custom_type(inner_color), TEST_COLOR_TYPE);
}

TEST_F(GeneratedCodec, UnknownAndMalformedCustomBytesFail) {
  struct Case {
    const char* hex;
    FlMessageCodecError code;
  };
  // In the second row the tag is known, but a null follows where the point's list of fields
  // belongs. In the third an int within an enum within a list has one byte of its four, and the
  // error must come through each level unchanged.
  const Case cases[] = {
      {"8c 00", FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE},  // chained up to the base class
      {"82 00", FL_MESSAGE_CODEC_ERROR_FAILED},            // the subclass's own check
      {"0c 01 81 03 01", FL_MESSAGE_CODEC_ERROR_OUT_OF_DATA},
      {"81 03 01 00 00 00 00", FL_MESSAGE_CODEC_ERROR_ADDITIONAL_DATA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    g_autoptr(GBytes) bytes = HexBytes(c.hex);
    g_autoptr(GError) error = nullptr;
    g_autoptr(FlValue) value = fl_message_codec_decode_message(codec(), bytes, &error);
    EXPECT_EQ(value, nullptr);
    // The message allows for a NULL error, since a missing error is one of the ways this check can
    // fail.
    EXPECT_TRUE(g_error_matches(error, FL_MESSAGE_CODEC_ERROR, c.code))
        << (error != nullptr ? error->message : "no error");
  }
}

TEST_F(GeneratedCodec, MethodCodecRoutesValuesThroughIt) {
  g_autoptr(FlStandardMethodCodec) method_codec =
      fl_standard_method_codec_new_with_message_codec(FL_STANDARD_MESSAGE_CODEC(codec_));
  // The class struct holds the codec's functions as pointers; they are called directly here, with
  // the instance passed as self.
  FlMethodCodecClass* slots = FL_METHOD_CODEC_GET_CLASS(method_codec);
  FlMethodCodec* self = FL_METHOD_CODEC(method_codec);

  g_autoptr(FlValue) args = List({test_color_new(7)});
  g_autoptr(GError) error = nullptr;
  g_autoptr(GBytes) call = slots->encode_method_call(self, "paint", args, &error);
  ASSERT_NE(call, nullptr) << error->message;
  // A method call is the name followed by the arguments with nothing around them: 07 05 and the
  // five letters of "paint", then a list of one enum with the number 7.
  EXPECT_EQ(HexOf(call), ToHex(Hex("07 05 70 61 69 6e 74 0c 01 81 03 07 00 00 00")));
  g_autofree gchar* name = nullptr;
  g_autoptr(FlValue) decoded_args = nullptr;
  ASSERT_TRUE(slots->decode_method_call(self, call, &name, &decoded_args, &error));
  EXPECT_STREQ(name, "paint");
  EXPECT_EQ(fl_value_get_custom_type(fl_value_get_list_value(decoded_args, 0)), TEST_COLOR_TYPE);

  g_autoptr(FlValue) tags = fl_value_new_null();
  g_autoptr(FlValue) point = test_point_value_new(9, "answer", tags);
  g_autoptr(GBytes) envelope = slots->encode_success_envelope(self, point, &error);
  ASSERT_NE(envelope, nullptr) << error->message;
  g_autoptr(FlMethodResponse) response = slots->decode_response(self, envelope, &error);
  // Asserted before the cast below, because the response could also be an error or not-implemented
  // response.
  ASSERT_TRUE(FL_IS_METHOD_SUCCESS_RESPONSE(response));
  FlValue* result = fl_method_success_response_get_result(FL_METHOD_SUCCESS_RESPONSE(response));
  ASSERT_EQ(fl_value_get_custom_type(result), TEST_POINT_TYPE);
  EXPECT_EQ(test_point_get_x(TEST_POINT(fl_value_get_custom_value_object(result))), 9);
}

// The values in a tree, each list and map counted with its children.
int CountValues(FlValue* value) {
  int count = 1;
  const FlValueType type = fl_value_get_type(value);
  // The type test sits in the loop condition, so for any other kind the loop ends at once and the
  // value counts as 1. A map {a: [1]} gives 4: the map, its key, the list and the int.
  for (size_t i = 0; type == FL_VALUE_TYPE_LIST && i < fl_value_get_length(value); ++i) {
    count += CountValues(fl_value_get_list_value(value, i));
  }
  for (size_t i = 0; type == FL_VALUE_TYPE_MAP && i < fl_value_get_length(value); ++i) {
    count += CountValues(fl_value_get_map_key(value, i)) +
             CountValues(fl_value_get_map_value(value, i));
  }
  return count;
}

std::string TextOfLength(size_t length, uint8_t seed) {
  // Each byte is 1 plus a remainder below 255, so it lies from 1 to 255. Seed 2 and length 2 give
  // 3 and 40. The bytes need not be valid UTF-8, which the standard codec carries as they are.
  std::string text;
  // No NUL: a text ends at its first one.
  for (size_t i = 0; i < length; ++i) text += static_cast<char>(1 + (seed + 37 * i) % 255);
  return text;
}

// Every kind, nested, with floats and numeric lists at every padding, texts of every short
// length and sizes in all three forms.
std::vector<std::function<FlValue*()>> RichValues() {
  std::vector<std::function<FlValue*()>> values = {
      [] { return fl_value_new_null(); },
      [] { return fl_value_new_int(G_MININT32); },
      [] { return fl_value_new_int(int64_t{G_MAXINT32} + 1); },
      [] { return fl_value_new_float(-0.0); },
      [] { return fl_value_new_string(std::string(300, 'x').c_str()); },
      [] { return fl_value_new_uint8_list(std::vector<uint8_t>(70000, 7).data(), 70000); },
      [] {
        // 254 elements are the fewest whose count needs the form with fe; the byte list of 70000
        // above needs the one with ff.
        FlValue* list = fl_value_new_list();
        for (int i = 0; i < 254; ++i) fl_value_append_take(list, fl_value_new_int(i));
        return list;
      },
  };
  // The leading bools take one byte each and push the float's tag to offset 2 + shift. Its padding
  // is then 5, 4, 3, 2, 1, 0, 7 and 6 bytes for shifts 0 to 7, so every possible amount occurs.
  for (int shift = 0; shift < 8; ++shift) {
    // Captured by value, since the factory runs long after this loop variable is gone.
    values.push_back([shift] {
      const int32_t int32s[] = {1, -2, 3};
      const int64_t int64s[] = {-4};
      const double doubles[] = {0.5, 1e300};
      const float floats[] = {1.5f, -2.0f};
      const uint8_t bytes[] = {9, 8, 7};
      FlValue* list = fl_value_new_list();
      for (int i = 0; i < shift; ++i) fl_value_append_take(list, fl_value_new_bool(i % 2 == 0));
      for (FlValue* v : {fl_value_new_float(2.25), fl_value_new_int32_list(int32s, 3),
                         fl_value_new_int64_list(int64s, 1), fl_value_new_float_list(doubles, 2),
                         fl_value_new_float32_list(floats, 2), fl_value_new_uint8_list(bytes, 3),
                         fl_value_new_int32_list(nullptr, 0), fl_value_new_float_list(nullptr, 0)}) {
        fl_value_append_take(list, v);
      }
      return list;
    });
  }
  values.push_back([] {
    FlValue* texts = fl_value_new_list();
    FlValue* map = fl_value_new_map();
    // The length also serves as the seed, so the 41 texts differ in length and, apart from the
    // empty one, in their first byte. No two keys collide in the map.
    for (size_t length = 0; length <= 40; ++length) {
      std::string text = TextOfLength(length, static_cast<uint8_t>(length));
      fl_value_append_take(texts, fl_value_new_string(text.c_str()));
      fl_value_set_string_take(map, text.c_str(), fl_value_new_int(static_cast<int64_t>(length)));
    }
    // Keys that are not text: an int, a list and an empty map.
    FlValue* odd_keys = fl_value_new_map();
    fl_value_set_take(odd_keys, fl_value_new_int(1), fl_value_new_null());
    fl_value_set_take(odd_keys, List({fl_value_new_string("k")}), fl_value_new_float(1.0));
    fl_value_set_take(odd_keys, fl_value_new_map(), fl_value_new_list());
    return List({texts, map, odd_keys, List({List({Map({{"deep", List({})}})})})});
  });
  return values;
}

TEST(FlStandardMessageCodec, OneStepAndSlotsWriteAndReadTheSameBytes) {
  BothCodecs codecs;
  CountingCodec* counting = codecs.counting();
  for (const auto& make : RichValues()) {
    g_autoptr(FlValue) value = make();
    SCOPED_TRACE(TextOf(value).substr(0, 80));
    counting->writes = 0;
    g_autoptr(GBytes) one_step = Encode(FL_MESSAGE_CODEC(codecs.base()), value, nullptr);
    g_autoptr(GBytes) slots = Encode(FL_MESSAGE_CODEC(counting), value, nullptr);
    ASSERT_NE(one_step, nullptr);
    ASSERT_NE(slots, nullptr);
    EXPECT_TRUE(g_bytes_equal(one_step, slots));
    // Exactly one slot call per value: fewer would mean that the parent wrote some child without
    // the subclass, and more that a value was written twice.
    EXPECT_EQ(counting->writes, CountValues(value));

    // Appended after other bytes, padding counts from the array's first byte.
    for (guint before = 1; before < 8; ++before) {
      g_autoptr(GByteArray) a = g_byte_array_new();
      g_autoptr(GByteArray) b = g_byte_array_new();
      const uint8_t filler[8] = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
      g_byte_array_append(a, filler, before);
      g_byte_array_append(b, filler, before);
      ASSERT_TRUE(fl_standard_message_codec_write_value(codecs.base(), a, value, nullptr));
      ASSERT_TRUE(fl_standard_message_codec_write_value(FL_STANDARD_MESSAGE_CODEC(counting), b,
                                                        value, nullptr));
      // memcmp reads a->len bytes from both arrays, so the lengths have to be equal before it
      // runs.
      ASSERT_EQ(a->len, b->len);
      EXPECT_EQ(memcmp(a->data, b->data, a->len), 0) << before;
    }

    for (auto [path, codec] : codecs.all()) {
      // Reset for each codec, so that after the loop the counter holds the reads of the last one.
      // That has to be the counting codec; the plain codec leaves the counter at 0.
      counting->reads = 0;
      g_autoptr(GError) error = nullptr;
      g_autoptr(FlValue) decoded =
          fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), one_step, &error);
      ASSERT_NE(decoded, nullptr) << path << ": " << error->message;
      EXPECT_TRUE(fl_value_equal(decoded, value)) << path;
    }
    // Each value in the tree must have been read through the slot exactly once.
    EXPECT_EQ(counting->reads, CountValues(value));
  }
}

// Texts are written and read without a library call when short: every length up to and
// past that bound, alone, in a list and in a map, against bytes written out by hand.
TEST(FlStandardMessageCodec, TextsOfEveryShortLengthThroughEveryPath) {
  // Tag, size and the bytes of the text. The size is written as a single byte, which holds here
  // because the lengths stop at 40, well below 254.
  auto wire = [](const std::string& text) {
    return "07 " + ToHex({static_cast<uint8_t>(text.size())}) + " " +
           ToHex(std::vector<uint8_t>(text.begin(), text.end()));
  };
  BothCodecs codecs;
  for (size_t length = 0; length <= 40; ++length) {
    const std::string text = TextOfLength(length, static_cast<uint8_t>(length));
    // Seed 200 makes the first byte 201, while the text above starts with length + 1, at most 41.
    // The two differ at every length except 0, where both are empty.
    const std::string other = TextOfLength(length, 200);
    // At length 0 both keys are the same empty text, so the map has one entry and its bytes are 0d
    // 01 07 00 07 00. From length 1 on there are two entries, each text once as key and once as
    // value.
    const std::string cases[][2] = {
        {"alone", wire(text)},
        {"list", "0c 02 " + wire(text) + " " + wire(other)},
        {"map", "0d " + std::string(length == 0 ? "01 " : "02 ") + wire(text) + " " + wire(other) +
                    (length == 0 ? "" : " " + wire(other) + " " + wire(text))},
    };
    for (const auto& [name, hex] : cases) {
      SCOPED_TRACE(std::to_string(length) + " " + name);
      g_autoptr(FlValue) value = nullptr;
      if (name == "alone") {
        value = fl_value_new_string(text.c_str());
      } else if (name == "list") {
        value = List({fl_value_new_string(text.c_str()), fl_value_new_string(other.c_str())});
      } else {
        value = fl_value_new_map();
        // Set in the order in which the bytes list the entries. At length 0 the second call
        // replaces the first entry's value with an equal one.
        fl_value_set_string_take(value, text.c_str(), fl_value_new_string(other.c_str()));
        fl_value_set_string_take(value, other.c_str(), fl_value_new_string(text.c_str()));
      }
      for (auto [path, codec] : codecs.all()) {
        g_autoptr(GBytes) bytes = Encode(FL_MESSAGE_CODEC(codec), value, nullptr);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(HexOf(bytes), ToHex(Hex(hex))) << path;
        // Exactly the message's bytes, so that a read past them shows under the sanitizer.
        g_autoptr(GBytes) exact = HexBytes(hex);
        g_autoptr(FlValue) back = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), exact,
                                                                  nullptr);
        ASSERT_NE(back, nullptr) << path;
        EXPECT_TRUE(fl_value_equal(back, value)) << path << ": " << TextOf(back);
      }
    }
  }
}

// A text is a C string: nothing after a NUL is kept, so texts that agree up to one are the
// same text, also as map keys.
TEST(FlStandardMessageCodec, TextsEndAtTheirFirstNul) {
  BothCodecs codecs;
  for (auto [path, codec] : codecs.all()) {
    SCOPED_TRACE(path);
    // The size says 3, so the reader must step over all three bytes although the text it keeps is
    // just "a"; otherwise the rest would count as additional data.
    g_autoptr(GBytes) text = HexBytes("07 03 61 00 62");
    g_autoptr(FlValue) decoded = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), text,
                                                                 nullptr);
    ASSERT_NE(decoded, nullptr);
    g_autoptr(FlValue) a = fl_value_new_string("a");
    EXPECT_TRUE(fl_value_equal(decoded, a));
    g_autoptr(GBytes) again = Encode(FL_MESSAGE_CODEC(codec), decoded, nullptr);
    EXPECT_EQ(HexOf(again), "07 01 61");
    // Given an explicit length of 3, the value still encodes as one byte of text, with the size to
    // match.
    g_autoptr(FlValue) sized = fl_value_new_string_sized("a\0b", 3);
    g_autoptr(GBytes) sized_bytes = Encode(FL_MESSAGE_CODEC(codec), sized, nullptr);
    EXPECT_EQ(HexOf(sized_bytes), "07 01 61");

    // Two entries, "a" NUL "b" with true and "a" with false. Both keys become "a", so one entry is
    // left with the later value.
    g_autoptr(GBytes) keys = HexBytes("0d 02 07 03 61 00 62 01 07 01 61 02");
    g_autoptr(FlValue) map = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), keys,
                                                             nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(TextOf(map), "{a: false}");
  }
}

// Maps of text keys are checked for a repeated key pair by pair when small and by hashing
// when large; keys that share their first and last eight bytes must still tell apart.
TEST(FlStandardMessageCodec, RepeatedTextKeysInSmallAndLargeMaps) {
  // Counts, key lengths and numbers each go into a single byte, so a map given here needs fewer
  // than 254 entries, keys shorter than 254 bytes and numbers below 256.
  auto map_of = [](const std::vector<std::pair<std::string, int>>& entries) {
    std::string hex = "0d " + ToHex({static_cast<uint8_t>(entries.size())});
    for (const auto& [key, number] : entries) {
      hex += " 07 " + ToHex({static_cast<uint8_t>(key.size())}) + " " +
             ToHex(std::vector<uint8_t>(key.begin(), key.end())) + " 03 " +
             ToHex({static_cast<uint8_t>(number)}) + " 00 00 00";
    }
    return hex;
  };
  std::vector<std::pair<std::string, int>> small, large, similar;
  // Each map repeats one key, last, with the value 99.
  for (int i = 0; i < 10; ++i) small.push_back({"key " + std::to_string(i), i});
  small.push_back({"key 3", 99});
  for (int i = 0; i < 40; ++i) large.push_back({"flutter." + std::to_string(i), i});
  large.push_back({"flutter.39", 99});
  // Equal lengths, alike but for their first or last byte, and one long key that repeats.
  for (std::string key : {"abcdefghij", "abcdefghiX", "abcdefghijkl", "Xbcdefghijkl", "abcdef",
                          "abcdeX", "0123456789abcdefXYZ", "0123456789abcdefXYW"}) {
    // The number is the key's position, 0 to 7, so it cannot be mistaken for the 99 of the repeat.
    similar.push_back({key, static_cast<int>(similar.size())});
  }
  // Copied before a repeat is added, so that each of the two maps repeats one key: the first a key
  // of 10 bytes, the other one of 19 bytes.
  std::vector<std::pair<std::string, int>> similar_long = similar;
  similar.push_back({"abcdefghij", 99});
  similar_long.push_back({"0123456789abcdefXYZ", 99});
  struct Case {
    const char* name;
    std::string hex;
    size_t length;
    std::string repeated_key;
  };
  const Case cases[] = {
      {"small", map_of(small), 10, "key 3"},
      {"large", map_of(large), 40, "flutter.39"},
      {"similar keys", map_of(similar), 8, "abcdefghij"},
      {"similar long keys", map_of(similar_long), 8, "0123456789abcdefXYZ"},
  };
  BothCodecs codecs;
  for (auto [path, codec] : codecs.all()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(path) + ": " + c.name);
      g_autoptr(GBytes) bytes = HexBytes(c.hex);
      g_autoptr(GError) error = nullptr;
      g_autoptr(FlValue) map = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), bytes,
                                                               &error);
      ASSERT_NE(map, nullptr) << error->message;
      // The length catches both mistakes: a missed repeat gives one entry too many, and different
      // keys taken for equal give too few.
      EXPECT_EQ(fl_value_get_length(map), c.length);
      // Looks the key up as plugins would; the entry is borrowed from map. Finding 99 shows that
      // the later value won.
      FlValue* later = fl_value_lookup_string(map, c.repeated_key.c_str());
      ASSERT_NE(later, nullptr);
      EXPECT_EQ(fl_value_get_int(later), 99);
    }
  }
}

}  // namespace
}  // namespace ferrowind::linux_plugin_api
