/*
 * Implements the reference-counted, tagged values that codecs and plugins exchange. A container
 * owns one reference to each child and gives it up when its own last reference goes. Functions
 * ending in _take consume the references passed to them, while their plain counterparts add their
 * own first. A map is two parallel arrays, keys and values, searched in order; fl_value_set_take
 * keeps the keys unique, whereas fl_value_map_append_take leaves that to
 * fl_value_map_merge_repeated_keys. Equality and hashing have to agree, because that merge relies
 * on both.
 */
#include "flutter_linux/fl_value.h"

#include "fl_value_private.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "plugin/json_text.h"

namespace {

// No room is asked for behind the value: these types keep their payload in the value itself or
// behind a pointer.
FlValue* new_value(FlValueType type) { return fl_value_new_with_room(type, 0); }

size_t element_size(FlValueType type);

// Copies the elements, so the caller's buffer is not needed afterwards. The length counts
// elements, not bytes: three INT32 elements ask for 12 bytes of room, and an empty INT64 list
// still asks for 8.
FlValue* new_typed_list(FlValueType type, gconstpointer data, size_t length) {
  const size_t element = element_size(type);
  // The elements live right after the value, in the same allocation; an empty list still
  // hands out a valid pointer.
  FlValue* value = fl_value_new_with_room(type, length == 0 ? element : length * element);
  // The first byte after the struct. The pointer therefore lives exactly as long as the value and
  // is never freed by itself.
  value->typed_list.data = value + 1;
  // Callers may pass null data for an empty list, and memcpy must not be given a null pointer even
  // for zero bytes.
  if (length > 0) memcpy(value->typed_list.data, data, length * element);
  value->typed_list.length = length;
  return value;
}

// The free function makes the array drop one reference per child whenever it is freed or
// shortened.
GPtrArray* new_children() { return g_ptr_array_new_with_free_func((GDestroyNotify)fl_value_unref); }

bool is_typed_list(FlValueType type) {
  switch (type) {
    case FL_VALUE_TYPE_UINT8_LIST:
    case FL_VALUE_TYPE_INT32_LIST:
    case FL_VALUE_TYPE_INT64_LIST:
    case FL_VALUE_TYPE_FLOAT32_LIST:
    case FL_VALUE_TYPE_FLOAT_LIST:
      return true;
    default:
      return false;
  }
}

// FLOAT_LIST holds doubles, while FLOAT32_LIST holds floats. Types that are not typed lists give
// 0, so callers pick the type first.
size_t element_size(FlValueType type) {
  switch (type) {
    case FL_VALUE_TYPE_UINT8_LIST:
      return sizeof(uint8_t);
    case FL_VALUE_TYPE_INT32_LIST:
      return sizeof(int32_t);
    case FL_VALUE_TYPE_FLOAT32_LIST:
      return sizeof(float);
    case FL_VALUE_TYPE_INT64_LIST:
      return sizeof(int64_t);
    case FL_VALUE_TYPE_FLOAT_LIST:
      return sizeof(double);
    default:
      return 0;
  }
}

// Index of the entry whose key equals `key`, or -1.
gssize map_find(FlValue* map, FlValue* key) {
  // A linear search by fl_value_equal. A key that equals nothing, such as a NaN or a custom value,
  // is never found, even when the same object is passed.
  for (guint i = 0; i < map->map.keys->len; i++) {
    if (fl_value_equal(static_cast<FlValue*>(g_ptr_array_index(map->map.keys, i)), key)) {
      return i;
    }
  }
  return -1;
}

// The text plugins' logs and tests hold: "%.16f" with the trailing zeros cut, down to one
// digit after the point. Written without printf, so that the process's LC_NUMERIC cannot
// turn the point into a comma.
void append_float_text(std::string& out, double value) {
  // A sign, 309 digits, the point and 16 decimals make 327 characters, so the longest finite
  // number fits.
  char text[400];  // DBL_MAX has 309 integer digits
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 16);
  if (error != std::errc()) return;
  std::string_view written(text, end - text);
  // Infinities and NaN are written without a point and skip the trimming.
  if (const size_t point = written.find('.'); point != written.npos) {
    const size_t last = written.find_last_not_of('0');
    // At least one digit is kept after the point. For 1.5 the last non-zero character is at index
    // 2, which gives "1.5". For 2.0 it is the point itself at index 1, so point + 1 wins and gives
    // "2.0".
    written = written.substr(0, std::max(last, point + 1) + 1);
  }
  out += written;
}

