#include "flutter_linux/fl_json_message_codec.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fl_value_private.h"
#include "internal/utf8/utf8.h"
#include "plugin/json_text.h"
#include "plugin/standard_message_codec.h"

G_DEFINE_QUARK(fl_json_message_codec_error_quark, fl_json_message_codec_error)

struct _FlJsonMessageCodec {
  FlMessageCodec parent_instance;
};

G_DEFINE_FINAL_TYPE(FlJsonMessageCodec, fl_json_message_codec, fl_message_codec_get_type())

namespace {

using ferrowind::plugin::JsonDocument;

// One nesting bound for every codec of the host, both ways.
constexpr int kMaxNestingDepth = ferrowind::plugin::StandardMessageCodec::kMaxNestingDepth;

void set_too_deep(GError** error) {
  g_set_error(error, FL_JSON_MESSAGE_CODEC_ERROR, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON,
              "arrays and objects nested deeper than %d", kMaxNestingDepth);
}

bool append_number(std::string& out, double value, GError** error) {
  if (!std::isfinite(value)) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                "JSON has no form for the float %g", value);
    return false;
  }
  fl_value_append_double(out, value);
  return true;
}

bool append_string(std::string& out, const gchar* text, GError** error) {
  if (!ferrowind::internal::IsValidUtf8(std::string_view(text))) {
    g_set_error(error, FL_JSON_MESSAGE_CODEC_ERROR, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_UTF8,
                "string is not valid UTF-8");
    return false;
  }
  ferrowind::plugin::AppendJsonString(out, text);
  return true;
}

template <typename T>
bool append_array(std::string& out, const T* data, size_t length, GError** error) {
  out += '[';
  for (size_t i = 0; i < length; i++) {
    if (i > 0) out += ',';
    if constexpr (std::is_floating_point_v<T>) {
      if (!append_number(out, data[i], error)) return false;
    } else {
      out += std::to_string(data[i]);
    }
  }
  out += ']';
  return true;
}

bool append_value(std::string& out, FlValue* value, int depth, GError** error) {
  if (value == nullptr) {
    out += "null";
    return true;
  }
  switch (fl_value_get_type(value)) {
    case FL_VALUE_TYPE_NULL:
      out += "null";
      return true;
    case FL_VALUE_TYPE_BOOL:
      out += fl_value_get_bool(value) ? "true" : "false";
      return true;
    case FL_VALUE_TYPE_INT:
      out += std::to_string(fl_value_get_int(value));
      return true;
    case FL_VALUE_TYPE_FLOAT:
      return append_number(out, fl_value_get_float(value), error);
    case FL_VALUE_TYPE_STRING:
      return append_string(out, fl_value_get_string(value), error);
    case FL_VALUE_TYPE_UINT8_LIST:
      return append_array(out, fl_value_get_uint8_list(value), fl_value_get_length(value), error);
    case FL_VALUE_TYPE_INT32_LIST:
      return append_array(out, fl_value_get_int32_list(value), fl_value_get_length(value), error);
    case FL_VALUE_TYPE_INT64_LIST:
      return append_array(out, fl_value_get_int64_list(value), fl_value_get_length(value), error);
    case FL_VALUE_TYPE_FLOAT32_LIST:
      return append_array(out, fl_value_get_float32_list(value), fl_value_get_length(value),
                          error);
    case FL_VALUE_TYPE_FLOAT_LIST:
      return append_array(out, fl_value_get_float_list(value), fl_value_get_length(value), error);
    case FL_VALUE_TYPE_LIST:
    case FL_VALUE_TYPE_MAP: {
      if (depth >= kMaxNestingDepth) {
        set_too_deep(error);
        return false;
      }
      const bool is_map = fl_value_get_type(value) == FL_VALUE_TYPE_MAP;
      out += is_map ? '{' : '[';
      for (size_t i = 0; i < fl_value_get_length(value); i++) {
        if (i > 0) out += ',';
        if (!is_map) {
          if (!append_value(out, fl_value_get_list_value(value, i), depth + 1, error)) {
            return false;
          }
          continue;
        }
        FlValue* key = fl_value_get_map_key(value, i);
        if (fl_value_get_type(key) != FL_VALUE_TYPE_STRING) {
          g_set_error(error, FL_JSON_MESSAGE_CODEC_ERROR,
                      FL_JSON_MESSAGE_CODEC_ERROR_INVALID_OBJECT_KEY_TYPE,
                      "JSON object keys must be strings");
          return false;
        }
        if (!append_string(out, fl_value_get_string(key), error)) return false;
        out += ':';
        if (!append_value(out, fl_value_get_map_value(value, i), depth + 1, error)) {
          return false;
        }
      }
      out += is_map ? '}' : ']';
      return true;
    }
    case FL_VALUE_TYPE_CUSTOM:
      // Plugins match on this exact text.
      g_set_error_literal(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                          "Custom value not implemented");
      return false;
  }
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
              "value of unknown type %d", fl_value_get_type(value));
  return false;
}

