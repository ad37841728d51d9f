// Fuzz target: the JSON text reader, the JSON method codec and the string codec read
// arbitrary bytes.
//
// The reader's verdicts must agree (CheckJson, ReadJson and the raw splitters accept the
// same texts), a document it reads must write and read back to an equal document, and the
// raw texts the splitters cut out must each be exactly the JSON value at that place. A
// method call or envelope the codec decodes must encode and decode to the same contents. The
// string codec takes exactly the UTF-8 texts, as the JSON reader does inside a string.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "internal/utf8/utf8.h"
#include "plugin/error.h"
#include "plugin/json_method_codec.h"
#include "plugin/json_text.h"
#include "plugin/string_codec.h"

using ferrowind::fuzz::Require;
using ferrowind::plugin::ChannelValue;
using ferrowind::plugin::FlutterError;
using ferrowind::plugin::JsonDocument;
using ferrowind::plugin::JSONMethodCodec;
using ferrowind::plugin::RawJson;
namespace plugin = ferrowind::plugin;

namespace {

std::string Cut(std::string_view text) {
  return std::string(text.substr(0, 300)) + (text.size() > 300 ? "..." : "");
}

// Equal as JSON: numbers by value whatever their stored kind (3.0 is written as 3 and reads
// back as an integer), a float that JSON cannot hold equal to the null it is written as,
// object members in the same order. Iterative: documents can nest thousands deep.
bool SameJson(const JsonDocument& a, const JsonDocument& b) {
  std::vector<std::pair<const JsonDocument*, const JsonDocument*>> pending = {{&a, &b}};
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (x->is_number() && y->is_number()) {
      if (x->is_number_float() || y->is_number_float()) {
        if (x->get<double>() != y->get<double>()) return false;
      } else if (*x != *y) {
        return false;
      }
      continue;
    }
    if (x->is_number_float() && !std::isfinite(x->get<double>())) {
      if (!y->is_null()) return false;
      continue;
    }
    if (x->type() != y->type() || x->size() != y->size()) return false;
    if (x->is_array()) {
      for (size_t i = 0; i < x->size(); ++i) pending.push_back({&(*x)[i], &(*y)[i]});
    } else if (x->is_object()) {
      for (auto i = x->begin(), j = y->begin(); i != x->end(); ++i, ++j) {
        if (i.key() != j.key()) return false;
        pending.push_back({&i.value(), &j.value()});
      }
    } else if (*x != *y) {
      return false;
    }
  }
  return true;
}

JsonDocument MustRead(std::string_view text, const char* what) {
  auto doc = plugin::ReadJson(text);
  Require(doc.has_value(), what, [&] { return doc.error().text() + "\ntext: " + Cut(text); });
  return std::move(*doc);
}

// The reader alone: verdicts agree, documents survive writing, raw pieces are exact.
void CheckReader(std::string_view text) {
  const bool valid = plugin::CheckJson(text).has_value();
  auto doc = plugin::ReadJson(text);
  Require(doc.has_value() == valid, "CheckJson and ReadJson agree", [&] { return Cut(text); });

  auto array = plugin::ReadJsonArrayRaw(text);
  auto object = plugin::ReadJsonObjectRaw(text);
  auto string = plugin::ReadJsonString(text);
  Require(array.has_value() == (valid && doc->is_array()), "arrays split exactly when valid",
          [&] { return Cut(text); });
  Require(object.has_value() == (valid && doc->is_object()), "objects split exactly when valid",
          [&] { return Cut(text); });
  Require(string.has_value() == (valid && (doc->is_string() || doc->is_null())),
          "strings read exactly when valid", [&] { return Cut(text); });
  if (!valid) return;
  Require(text.find('\0') == std::string_view::npos, "valid JSON holds no NUL byte",
          [&] { return Cut(text); });

  std::string written = plugin::WriteJson(*doc);
  JsonDocument reread = MustRead(written, "written JSON reads back");
  // Equal as JSON, not always as text: -0.0 is written "-0", which reads back as the integer 0.
  Require(SameJson(*doc, reread), "a document survives writing and reading",
          [&] { return Cut(text) + "\nwritten: " + Cut(written); });

  // The raw form of the whole input is the input less the white space around it.
  auto raw = plugin::WriteJsonValue(RawJson{std::string(text)});
  Require(raw.has_value(), "valid JSON is a valid raw value", [&] { return raw.error().text(); });
  Require(SameJson(*doc, MustRead(*raw, "a raw value reads back")), "a raw value is the input",
          [&] { return Cut(*raw); });

  if (array) {
    Require(array->size() == doc->size(), "the splitter finds every element");
    for (size_t i = 0; i < array->size(); ++i) {
      const std::string& piece = (*array)[i].text;
      Require(SameJson((*doc)[i], MustRead(piece, "an array element is one JSON value")),
              "an array element is the value at its place", [&] { return Cut(piece); });
    }
  }
  if (object) {
    // Rebuilt the way the document was: a repeated name keeps its place and its last value.
    JsonDocument rebuilt = JsonDocument::object();
    for (const auto& member : *object) {
      rebuilt[member.name] = MustRead(member.value.text, "a member value is one JSON value");
    }
    Require(SameJson(*doc, rebuilt), "object members are the values at their places",
            [&] { return Cut(text); });
  }
  if (string) {
    Require(*string == (doc->is_null() ? std::string() : doc->get<std::string>()),
            "a string reads as its text");
  }
}