// Folds one more hash into the seed. The result depends on the order of the calls, and the
// unsigned sums wrap around by design of the type.
guint mix(guint seed, guint hash) { return seed ^ (hash + 0x9e3779b9u + (seed << 6) + (seed >> 2)); }

guint hash_double(double value) {
  // 0.0 and -0.0 are equal, so they hash alike; NaN equals nothing, any hash does.
  if (value == 0.0) value = 0.0;
  // The bits are copied out with memcpy because reading a double through an integer pointer would
  // break the aliasing rules.
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return g_int64_hash(&bits);
}

// Writes the numbers as "[1, 2, 3]", and an empty list as "[]".
template <typename T>
void append_numbers(std::string& out, const T* data, size_t length) {
  out += '[';
  for (size_t i = 0; i < length; i++) {
    if (i > 0) out += ", ";
    if constexpr (std::is_floating_point_v<T>) {
      // A float is widened to double first, so its rounding shows: 0.1f is written as
      // 0.1000000014901161.
      append_float_text(out, data[i]);
    } else {
      // A uint8_t is promoted to int here, so the byte 65 is written as "65" and not as the letter
      // A.
      out += std::to_string(data[i]);
    }
  }
  out += ']';
}

// Appends a readable form and calls itself for the children of lists and maps. Strings are not
// quoted, so the string "1" and the integer 1 look the same and the text cannot be parsed back.
void append_text(std::string& out, FlValue* value) {
  switch (value->type) {
    case FL_VALUE_TYPE_NULL:
      out += "null";
      return;
    case FL_VALUE_TYPE_BOOL:
      out += value->bool_value ? "true" : "false";
      return;
    case FL_VALUE_TYPE_INT:
      out += std::to_string(value->int_value);
      return;
    case FL_VALUE_TYPE_FLOAT:
      append_float_text(out, value->float_value);
      return;
    case FL_VALUE_TYPE_STRING:
      out += value->string_value;
      return;
    case FL_VALUE_TYPE_UINT8_LIST:
      append_numbers(out, static_cast<const uint8_t*>(value->typed_list.data),
                     value->typed_list.length);
      return;
    case FL_VALUE_TYPE_INT32_LIST:
      append_numbers(out, static_cast<const int32_t*>(value->typed_list.data),
                     value->typed_list.length);
      return;
    case FL_VALUE_TYPE_INT64_LIST:
      append_numbers(out, static_cast<const int64_t*>(value->typed_list.data),
                     value->typed_list.length);
      return;
    case FL_VALUE_TYPE_FLOAT32_LIST:
      append_numbers(out, static_cast<const float*>(value->typed_list.data),
                     value->typed_list.length);
      return;
    case FL_VALUE_TYPE_FLOAT_LIST:
      append_numbers(out, static_cast<const double*>(value->typed_list.data),
                     value->typed_list.length);
      return;
    case FL_VALUE_TYPE_LIST:
      out += '[';
      for (guint i = 0; i < value->list->len; i++) {
        if (i > 0) out += ", ";
        append_text(out, static_cast<FlValue*>(g_ptr_array_index(value->list, i)));
      }
      out += ']';
      return;
    case FL_VALUE_TYPE_MAP:
      out += '{';
      for (guint i = 0; i < value->map.keys->len; i++) {
        if (i > 0) out += ", ";
        append_text(out, static_cast<FlValue*>(g_ptr_array_index(value->map.keys, i)));
        out += ": ";
        append_text(out, static_cast<FlValue*>(g_ptr_array_index(value->map.values, i)));
      }
      out += '}';
      return;
    case FL_VALUE_TYPE_CUSTOM:
      // The payload is opaque, so only its type number is shown.
      out += "(custom " + std::to_string(value->custom.type) + ")";
      return;
  }
}

}  // namespace

void fl_value_append_double(std::string& out, double value) {
  // NaN and the infinities are written by name before the JSON formatter is reached, as JSON has
  // no number form for them.
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  // The host's JSON number form differs from Dart's only on whole numbers.
  std::string text = ferrowind::plugin::FormatJsonNumber(value);
  // A text with neither a point nor an exponent reads as an integer: "3" becomes "3.0", while
  // "1e+21" stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  out += text;
}

