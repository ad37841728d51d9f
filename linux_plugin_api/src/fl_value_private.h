// The value's layout and the constructors for the library's own codecs, which read and
// build values straight from message bytes. Not exported.
#pragma once

#include <bit>
#include <cstring>
#include <string>

#include "flutter_linux/fl_value.h"
#include "plugin/short_copy.h"

// One struct for every kind; `type` says which member is live. A text's bytes and a
// numeric list's elements follow the struct in the same allocation, so making one costs a
// single allocation. Lists and maps hold their children in GPtrArrays whose free function
// drops the container's reference.
struct _FlValue {
  FlValueType type;
  gint ref_count;
  union {
    bool bool_value;
    int64_t int_value;
    double float_value;
    // NUL-terminated; `string_length` is strlen(string_value), so that writers need not
    // count it again.
    struct {
      gchar* string_value;
      size_t string_length;
    };
    struct {
      gpointer data;
      size_t length;
    } typed_list;
    GPtrArray* list;
    struct {
      GPtrArray* keys;
      GPtrArray* values;
    } map;
    struct {
      int type;
      gconstpointer value;
      GDestroyNotify destroy_notify;
    } custom;
  };
};

// A value of `type` with `extra` bytes of room after the struct, reference count one and
// the union cleared. Inline, as the decoders make one per value.
inline FlValue* fl_value_new_with_room(FlValueType type, size_t extra) {
  FlValue* value = static_cast<FlValue*>(g_malloc(sizeof(FlValue) + extra));
  value->type = type;
  value->ref_count = 1;
  value->custom = {};
  return value;
}

// The length of the C string that `length` bytes at `text` make: up to the first NUL, since
// nothing after it could be read back. Short texts are searched without a library call.
inline size_t fl_value_text_length(const char* text, size_t length) {
  static_assert(std::endian::native == std::endian::little, "the lowest byte comes first");
  if (length <= 16) {
    uint8_t bytes[16];
    memset(bytes, 0xff, sizeof bytes);
    ferrowind::plugin::CopyShort(bytes, text, length);
    uint64_t words[2];
    memcpy(words, bytes, sizeof words);
    for (int i = 0; i < 2; i++) {
      // The lowest byte flagged is the first zero byte (the flags above it may be wrong).
      const uint64_t zero = (words[i] - 0x0101010101010101u) & ~words[i] & 0x8080808080808080u;
      if (zero != 0) return 8 * i + (__builtin_ctzll(zero) >> 3);
    }
    return length;
  }
  const void* nul = memchr(text, '\0', length);
  return nul == nullptr ? length : static_cast<const char*>(nul) - text;
}

// A STRING of the `length` bytes at `data`, none of them NUL (see fl_value_text_length).
// One allocation.
inline FlValue* fl_value_new_text(const char* data, size_t length) {
  FlValue* value = fl_value_new_with_room(FL_VALUE_TYPE_STRING, length + 1);
  char* text = reinterpret_cast<char*>(value + 1);
  if (length <= ferrowind::plugin::kShortCopyMax) {
    ferrowind::plugin::CopyShort(text, data, length);
  } else {
    memcpy(text, data, length);
  }
  text[length] = '\0';
  value->string_value = text;
  value->string_length = length;
  return value;
}

// A UINT8/INT32/INT64/FLOAT32/FLOAT list of `length` elements copied from `data`, which
// need not be aligned for the element type.
FlValue* fl_value_new_typed_list_from_data(FlValueType type, gconstpointer data, size_t length);

// Appends an entry to a MAP without looking for an equal key, for a decoder that then
// calls fl_value_map_merge_repeated_keys once the map is complete.
void fl_value_map_append_take(FlValue* map, FlValue* key, FlValue* value);

// Leaves one entry per key in a MAP built by fl_value_map_append_take, as fl_value_set
// would have: a repeated key's later value replaces the earlier one, which keeps its place
// and its key. Linear time in the number of entries (hashing large maps' keys).
void fl_value_map_merge_repeated_keys(FlValue* map);

// A hash consistent with fl_value_equal: equal values hash alike.
guint fl_value_hash(FlValue* value);

// Appends `value` as Dart's double.toString() writes it: the shortest digits that read back
// exactly, ".0" on whole numbers, exponent form below 1e-6 and from 1e21 up, "NaN",
// "Infinity", "-Infinity". The JSON codec writes finite floats so.
void fl_value_append_double(std::string& out, double value);
