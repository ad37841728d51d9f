// The host's JSON reader and writer: every JSON-speaking part of the host writes through
// WriteJson / WriteJsonValue so that all JSON on the wire has one form.
//
// Written JSON is compact (no white space), object members keep insertion order, and numbers
// take the shortest form that reads back exactly: integers as integers, whole floats without
// a fraction (3.0 is 3), plain notation for magnitudes from 1e-6 up to 1e21 and exponent form
// outside (1e-7, 1e+21). Texts are escaped; bytes that are not UTF-8 become U+FFFD.
//
// The reader validates strictly (RFC 8259, whole input) and can split an array or an object
// into its elements' raw texts without parsing them, which is how JSON channels hand
// arguments to handlers. It never recurses, so deep nesting cannot exhaust the stack.
//
// Thread safety: free functions that touch only their arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"
#include "plugin/channel_value.h"

namespace ferrowind::plugin {

using internal::Expected;

// Compact JSON text of `doc`. Floats that JSON cannot hold (NaN, infinities) are written as
// null, and binary values as arrays of byte numbers.
std::string WriteJson(const JsonDocument& doc);

// Appends the JSON text of a value: null, booleans, integers of every kind, floats, texts,
// numeric lists and lists as arrays, maps with text keys as objects, a JsonDocument as
// WriteJson writes it, and RawJson verbatim after checking that it is one JSON value (the
// empty RawJson, an absent value, is written as null). Fails with a MessageTypeError for
// other kinds and with a plain error for NaN or infinite floats; `out` then holds a partial
// text and must be dropped.
Expected<void> AppendJsonValue(std::string& out, const ChannelValue& value);
Expected<std::string> WriteJsonValue(const ChannelValue& value);

// The JSON text of a float as WriteJson writes it; the value must be finite.
std::string FormatJsonNumber(double value);

// Appends `text` as a JSON string literal.
void AppendJsonString(std::string& out, std::string_view text);

// Succeeds when `text` is exactly one JSON value (white space around it allowed).
Expected<void> CheckJson(std::string_view text);

// Parses `text` into a document.
Expected<JsonDocument> ReadJson(std::string_view text);

// The elements of a JSON array as raw texts, unparsed.
Expected<std::vector<RawJson>> ReadJsonArrayRaw(std::string_view text);

struct RawJsonMember {
  std::string name;
  RawJson value;
};

// The members of a JSON object in text order, values as raw texts, unparsed.
Expected<std::vector<RawJsonMember>> ReadJsonObjectRaw(std::string_view text);

// A JSON string's text; JSON null gives the empty text; any other value fails.
Expected<std::string> ReadJsonString(std::string_view raw);

}  // namespace ferrowind::plugin
