// FlValue: the dynamically typed value that message codecs carry between a plugin and the
// application. Not a GObject: a small reference-counted struct. `_new` functions give the
// caller the one reference; `fl_value_unref` drops it (also the `g_autoptr(FlValue)`
// cleanup). Getters return borrowed data valid while the value lives. Children of lists and
// maps are owned by their container; `_take` variants adopt the caller's reference, the
// others add their own.
//
// Reading a value as a type it does not have, or a child out of range, is a caller bug: a
// GLib critical is printed and a zero result returned.
//
// Threading: a value is not locked. Reference counting is atomic, so a value may be passed
// between threads, but only one thread may change a list or map at a time.
#ifndef FLUTTER_LINUX_FL_VALUE_H_
#define FLUTTER_LINUX_FL_VALUE_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <glib-object.h>
#include <gmodule.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

G_BEGIN_DECLS

typedef struct _FlValue FlValue;

// The kinds of value. The numbers are fixed (plugins compiled against older versions see
// 0-10 unchanged) and are not the standard codec's type bytes.
typedef enum {
  FL_VALUE_TYPE_NULL,
  FL_VALUE_TYPE_BOOL,
  FL_VALUE_TYPE_INT,
  FL_VALUE_TYPE_FLOAT,
  FL_VALUE_TYPE_STRING,
  FL_VALUE_TYPE_UINT8_LIST,
  FL_VALUE_TYPE_INT32_LIST,
  FL_VALUE_TYPE_INT64_LIST,
  FL_VALUE_TYPE_FLOAT_LIST,
  FL_VALUE_TYPE_LIST,
  FL_VALUE_TYPE_MAP,
  FL_VALUE_TYPE_FLOAT32_LIST,
  FL_VALUE_TYPE_CUSTOM,
} FlValueType;

G_MODULE_EXPORT FlValue* fl_value_new_null(void);
G_MODULE_EXPORT FlValue* fl_value_new_bool(bool value);
G_MODULE_EXPORT FlValue* fl_value_new_int(int64_t value);
G_MODULE_EXPORT FlValue* fl_value_new_float(double value);
// Copies the NUL-terminated UTF-8 text.
G_MODULE_EXPORT FlValue* fl_value_new_string(const gchar* value);
// Copies exactly `value_length` bytes; `value` need not be NUL-terminated.
G_MODULE_EXPORT FlValue* fl_value_new_string_sized(const gchar* value, size_t value_length);
// The typed lists copy `value_length` elements.
G_MODULE_EXPORT FlValue* fl_value_new_uint8_list(const uint8_t* value, size_t value_length);
// Copies the bytes; `value` stays the caller's.
G_MODULE_EXPORT FlValue* fl_value_new_uint8_list_from_bytes(GBytes* value);
G_MODULE_EXPORT FlValue* fl_value_new_int32_list(const int32_t* value, size_t value_length);
G_MODULE_EXPORT FlValue* fl_value_new_int64_list(const int64_t* value, size_t value_length);
G_MODULE_EXPORT FlValue* fl_value_new_float32_list(const float* value, size_t value_length);
// A list of doubles (Float64List on the Dart side).
G_MODULE_EXPORT FlValue* fl_value_new_float_list(const double* value, size_t value_length);
G_MODULE_EXPORT FlValue* fl_value_new_list(void);
// A list of STRING values copied from a NULL-terminated array.
G_MODULE_EXPORT FlValue* fl_value_new_list_from_strv(const gchar* const* value);
// An empty map; entries keep insertion order and keys may be of any type.
G_MODULE_EXPORT FlValue* fl_value_new_map(void);
// A CUSTOM value tagged `type` around an opaque pointer; `destroy_notify` (may be NULL) is
// called on it when the value is freed.
G_MODULE_EXPORT FlValue* fl_value_new_custom(int type, gconstpointer value,
                                             GDestroyNotify destroy_notify);
// A CUSTOM value holding its own reference to `object`.
G_MODULE_EXPORT FlValue* fl_value_new_custom_object(int type, GObject* object);
// A CUSTOM value adopting the caller's reference to `object`.
G_MODULE_EXPORT FlValue* fl_value_new_custom_object_take(int type, GObject* object);

