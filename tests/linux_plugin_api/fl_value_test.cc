/*
 * Exercises the FlValue functions of the plugin C API through five independent tests: printing,
 * copying of input, equality, map order, reference ownership and misuse. Values are mostly built
 * inline with the List and Map helpers, which adopt their children, so releasing the outermost
 * value is enough to release the whole tree. Table-driven tests hold one reference per entry and
 * drop it at the end of each loop pass, while single values use g_autoptr. Ownership is itself
 * under test, so a reference dropped twice or never would blur what a test shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/linux_plugin_api/fl_test_util.h"

namespace ferrowind::linux_plugin_api {
namespace {

using testing::CriticalCounter;
using testing::List;
using testing::Map;
using testing::TextOf;

// Floats as "%.16f" with the trailing zeros cut down to one digit after the point, the text
// plugins' logs and tests hold; the rest much as Dart prints it.
TEST(FlValue, PrintsEveryKind) {
  const int32_t int32s[] = {1, -2};
  const int64_t int64s[] = {std::numeric_limits<int64_t>::min()};
  const uint8_t bytes[] = {0, 255};
  // 0.5f is exact in binary, but 0.1f widened to double is about 0.10000000149, so the float32
  // list prints 0.1000000014901161 where the double 0.1 prints just 0.1.
  const float floats[] = {0.5f, 0.1f};
  const double doubles[] = {1.0, -0.25};
  // The closing nullptr marks the end of the array, since fl_value_new_list_from_strv gets no
  // length; it adds no element, hence "[a, b]".
  const gchar* const strv[] = {"a", "b", nullptr};
  // Each entry owns one reference to its value, which the loop below gives back.
  struct Case {
    FlValue* value;
    const char* text;
  };
  // Sixteen decimals decide the small floats: 1e-20 rounds to all zeros and is cut to "0.0", while
  // -3e-16 still leaves a 3 in the last place. Large values never switch to an exponent, so 1e21
  // is written out in full. The sign of -0.0 is kept, and nan and -inf get no decimals.
  const Case cases[] = {
      {fl_value_new_null(), "null"},
      {fl_value_new_bool(true), "true"},
      {fl_value_new_bool(false), "false"},
      {fl_value_new_int(-42), "-42"},
      {fl_value_new_int(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
      {fl_value_new_float(1.0), "1.0"},
      {fl_value_new_float(M_PI), "3.1415926535897931"},
      {fl_value_new_float(0.1), "0.1"},
      {fl_value_new_float(0.5), "0.5"},
      {fl_value_new_float(1e-20), "0.0"},
      {fl_value_new_float(-0.0), "-0.0"},
      {fl_value_new_float(1e-7), "0.0000001"},
      {fl_value_new_float(-3e-16), "-0.0000000000000003"},
      {fl_value_new_float(1e21), "1000000000000000000000.0"},
      {fl_value_new_float(123456789012.0), "123456789012.0"},
      {fl_value_new_float(std::nan("")), "nan"},
      {fl_value_new_float(-std::numeric_limits<double>::infinity()), "-inf"},
      {fl_value_new_string("h\xc3\xa9llo"), "h\xc3\xa9llo"},
      {fl_value_new_string_sized("abcdef", 3), "abc"},
      {fl_value_new_uint8_list(bytes, 2), "[0, 255]"},
      {fl_value_new_int32_list(int32s, 2), "[1, -2]"},
      {fl_value_new_int64_list(int64s, 1), "[-9223372036854775808]"},
      {fl_value_new_float32_list(floats, 2), "[0.5, 0.1000000014901161]"},
      {fl_value_new_float_list(doubles, 2), "[1.0, -0.25]"},
      {fl_value_new_float_list(nullptr, 0), "[]"},
      {fl_value_new_list_from_strv(strv), "[a, b]"},
      {List({fl_value_new_int(1), List({}), fl_value_new_null()}), "[1, [], null]"},
      {Map({{fl_value_new_string("k"), fl_value_new_int(1)},
            {fl_value_new_int(2), List({fl_value_new_bool(true)})}}),
       "{k: 1, 2: [true]}"},
      {fl_value_new_custom(130, nullptr, nullptr), "(custom 130)"},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT, so a mismatch doesn't leave the loop before the unref and the
    // remaining cases still run.
    EXPECT_EQ(TextOf(c.value), c.text);
    fl_value_unref(c.value);
  }
}

// Changes or drops each source after the list is built, then reads the list. A list that merely
// pointed at the caller's array would show 100 here instead of 1 or 1.5.
TEST(FlValue, TypedListsCopyTheirInput) {
  int32_t int32s[] = {1, 2};
  double doubles[] = {1.5};
  uint8_t bytes[] = {7, 8, 9};
  g_autoptr(FlValue) int32_list = fl_value_new_int32_list(int32s, 2);
  g_autoptr(FlValue) float_list = fl_value_new_float_list(doubles, 1);
  g_autoptr(GBytes) gbytes = g_bytes_new(bytes, sizeof bytes);
  g_autoptr(FlValue) from_bytes = fl_value_new_uint8_list_from_bytes(gbytes);
  int32s[0] = 100;
  doubles[0] = 100;
  // Gives up the test's reference before the list is read, so the list has to keep the bytes
  // available by itself. The pointer is also set to null, which keeps g_autoptr from releasing it
  // a second time.
  g_clear_pointer(&gbytes, g_bytes_unref);
  ASSERT_EQ(fl_value_get_length(int32_list), 2u);
  EXPECT_EQ(fl_value_get_int32_list(int32_list)[0], 1);
  EXPECT_EQ(fl_value_get_float_list(float_list)[0], 1.5);
  ASSERT_EQ(fl_value_get_length(from_bytes), 3u);
  EXPECT_EQ(fl_value_get_uint8_list(from_bytes)[2], 9);
  // An empty list still hands out a readable pointer.
  g_autoptr(FlValue) empty = fl_value_new_int64_list(nullptr, 0);
  EXPECT_NE(fl_value_get_int64_list(empty), nullptr);
}

// Floats compare as numbers, not as bytes: 0.0 equals -0.0 although their bits differ, and NaN
// differs from NaN although the bits match. The kind counts too, so int 1 is not float 1.0, nor is
// an int32 list equal to an int64 list with the same number.
TEST(FlValue, EqualityIsDeepAndMapsIgnoreOrder) {
  const double one[] = {1.0};
  const double zero[] = {0.0};
  const double minus_zero[] = {-0.0};
  const double nan[] = {std::nan("")};
  const int32_t ints[] = {1};
  const int64_t longs[] = {1};
  // Shared by both sides of the "lists holding one custom value" case. Each list adopts an extra
  // reference made with fl_value_ref, and g_autoptr drops this first one. The payload is a local
  // array, so no destroy function is passed.
  g_autoptr(FlValue) custom_one = fl_value_new_custom(129, one, nullptr);
  struct Case {
    const char* name;
    FlValue* a;
    FlValue* b;
    bool equal;
  };
  const Case cases[] = {
      {"nulls", fl_value_new_null(), fl_value_new_null(), true},
      {"int and float differ", fl_value_new_int(1), fl_value_new_float(1.0), false},
      {"zero and minus zero", fl_value_new_float(0.0), fl_value_new_float(-0.0), true},
      {"NaN is not equal to itself", fl_value_new_float(std::nan("")),
       fl_value_new_float(std::nan("")), false},
      {"strings", fl_value_new_string("ab"), fl_value_new_string_sized("abc", 2), true},
      {"strings differ", fl_value_new_string("ab"), fl_value_new_string("ac"), false},
      {"float lists by element", fl_value_new_float_list(one, 1),
       fl_value_new_float_list(one, 1), true},
      {"float list zero signs", fl_value_new_float_list(minus_zero, 1),
       fl_value_new_float_list(zero, 1), true},
      {"float list NaN", fl_value_new_float_list(nan, 1), fl_value_new_float_list(nan, 1), false},
      {"int32 and int64 lists differ", fl_value_new_int32_list(ints, 1),
       fl_value_new_int64_list(longs, 1), false},
      {"lists", List({fl_value_new_int(1), List({fl_value_new_string("x")})}),
       List({fl_value_new_int(1), List({fl_value_new_string("x")})}), true},
      {"list order matters", List({fl_value_new_int(1), fl_value_new_int(2)}),
       List({fl_value_new_int(2), fl_value_new_int(1)}), false},
      {"list lengths", List({fl_value_new_int(1)}), List({}), false},
      {"map order does not matter",
       Map({{fl_value_new_string("a"), fl_value_new_int(1)},
            {fl_value_new_int(2), fl_value_new_int(3)}}),
       Map({{fl_value_new_int(2), fl_value_new_int(3)},
            {fl_value_new_string("a"), fl_value_new_int(1)}}),
       true},
      {"map values compared", Map({{fl_value_new_string("a"), fl_value_new_int(1)}}),
       Map({{fl_value_new_string("a"), fl_value_new_int(2)}}), false},
      {"map keys compared", Map({{fl_value_new_string("a"), fl_value_new_int(1)}}),
       Map({{fl_value_new_string("b"), fl_value_new_int(1)}}), false},
      {"custom values with one tag and payload", fl_value_new_custom(129, one, nullptr),
       fl_value_new_custom(129, one, nullptr), false},
      {"lists holding one custom value", List({fl_value_ref(custom_one)}),
       List({fl_value_ref(custom_one)}), false},
      {"custom tags differ", fl_value_new_custom(129, one, nullptr),
       fl_value_new_custom(130, one, nullptr), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fl_value_equal(c.a, c.b), c.equal);
    // Checked the other way round as well, because equality must be symmetric; a map or list
    // comparison that walked just one side could pass in one direction alone.
    EXPECT_EQ(fl_value_equal(c.b, c.a), c.equal);
    fl_value_unref(c.a);
    fl_value_unref(c.b);
  }

  // A value is compared by what it holds, never by identity: a custom value is not equal
  // to itself, nor is NaN, nor a list holding either; the rest is.
  struct Self {
    const char* name;
    FlValue* value;
    bool equal;
  };
  // The same pointer goes in on both sides, so a shortcut that returns true for identical pointers
  // would fail the custom, NaN and nested list cases.
  const Self selves[] = {
      {"custom", fl_value_new_custom(129, one, nullptr), false},
      {"custom object",
       fl_value_new_custom_object_take(129, G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr))),
       false},
      {"list with a custom value", List({fl_value_new_custom(7, nullptr, nullptr)}), false},
      {"NaN", fl_value_new_float(std::nan("")), false},
      {"text", fl_value_new_string("x"), true},
      {"map", Map({{fl_value_new_int(1), fl_value_new_null()}}), true},
  };
  for (const auto& c : selves) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fl_value_equal(c.value, c.value), c.equal);
    fl_value_unref(c.value);
  }
}

TEST(FlValue, MapsKeepInsertionOrderAndReplaceInPlace) {
  g_autoptr(FlValue) map = fl_value_new_map();
  fl_value_set_string_take(map, "first", fl_value_new_int(1));
  g_autoptr(FlValue) list_key = List({fl_value_new_int(7)});
  g_autoptr(FlValue) list_value = fl_value_new_string("by list");
  // Without _take the map adds references of its own, so list_key and list_value stay ours and can
  // be compared by pointer further down.
  fl_value_set(map, list_key, list_value);
  fl_value_set_string_take(map, "last", fl_value_new_int(3));
  // An equal key replaces the value and keeps the entry's place and its first key object.
  fl_value_set_string_take(map, "first", fl_value_new_int(10));
  // Four sets but three entries, as the second "first" found an equal key.
  ASSERT_EQ(fl_value_get_length(map), 3u);
  EXPECT_EQ(TextOf(map), "{first: 10, [7]: by list, last: 3}");

  // A separate object with the same content as list_key, so the lookup succeeds only if keys are
  // compared deeply. Getting list_value back by pointer shows the map stores the value itself, not
  // a copy.
  g_autoptr(FlValue) equal_key = List({fl_value_new_int(7)});
  EXPECT_EQ(fl_value_lookup(map, equal_key), list_value);
  // Lookups lend the map's value without a new reference, so the results are not released here.
  EXPECT_EQ(fl_value_get_int(fl_value_lookup_string(map, "last")), 3);
  EXPECT_EQ(fl_value_lookup_string(map, "absent"), nullptr);
  EXPECT_EQ(fl_value_get_map_key(map, 1), list_key);
  EXPECT_EQ(fl_value_get_map_value(map, 2), fl_value_lookup_string(map, "last"));
}

// Counts runs of the destroy callback, so both a missed and a repeated release show up.
struct Payload {
  int freed = 0;
};

TEST(FlValue, ReferencesAndCustomPayloadsAreReleasedOnce) {
  Payload payload;
  // Starts with one reference, ours. fl_value_append makes it two and fl_value_append_take hands
  // ours to the list, so both belong to the list and custom must not be unreferenced here
  // afterwards.
  FlValue* custom = fl_value_new_custom(
      129, &payload, [](gpointer p) { static_cast<Payload*>(p)->freed++; });
  g_autoptr(FlValue) list = fl_value_new_list();
  fl_value_append(list, custom);       // the list's own reference
  fl_value_append_take(list, custom);  // ours, handed over
  EXPECT_EQ(fl_value_get_list_value(list, 0), fl_value_get_list_value(list, 1));
  EXPECT_EQ(fl_value_get_custom_value(fl_value_get_list_value(list, 0)), &payload);
  // The list goes from one reference to two and back, so nothing may be freed yet. Clearing it
  // below drops the last one, which releases both elements and runs the callback once.
  fl_value_ref(list);
  fl_value_unref(list);
  EXPECT_EQ(payload.freed, 0);
  g_clear_pointer(&list, fl_value_unref);
  EXPECT_EQ(payload.freed, 1);

  // Object-backed custom values: one keeps a reference of its own, _take adopts ours.
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  // GObject sets this variable to null when the object goes away, which lets the checks below see
  // the moment of release without touching freed memory.
  g_object_add_weak_pointer(object, reinterpret_cast<gpointer*>(&object));
  FlValue* shared = fl_value_new_custom_object(130, object);
  EXPECT_EQ(fl_value_get_custom_value_object(shared), object);
  EXPECT_EQ(fl_value_get_custom_type(shared), 130);
  // The count is two after shared took its own reference, and stays two here because adopted takes
  // over ours. Unreferencing shared leaves one, and unreferencing adopted leaves none.
  FlValue* adopted = fl_value_new_custom_object_take(131, object);
  fl_value_unref(shared);
  ASSERT_NE(object, nullptr);  // the adopted reference still holds it
  fl_value_unref(adopted);
  EXPECT_EQ(object, nullptr);
}

// A plugin's mistake prints a critical and returns a zero result; the value stays usable.
TEST(FlValue, MisuseIsReportedAndSurvived) {
  g_autoptr(FlValue) number = fl_value_new_int(5);
  g_autoptr(FlValue) list = List({fl_value_new_int(1)});
  // Created after the values, so it counts just the calls below. Its handler covers the default
  // log domain; a critical logged under a named domain would not be counted.
  CriticalCounter criticals;
  EXPECT_EQ(fl_value_get_string(number), nullptr);
  EXPECT_FALSE(fl_value_get_bool(number));
  EXPECT_EQ(fl_value_get_float(number), 0.0);
  EXPECT_EQ(fl_value_get_length(number), 0u);
  // Index 1 is the first one past the end of a list with one element.
  EXPECT_EQ(fl_value_get_list_value(list, 1), nullptr);
  EXPECT_EQ(fl_value_lookup_string(list, "k"), nullptr);
  EXPECT_EQ(fl_value_get_custom_value_object(number), nullptr);
  // A child handed to a container that is not one is released, not leaked (the leak checker
  // of the address sanitizer build sees it otherwise).
  fl_value_append_take(number, fl_value_new_string("lost"));
  fl_value_set_string_take(list, "k", fl_value_new_int(2));
  // Seven failed reads and two failed insertions, each reporting exactly once. A misuse added
  // above needs this number raised.
  EXPECT_EQ(criticals.count(), 9);
  EXPECT_EQ(fl_value_get_int(number), 5);
  EXPECT_EQ(fl_value_get_length(list), 1u);
}

}  // namespace
}  // namespace ferrowind::linux_plugin_api