std::string RawText(const ChannelValue& value) {
  const RawJson* raw = value.If<RawJson>();
  Require(raw != nullptr, "decoded JSON values are raw JSON");
  return raw->text;
}

// An absent value (empty raw text) is written as null.
std::string Normalised(std::string raw) { return raw.empty() ? "null" : raw; }

void CheckCodec(std::span<const uint8_t> input) {
  const JSONMethodCodec codec;
  auto call = codec.DecodeMethodCall(input);
  if (call) {
    auto encoded = codec.EncodeMethodCall(*call);
    Require(encoded.has_value(), "a decoded call encodes", [&] { return encoded.error().text(); });
    auto again = codec.DecodeMethodCall(*encoded);
    Require(again.has_value(), "an encoded call decodes", [&] { return again.error().text(); });
    Require(again->Method == call->Method &&
                RawText(again->Arguments) == Normalised(RawText(call->Arguments)),
            "a call survives a round trip",
            [&] { return call->Method + " " + RawText(call->Arguments); });
  }

  auto result = codec.DecodeEnvelope(input);
  if (result) {
    auto encoded = codec.EncodeSuccessEnvelope(*result);
    Require(encoded.has_value(), "a decoded result encodes", [&] { return encoded.error().text(); });
    auto again = codec.DecodeEnvelope(*encoded);
    Require(again.has_value() && RawText(*again) == RawText(*result),
            "a result survives a round trip", [&] { return RawText(*result); });
  } else if (const FlutterError* error = result.error().As<FlutterError>()) {
    auto encoded = codec.EncodeErrorEnvelope(error->Code, error->Message, error->Details);
    Require(encoded.has_value(), "a decoded error envelope encodes",
            [&] { return encoded.error().text(); });
    auto again = codec.DecodeEnvelope(*encoded);
    const FlutterError* second = again ? nullptr : again.error().As<FlutterError>();
    Require(second != nullptr && second->Code == error->Code && second->Message == error->Message &&
                RawText(second->Details) == RawText(error->Details),
            "an error envelope survives a round trip", [&] { return error->Text(); });
  }
}

// The string codec takes exactly the UTF-8 texts and gives their bytes back; its UTF-8 check
// must agree with the JSON parser's on the same bytes inside a string literal.
void CheckStringCodec(std::span<const uint8_t> input, std::string_view text) {
  const plugin::StringCodec codec;
  auto value = codec.DecodeMessage(input);
  Require(value.has_value() == ferrowind::internal::IsValidUtf8(text), "the string codec takes UTF-8 only");
  if (value) {
    auto bytes = codec.EncodeMessage(*value);
    Require(bytes.has_value() && std::equal(bytes->begin(), bytes->end(), input.begin(), input.end()),
            "a decoded text encodes to its bytes");
  }
  const bool literal_safe = std::none_of(text.begin(), text.end(), [](char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
  if (literal_safe) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    Require(plugin::CheckJson(quoted).has_value() == ferrowind::internal::IsValidUtf8(text),
            "the UTF-8 checks of the string codec and the JSON reader agree",
            [&] { return Cut(text); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckReader(text);
  CheckCodec(input);
  CheckStringCodec(input, text);
  return 0;
}