// The type comes from the caller, so it is checked here; element_size would give 0 for any type
// that is not a typed list.
FlValue* fl_value_new_typed_list_from_data(FlValueType type, gconstpointer data, size_t length) {
  g_return_val_if_fail(is_typed_list(type), nullptr);
  return new_typed_list(type, data, length);
}

// Takes over both references and does not look for an equal key. After a run of these calls the
// map has to go through fl_value_map_merge_repeated_keys, since fl_value_equal counts on unique
// keys.
void fl_value_map_append_take(FlValue* map, FlValue* key, FlValue* value) {
  g_ptr_array_add(map->map.keys, key);
  g_ptr_array_add(map->map.values, value);
}

// Compacts both arrays in place, with the last value winning. For a:1, b:2, a:3 the first two
// entries are kept; the third then finds index 0, its key is released, and 3 takes the place of 1.
// The arrays are cut to two entries, a:3 and b:2.
void fl_value_map_merge_repeated_keys(FlValue* map) {
  GPtrArray* keys = map->map.keys;
  GPtrArray* values = map->map.values;
  const guint length = keys->len;
  if (length < 2) return;
  // Where each kept entry lives now; `kept` entries stay in place, in their first order.
  guint kept = 0;
  // Moves the entry at `from` to the end of the kept part, or folds it into the kept entry `into`.
  // As `kept` never passes `from`, no entry is overwritten before it has been looked at.
  auto keep = [&](guint from, gssize into) {
    if (into >= 0) {
      // A later entry of a key seen before: its value replaces the first one's, whose key
      // object and place stay, as fl_value_set does.
      fl_value_unref(static_cast<FlValue*>(g_ptr_array_index(keys, from)));
      fl_value_unref(static_cast<FlValue*>(g_ptr_array_index(values, into)));
      g_ptr_array_index(values, into) = g_ptr_array_index(values, from);
      return;
    }
    g_ptr_array_index(keys, kept) = g_ptr_array_index(keys, from);
    g_ptr_array_index(values, kept) = g_ptr_array_index(values, from);
    kept++;
  };
  // Small maps are compared pair by pair; larger ones through a hash of the keys, so that a
  // message of many entries costs linear time, not quadratic.
  constexpr guint kPairwiseUpTo = 8;
  if (length <= kPairwiseUpTo) {
    for (guint i = 0; i < length; i++) {
      // Compares with the kept entries only, which are already free of repeats; -1 means that the
      // key is new.
      gssize found = -1;
      for (guint j = 0; j < kept && found < 0; j++) {
        if (fl_value_equal(static_cast<FlValue*>(g_ptr_array_index(keys, j)),
                           static_cast<FlValue*>(g_ptr_array_index(keys, i)))) {
          found = j;
        }
      }
      keep(i, found);
    }
  } else {
    // Key -> index of its kept entry (plus one, as a hash table cannot hold 0 as a value).
    g_autoptr(GHashTable) seen = g_hash_table_new(
        [](gconstpointer key) { return fl_value_hash(static_cast<FlValue*>(const_cast<gpointer>(key))); },
        [](gconstpointer x, gconstpointer y) -> gboolean {
          // Two distinct NaN keys, or one NaN key object, behave differently here only by
          // identity; fl_value_equal itself calls neither pair equal.
          return fl_value_equal(static_cast<FlValue*>(const_cast<gpointer>(x)),
                                static_cast<FlValue*>(const_cast<gpointer>(y)));
        });
    for (guint i = 0; i < length; i++) {
      gpointer key = g_ptr_array_index(keys, i);
      // A missing key gives 0, and 0 - 1 wraps around to a value that reads as -1 once signed. A
      // stored 1 gives index 0.
      gssize found = GPOINTER_TO_SIZE(g_hash_table_lookup(seen, key)) - 1;
      // Has to run before keep, because `kept` is still the index at which this entry is about to
      // be placed. The table borrows the key; it stays alive because only the keys of repeated
      // entries are released.
      if (found < 0) g_hash_table_insert(seen, key, GSIZE_TO_POINTER(kept + 1));
      keep(i, found);
    }
  }
  // The arrays own what they hold: shorten them without releasing the moved-out tail.
  g_ptr_array_set_free_func(keys, nullptr);
  g_ptr_array_set_free_func(values, nullptr);
  g_ptr_array_set_size(keys, kept);
  g_ptr_array_set_size(values, kept);
  // Put back so that the map releases its remaining children when it is freed.
  g_ptr_array_set_free_func(keys, (GDestroyNotify)fl_value_unref);
  g_ptr_array_set_free_func(values, (GDestroyNotify)fl_value_unref);
}