FlValue* to_value(const JsonDocument& doc, int depth, GError** error) {
  using Kind = nlohmann::detail::value_t;
  switch (doc.type()) {
    case Kind::null:
      return fl_value_new_null();
    case Kind::boolean:
      return fl_value_new_bool(doc.get<bool>());
    case Kind::number_integer:
      return fl_value_new_int(doc.get<int64_t>());
    case Kind::number_unsigned: {
      // Whole numbers beyond 64 signed bits become floats, as Dart reads them on the web.
      uint64_t number = doc.get<uint64_t>();
      if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return fl_value_new_int(static_cast<int64_t>(number));
      }
      return fl_value_new_float(static_cast<double>(number));
    }
    case Kind::number_float:
      return fl_value_new_float(doc.get<double>());
    case Kind::string: {
      const auto& text = doc.get_ref<const JsonDocument::string_t&>();
      return fl_value_new_string_sized(text.data(), text.size());
    }
    case Kind::array:
    case Kind::object: {
      if (depth >= kMaxNestingDepth) {
        set_too_deep(error);
        return nullptr;
      }
      const bool is_map = doc.is_object();
      if (!is_map) {
        g_autoptr(FlValue) list = fl_value_new_list();
        for (const JsonDocument& element : doc) {
          FlValue* child = to_value(element, depth + 1, error);
          if (child == nullptr) return nullptr;
          fl_value_append_take(list, child);
        }
        return static_cast<FlValue*>(g_steal_pointer(&list));
      }
      // A key is a C string once decoded, so "a\u0000x" and "a" are one key: the later value
      // replaces the earlier in the earlier's place, as the map's own setter does. Found
      // through a hash of the keys, so that a message of many keys still decodes in linear
      // time.
      std::vector<std::pair<std::string, FlValue*>> entries;  // the values owned
      std::unordered_map<std::string, size_t> index;            // key -> place in entries
      for (auto it = doc.begin(); it != doc.end(); ++it) {
        FlValue* child = to_value(it.value(), depth + 1, error);
        if (child == nullptr) {
          for (auto& entry : entries) fl_value_unref(entry.second);
          return nullptr;
        }
        std::string key(it.key().c_str());
        auto [found, added] = index.try_emplace(key, entries.size());
        if (!added) {
          fl_value_unref(entries[found->second].second);
          entries[found->second].second = child;
          continue;
        }
        entries.emplace_back(std::move(key), child);
      }
      FlValue* map = fl_value_new_map();
      for (auto& [key, child] : entries) {
        fl_value_map_append_take(map, fl_value_new_string_sized(key.data(), key.size()), child);
      }
      return map;
    }
    default:
      g_set_error(error, FL_JSON_MESSAGE_CODEC_ERROR, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON,
                  "unexpected JSON value");
      return nullptr;
  }
}

FlValue* decode_text(const gchar* text, size_t length, GError** error) {
  if (!ferrowind::internal::IsValidUtf8(std::string_view(text, length))) {
    g_set_error(error, FL_JSON_MESSAGE_CODEC_ERROR, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_UTF8,
                "message is not valid UTF-8");
    return nullptr;
  }
  auto doc = ferrowind::plugin::ReadJson(std::string_view(text, length));
  if (!doc) {
    g_set_error(error, FL_JSON_MESSAGE_CODEC_ERROR, FL_JSON_MESSAGE_CODEC_ERROR_INVALID_JSON,
                "invalid JSON: %s", doc.error().text().c_str());
    return nullptr;
  }
  return to_value(*doc, 0, error);
}

}  // namespace

static GBytes* fl_json_message_codec_encode_message(FlMessageCodec*, FlValue* message,
                                                    GError** error) {
  std::string text;
  if (!append_value(text, message, 0, error)) return nullptr;
  return g_bytes_new(text.data(), text.size());
}

static FlValue* fl_json_message_codec_decode_message(FlMessageCodec*, GBytes* message,
                                                     GError** error) {
  gsize length = 0;
  const gchar* text = static_cast<const gchar*>(g_bytes_get_data(message, &length));
  return decode_text(text != nullptr ? text : "", length, error);
}

static void fl_json_message_codec_class_init(FlJsonMessageCodecClass* klass) {
  FL_MESSAGE_CODEC_CLASS(klass)->encode_message = fl_json_message_codec_encode_message;
  FL_MESSAGE_CODEC_CLASS(klass)->decode_message = fl_json_message_codec_decode_message;
}

static void fl_json_message_codec_init(FlJsonMessageCodec*) {}

FlJsonMessageCodec* fl_json_message_codec_new(void) {
  return FL_JSON_CODEC(g_object_new(fl_json_message_codec_get_type(), nullptr));
}

gchar* fl_json_message_codec_encode(FlJsonMessageCodec* codec, FlValue* value, GError** error) {
  g_return_val_if_fail(FL_IS_JSON_CODEC(codec), nullptr);
  std::string text;
  if (!append_value(text, value, 0, error)) return nullptr;
  return g_strndup(text.data(), text.size());
}

FlValue* fl_json_message_codec_decode(FlJsonMessageCodec* codec, const gchar* text,
                                      GError** error) {
  g_return_val_if_fail(FL_IS_JSON_CODEC(codec), nullptr);
  g_return_val_if_fail(text != nullptr, nullptr);
  return decode_text(text, strlen(text), error);
}
