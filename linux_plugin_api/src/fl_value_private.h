// Constructors for the library's own decoders, which build values straight from message
// bytes. Not exported.
#pragma once

#include <string>

#include "flutter_linux/fl_value.h"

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