FlValue* fl_value_new_null(void) { return new_value(FL_VALUE_TYPE_NULL); }

FlValue* fl_value_new_bool(bool value) {
  FlValue* v = new_value(FL_VALUE_TYPE_BOOL);
  v->bool_value = value;
  return v;
}

FlValue* fl_value_new_int(int64_t value) {
  FlValue* v = new_value(FL_VALUE_TYPE_INT);
  v->int_value = value;
  return v;
}

FlValue* fl_value_new_float(double value) {
  FlValue* v = new_value(FL_VALUE_TYPE_FLOAT);
  v->float_value = value;
  return v;
}

// Measures the text up to its terminating NUL; a text of known length goes through
// fl_value_new_string_sized instead.
FlValue* fl_value_new_string(const gchar* value) {
  g_return_val_if_fail(value != nullptr, nullptr);
  return fl_value_new_text(value, strlen(value));
}

// Stops at the first NUL: five bytes holding "ab", a NUL and "cd" give the two-character string
// "ab". Null is accepted together with length 0 and gives an empty string.
FlValue* fl_value_new_string_sized(const gchar* value, size_t value_length) {
  g_return_val_if_fail(value != nullptr || value_length == 0, nullptr);
  // Nothing after a NUL could be read back from the C string anyway.
  return fl_value_new_text(value, value_length == 0 ? 0 : strnlen(value, value_length));
}

FlValue* fl_value_new_uint8_list(const uint8_t* value, size_t value_length) {
  g_return_val_if_fail(value != nullptr || value_length == 0, nullptr);
  return new_typed_list(FL_VALUE_TYPE_UINT8_LIST, value, value_length);
}

// Copies the bytes, so the list does not depend on the GBytes afterwards.
FlValue* fl_value_new_uint8_list_from_bytes(GBytes* value) {
  g_return_val_if_fail(value != nullptr, nullptr);
  gsize length = 0;
  const uint8_t* data = static_cast<const uint8_t*>(g_bytes_get_data(value, &length));
  return new_typed_list(FL_VALUE_TYPE_UINT8_LIST, data, length);
}

FlValue* fl_value_new_int32_list(const int32_t* value, size_t value_length) {
  g_return_val_if_fail(value != nullptr || value_length == 0, nullptr);
  return new_typed_list(FL_VALUE_TYPE_INT32_LIST, value, value_length);
}

FlValue* fl_value_new_int64_list(const int64_t* value, size_t value_length) {
  g_return_val_if_fail(value != nullptr || value_length == 0, nullptr);
  return new_typed_list(FL_VALUE_TYPE_INT64_LIST, value, value_length);
}

FlValue* fl_value_new_float32_list(const float* value, size_t value_length) {
  g_return_val_if_fail(value != nullptr || value_length == 0, nullptr);
  return new_typed_list(FL_VALUE_TYPE_FLOAT32_LIST, value, value_length);
}

FlValue* fl_value_new_float_list(const double* value, size_t value_length) {
  g_return_val_if_fail(value != nullptr || value_length == 0, nullptr);
  return new_typed_list(FL_VALUE_TYPE_FLOAT_LIST, value, value_length);
}

FlValue* fl_value_new_list(void) {
  FlValue* v = new_value(FL_VALUE_TYPE_LIST);
  v->list = new_children();
  return v;
}

// The array has to end with a null pointer; one that holds nothing else gives an empty list.
FlValue* fl_value_new_list_from_strv(const gchar* const* value) {
  g_return_val_if_fail(value != nullptr, nullptr);
  FlValue* v = fl_value_new_list();
  for (const gchar* const* s = value; *s != nullptr; s++) {
    g_ptr_array_add(v->list, fl_value_new_string(*s));
  }
  return v;
}

// Key and value of one entry share an index, so the two arrays have to grow and shrink together.
FlValue* fl_value_new_map(void) {
  FlValue* v = new_value(FL_VALUE_TYPE_MAP);
  v->map.keys = new_children();
  v->map.values = new_children();
  return v;
}

