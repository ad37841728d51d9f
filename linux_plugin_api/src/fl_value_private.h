// Constructors for the library's own decoders, which build values straight from message
// bytes. Not exported.
#pragma once

#include <string>

#include "flutter_linux/fl_value.h"

// A UINT8/INT32/INT64/FLOAT32/FLOAT list of `length` elements copied from `data`, which
// need not be aligned for the element type.
FlValue* fl_value_new_typed_list_from_data(FlValueType type, gconstpointer data, size_t length);

// Appends an entry to a MAP without looking for an equal key: decoders keep the entries as
// the message has them, in linear time.
void fl_value_map_append_take(FlValue* map, FlValue* key, FlValue* value);

// Appends `value` as Dart's double.toString() writes it: the shortest digits that read back
// exactly, ".0" on whole numbers, exponent form below 1e-6 and from 1e21 up, "NaN",
// "Infinity", "-Infinity". The JSON codec writes finite floats the same way.
void fl_value_append_double(std::string& out, double value);