// Adds a reference and returns `value`.
G_MODULE_EXPORT FlValue* fl_value_ref(FlValue* value);
// Drops a reference; the last one frees the value, its children and its custom payload.
G_MODULE_EXPORT void fl_value_unref(FlValue* value);

// The kind of `value` (an FlValueType, not a GType).
G_MODULE_EXPORT FlValueType fl_value_get_type(FlValue* value);

// Deep comparison: same kind and contents; maps are equal when they hold equal keys with
// equal values, whatever the order. Floats compare with ==; custom values by tag and
// payload pointer.
G_MODULE_EXPORT bool fl_value_equal(FlValue* a, FlValue* b);

// Appends to a LIST, adding a reference to `child`.
G_MODULE_EXPORT void fl_value_append(FlValue* value, FlValue* child);
// Appends to a LIST, adopting the caller's reference to `child`.
G_MODULE_EXPORT void fl_value_append_take(FlValue* value, FlValue* child);

// Stores `key` -> `child_value` in a MAP, replacing the value of an equal key; adds
// references to both.
G_MODULE_EXPORT void fl_value_set(FlValue* value, FlValue* key, FlValue* child_value);
// As fl_value_set, adopting the caller's references to `key` and `child_value`.
G_MODULE_EXPORT void fl_value_set_take(FlValue* value, FlValue* key, FlValue* child_value);
// As fl_value_set with a STRING key copied from `key`.
G_MODULE_EXPORT void fl_value_set_string(FlValue* value, const gchar* key, FlValue* child_value);
// As fl_value_set_string, adopting the caller's reference to `child_value`.
G_MODULE_EXPORT void fl_value_set_string_take(FlValue* value, const gchar* key,
                                              FlValue* child_value);

G_MODULE_EXPORT bool fl_value_get_bool(FlValue* value);
G_MODULE_EXPORT int64_t fl_value_get_int(FlValue* value);
G_MODULE_EXPORT double fl_value_get_float(FlValue* value);
// Borrowed text of a STRING.
G_MODULE_EXPORT const gchar* fl_value_get_string(FlValue* value);
// Element count of a typed list or LIST, entry count of a MAP.
G_MODULE_EXPORT size_t fl_value_get_length(FlValue* value);
// Borrowed elements of the typed lists (fl_value_get_length of them).
G_MODULE_EXPORT const uint8_t* fl_value_get_uint8_list(FlValue* value);
G_MODULE_EXPORT const int32_t* fl_value_get_int32_list(FlValue* value);
G_MODULE_EXPORT const int64_t* fl_value_get_int64_list(FlValue* value);
G_MODULE_EXPORT const float* fl_value_get_float32_list(FlValue* value);
G_MODULE_EXPORT const double* fl_value_get_float_list(FlValue* value);
// Borrowed child `index` of a LIST.
G_MODULE_EXPORT FlValue* fl_value_get_list_value(FlValue* value, size_t index);
// Borrowed key and value of MAP entry `index`, in insertion order.
G_MODULE_EXPORT FlValue* fl_value_get_map_key(FlValue* value, size_t index);
G_MODULE_EXPORT FlValue* fl_value_get_map_value(FlValue* value, size_t index);
// Borrowed value of the MAP entry whose key equals `key`, or NULL.
G_MODULE_EXPORT FlValue* fl_value_lookup(FlValue* value, FlValue* key);
// As fl_value_lookup with a STRING key.
G_MODULE_EXPORT FlValue* fl_value_lookup_string(FlValue* value, const gchar* key);

// The tag, borrowed payload and borrowed object of a CUSTOM value.
G_MODULE_EXPORT int fl_value_get_custom_type(FlValue* value);
G_MODULE_EXPORT gconstpointer fl_value_get_custom_value(FlValue* value);
G_MODULE_EXPORT GObject* fl_value_get_custom_value_object(FlValue* value);

// The value as text in the style of Dart's toString(), for logs; free with g_free.
G_MODULE_EXPORT gchar* fl_value_to_string(FlValue* value);

G_DEFINE_AUTOPTR_CLEANUP_FUNC(FlValue, fl_value_unref)

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_VALUE_H_