// Stores the payload pointer as it is, without a copy. The destroy function runs when the last
// reference goes; with a null one the payload's lifetime stays the caller's business.
FlValue* fl_value_new_custom(int type, gconstpointer value, GDestroyNotify destroy_notify) {
  FlValue* v = new_value(FL_VALUE_TYPE_CUSTOM);
  v->custom.type = type;
  v->custom.value = value;
  v->custom.destroy_notify = destroy_notify;
  return v;
}

// Adds a reference of its own, so the caller still has to release theirs.
FlValue* fl_value_new_custom_object(int type, GObject* object) {
  g_return_val_if_fail(G_IS_OBJECT(object), nullptr);
  return fl_value_new_custom(type, g_object_ref(object), g_object_unref);
}

// Takes over the caller's reference, which g_object_unref gives back when the value is freed.
FlValue* fl_value_new_custom_object_take(int type, GObject* object) {
  g_return_val_if_fail(G_IS_OBJECT(object), nullptr);
  return fl_value_new_custom(type, object, g_object_unref);
}

FlValue* fl_value_ref(FlValue* value) {
  g_return_val_if_fail(value != nullptr, nullptr);
  // Atomic, so that threads can take and drop references to one value at the same time. The
  // contents themselves have no lock.
  g_atomic_int_inc(&value->ref_count);
  return value;
}

void fl_value_unref(FlValue* value) {
  g_return_if_fail(value != nullptr);
  g_return_if_fail(value->ref_count > 0);
  // The test is true for just one caller, the one that drops the last reference, so the cleanup
  // below runs once.
  if (!g_atomic_int_dec_and_test(&value->ref_count)) return;
  switch (value->type) {
    // Texts and numeric lists live in the value's own allocation.
    case FL_VALUE_TYPE_LIST:
      // Freeing the array runs fl_value_unref on its children, so a nested tree is released level
      // by level.
      g_ptr_array_unref(value->list);
      break;
    case FL_VALUE_TYPE_MAP:
      g_ptr_array_unref(value->map.keys);
      g_ptr_array_unref(value->map.values);
      break;
    case FL_VALUE_TYPE_CUSTOM:
      if (value->custom.destroy_notify != nullptr) {
        // Runs before g_free, as the payload pointer is read from the value.
        value->custom.destroy_notify(const_cast<gpointer>(value->custom.value));
      }
      break;
    default:
      break;
  }
  g_free(value);
}

// A null pointer also reads as type NULL, after a logged warning.
FlValueType fl_value_get_type(FlValue* value) {
  g_return_val_if_fail(value != nullptr, FL_VALUE_TYPE_NULL);
  return value->type;
}

// Compares by content and without converting types: the integer 1 and the float 1.0 are not equal.
// Lists and maps call this again for their children.
bool fl_value_equal(FlValue* a, FlValue* b) {
  g_return_val_if_fail(a != nullptr, false);
  g_return_val_if_fail(b != nullptr, false);
  // No shortcut for a == b: a custom value is equal to nothing, itself included, and a
  // value holding one (or a NaN) is not equal to itself either.
  if (a->type != b->type) return false;
  switch (a->type) {
    case FL_VALUE_TYPE_NULL:
      return true;
    case FL_VALUE_TYPE_BOOL:
      return a->bool_value == b->bool_value;
    case FL_VALUE_TYPE_INT:
      return a->int_value == b->int_value;
    case FL_VALUE_TYPE_FLOAT:
      return a->float_value == b->float_value;
    case FL_VALUE_TYPE_STRING:
      // The lengths are compared first, so memcmp does not read past the shorter text.
      return a->string_length == b->string_length &&
             memcmp(a->string_value, b->string_value, a->string_length) == 0;
    case FL_VALUE_TYPE_UINT8_LIST:
    case FL_VALUE_TYPE_INT32_LIST:
    case FL_VALUE_TYPE_INT64_LIST:
    case FL_VALUE_TYPE_FLOAT32_LIST:
    case FL_VALUE_TYPE_FLOAT_LIST: {
      if (a->typed_list.length != b->typed_list.length) return false;
      size_t n = a->typed_list.length;
      // Element by element for the floats, so that 0.0 equals -0.0 and NaN equals nothing,
      // as for single FLOAT values.
      if (a->type == FL_VALUE_TYPE_FLOAT32_LIST) {
        auto* x = static_cast<const float*>(a->typed_list.data);
        auto* y = static_cast<const float*>(b->typed_list.data);
        for (size_t i = 0; i < n; i++) {
          if (x[i] != y[i]) return false;
        }
        return true;
      }
      if (a->type == FL_VALUE_TYPE_FLOAT_LIST) {
        auto* x = static_cast<const double*>(a->typed_list.data);
        auto* y = static_cast<const double*>(b->typed_list.data);
        for (size_t i = 0; i < n; i++) {
          if (x[i] != y[i]) return false;
        }
        return true;
      }
      // Only integer elements get here, and equal integers have equal bytes, so one memcmp is
      // enough.
      return memcmp(a->typed_list.data, b->typed_list.data, n * element_size(a->type)) == 0;
    }
    case FL_VALUE_TYPE_LIST:
      if (a->list->len != b->list->len) return false;
      for (guint i = 0; i < a->list->len; i++) {
        if (!fl_value_equal(static_cast<FlValue*>(g_ptr_array_index(a->list, i)),
                            static_cast<FlValue*>(g_ptr_array_index(b->list, i)))) {
          return false;
        }
      }
      return true;
    case FL_VALUE_TYPE_MAP:
      // A map never holds two equal keys, so equal lengths and every key of one found in
      // the other with an equal value mean equal maps.
      if (a->map.keys->len != b->map.keys->len) return false;
      for (guint i = 0; i < a->map.keys->len; i++) {
        FlValue* key = static_cast<FlValue*>(g_ptr_array_index(a->map.keys, i));
        // Looks the key up wherever it stands in the other map, so the order of entries does not
        // matter. The cost grows with the product of the two sizes.
        gssize j = map_find(b, key);
        if (j < 0) return false;
        if (!fl_value_equal(static_cast<FlValue*>(g_ptr_array_index(a->map.values, i)),
                            static_cast<FlValue*>(g_ptr_array_index(b->map.values, j)))) {
          return false;
        }
      }
      return true;
    case FL_VALUE_TYPE_CUSTOM:
      // Their payloads are opaque: nothing says when two of them mean the same.
      return false;
  }
  // Reached only if the type field holds a number outside the cases above.
  return false;
}

void fl_value_append(FlValue* value, FlValue* child) {
  g_return_if_fail(child != nullptr);
  // Adds a reference for the list, so the caller keeps its own; on a value that is not a list the
  // _take function drops the added one.
  fl_value_append_take(value, fl_value_ref(child));
}

void fl_value_append_take(FlValue* value, FlValue* child) {
  g_return_if_fail(child != nullptr);
  if (value == nullptr || value->type != FL_VALUE_TYPE_LIST) {
    // The reference was handed over; release it rather than leak it.
    fl_value_unref(child);
    // This condition is known to be false here; the check is repeated to log the misuse and
    // return.
    g_return_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_LIST);
  }
  g_ptr_array_add(value->list, child);
}

void fl_value_set(FlValue* value, FlValue* key, FlValue* child_value) {
  g_return_if_fail(key != nullptr);
  g_return_if_fail(child_value != nullptr);
  // The map gets references of its own, and the caller's stay with the caller.
  fl_value_set_take(value, fl_value_ref(key), fl_value_ref(child_value));
}

// Consumes the key and the child value, also when the target is not a map. An equal key already
// present has its value replaced instead of gaining a second entry.
void fl_value_set_take(FlValue* value, FlValue* key, FlValue* child_value) {
  g_return_if_fail(key != nullptr);
  g_return_if_fail(child_value != nullptr);
  if (value == nullptr || value->type != FL_VALUE_TYPE_MAP) {
    fl_value_unref(key);
    fl_value_unref(child_value);
    g_return_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_MAP);
  }
  gssize index = map_find(value, key);
  if (index < 0) {
    g_ptr_array_add(value->map.keys, key);
    // Added right after the key so that both arrays keep the same length.
    g_ptr_array_add(value->map.values, child_value);
    return;
  }
  // The entry keeps its place and its original key; only its value changes.
  fl_value_unref(key);
  // If the old and the new value are one object, this drops the map's former reference, and the
  // one just handed over keeps the object alive.
  fl_value_unref(static_cast<FlValue*>(g_ptr_array_index(value->map.values, index)));
  g_ptr_array_index(value->map.values, index) = child_value;
}

void fl_value_set_string(FlValue* value, const gchar* key, FlValue* child_value) {
  g_return_if_fail(key != nullptr);
  g_return_if_fail(child_value != nullptr);
  // The new key is handed over whole and needs no release here; the child value gets an extra
  // reference because the caller keeps theirs.
  fl_value_set_take(value, fl_value_new_string(key), fl_value_ref(child_value));
}

void fl_value_set_string_take(FlValue* value, const gchar* key, FlValue* child_value) {
  g_return_if_fail(child_value != nullptr);
  // The child's reference was already handed over, so it is released before the failed check
  // returns.
  if (key == nullptr) {
    fl_value_unref(child_value);
    g_return_if_fail(key != nullptr);
  }
  fl_value_set_take(value, fl_value_new_string(key), child_value);
}

bool fl_value_get_bool(FlValue* value) {
  // Null or another type logs a warning and gives false, which cannot be told from a stored false.
  // Callers that are unsure check the type first; the integer and float getters behave likewise
  // with 0.
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_BOOL, false);
  return value->bool_value;
}

int64_t fl_value_get_int(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_INT, 0);
  return value->int_value;
}

double fl_value_get_float(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_FLOAT, 0.0);
  return value->float_value;
}

// The text belongs to the value and is valid as long as the value is, so it must not be freed.
const gchar* fl_value_get_string(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_STRING, nullptr);
  return value->string_value;
}

// Counts elements of a typed list, children of a list or entries of a map. Other types, strings
// included, log a warning and give 0.
size_t fl_value_get_length(FlValue* value) {
  g_return_val_if_fail(value != nullptr, 0);
  if (is_typed_list(value->type)) return value->typed_list.length;
  if (value->type == FL_VALUE_TYPE_LIST) return value->list->len;
  if (value->type == FL_VALUE_TYPE_MAP) return value->map.keys->len;
  g_return_val_if_reached(0);
}

// The elements are borrowed from the value, and their count comes from fl_value_get_length. An
// empty list still gives a non-null pointer, so nullptr means a wrong type.
const uint8_t* fl_value_get_uint8_list(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_UINT8_LIST, nullptr);
  return static_cast<const uint8_t*>(value->typed_list.data);
}

const int32_t* fl_value_get_int32_list(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_INT32_LIST, nullptr);
  return static_cast<const int32_t*>(value->typed_list.data);
}

const int64_t* fl_value_get_int64_list(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_INT64_LIST, nullptr);
  return static_cast<const int64_t*>(value->typed_list.data);
}

const float* fl_value_get_float32_list(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_FLOAT32_LIST, nullptr);
  return static_cast<const float*>(value->typed_list.data);
}

const double* fl_value_get_float_list(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_FLOAT_LIST, nullptr);
  return static_cast<const double*>(value->typed_list.data);
}

// The child is borrowed: take a reference with fl_value_ref to keep it beyond the life of the
// list.
FlValue* fl_value_get_list_value(FlValue* value, size_t index) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_LIST, nullptr);
  g_return_val_if_fail(index < value->list->len, nullptr);
  return static_cast<FlValue*>(g_ptr_array_index(value->list, index));
}

// The same index passed to fl_value_get_map_value gives the value that belongs to this key.
FlValue* fl_value_get_map_key(FlValue* value, size_t index) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_MAP, nullptr);
  g_return_val_if_fail(index < value->map.keys->len, nullptr);
  return static_cast<FlValue*>(g_ptr_array_index(value->map.keys, index));
}

FlValue* fl_value_get_map_value(FlValue* value, size_t index) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_MAP, nullptr);
  g_return_val_if_fail(index < value->map.values->len, nullptr);
  return static_cast<FlValue*>(g_ptr_array_index(value->map.values, index));
}

// Gives nullptr for an absent key, while a key stored with a null value gives a value of type
// NULL. The result is borrowed, and a later fl_value_set on the same key drops the map's reference
// to it.
FlValue* fl_value_lookup(FlValue* value, FlValue* key) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_MAP, nullptr);
  g_return_val_if_fail(key != nullptr, nullptr);
  gssize index = map_find(value, key);
  if (index < 0) return nullptr;
  return static_cast<FlValue*>(g_ptr_array_index(value->map.values, index));
}

FlValue* fl_value_lookup_string(FlValue* value, const gchar* key) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_MAP, nullptr);
  g_return_val_if_fail(key != nullptr, nullptr);
  // The temporary key is released on return; the result belongs to the map and is not affected.
  g_autoptr(FlValue) string_key = fl_value_new_string(key);
  return fl_value_lookup(value, string_key);
}

// Gives -1 for null or a value of another type.
int fl_value_get_custom_type(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_CUSTOM, -1);
  return value->custom.type;
}

gconstpointer fl_value_get_custom_value(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_CUSTOM, nullptr);
  return value->custom.value;
}

// The cast is meaningful only for payloads that really are GObjects, such as those stored by
// fl_value_new_custom_object. No reference is added.
GObject* fl_value_get_custom_value_object(FlValue* value) {
  g_return_val_if_fail(value != nullptr && value->type == FL_VALUE_TYPE_CUSTOM, nullptr);
  // Not checked as a GObject: that would read through a payload that may be any pointer.
  return static_cast<GObject*>(const_cast<gpointer>(value->custom.value));
}

// Values that fl_value_equal calls equal have to hash alike, or the merge would miss repeated
// keys. A change to one of the two functions needs a matching change in the other.
guint fl_value_hash(FlValue* value) {
  guint hash = value->type;
  switch (value->type) {
    case FL_VALUE_TYPE_NULL:
      return hash;
    case FL_VALUE_TYPE_BOOL:
      return mix(hash, value->bool_value);
    case FL_VALUE_TYPE_INT:
      return mix(hash, g_int64_hash(&value->int_value));
    case FL_VALUE_TYPE_FLOAT:
      return mix(hash, hash_double(value->float_value));
    case FL_VALUE_TYPE_STRING:
      return mix(hash, g_str_hash(value->string_value));
    case FL_VALUE_TYPE_FLOAT32_LIST: {
      auto* data = static_cast<const float*>(value->typed_list.data);
      // Hashed element by element, not as raw bytes, so that lists differing only in 0.0 and -0.0
      // get the same hash.
      for (size_t i = 0; i < value->typed_list.length; i++) hash = mix(hash, hash_double(data[i]));
      return hash;
    }
    case FL_VALUE_TYPE_FLOAT_LIST: {
      auto* data = static_cast<const double*>(value->typed_list.data);
      for (size_t i = 0; i < value->typed_list.length; i++) hash = mix(hash, hash_double(data[i]));
      return hash;
    }
    case FL_VALUE_TYPE_UINT8_LIST:
    case FL_VALUE_TYPE_INT32_LIST:
    case FL_VALUE_TYPE_INT64_LIST: {
      // Wraps the elements without copying them, just to use g_bytes_hash; the wrapper is gone
      // before the value can be.
      g_autoptr(GBytes) bytes = g_bytes_new_static(
          value->typed_list.data, value->typed_list.length * element_size(value->type));
      return mix(hash, g_bytes_hash(bytes));
    }
    case FL_VALUE_TYPE_LIST:
      for (guint i = 0; i < value->list->len; i++) {
        // The order of children counts here, as it does in fl_value_equal.
        hash = mix(hash, fl_value_hash(static_cast<FlValue*>(g_ptr_array_index(value->list, i))));
      }
      return hash;
    case FL_VALUE_TYPE_MAP: {
      // Equal maps may hold their entries in any order: a sum does not depend on it.
      guint sum = 0;
      for (guint i = 0; i < value->map.keys->len; i++) {
        // The key's hash is mixed with its value's before the sum, so that swapping the values of
        // two keys normally changes the result.
        sum += mix(fl_value_hash(static_cast<FlValue*>(g_ptr_array_index(value->map.keys, i))),
                   fl_value_hash(static_cast<FlValue*>(g_ptr_array_index(value->map.values, i))));
      }
      return mix(hash, sum);
    }
    case FL_VALUE_TYPE_CUSTOM:
      // The address will do, since a custom value equals nothing.
      return mix(hash, g_direct_hash(value));
  }
  return hash;
}

// The caller owns the returned copy and frees it with g_free.
gchar* fl_value_to_string(FlValue* value) {
  g_return_val_if_fail(value != nullptr, nullptr);
  std::string text;
  append_text(text, value);
  return g_strndup(text.data(), text.size());
}
