#include "flutter_linux/fl_json_method_codec.h"

#include "fl_method_codec_private.h"
#include "flutter_linux/fl_json_message_codec.h"

struct _FlJsonMethodCodec {
  FlMethodCodec parent_instance;
  // Writes and reads the JSON of every call and answer.
  FlJsonMessageCodec* codec;
};

G_DEFINE_FINAL_TYPE(FlJsonMethodCodec, fl_json_method_codec, fl_method_codec_get_type())

namespace {

FlMessageCodec* json(FlMethodCodec* codec) {
  return FL_MESSAGE_CODEC(FL_JSON_METHOD_CODEC(codec)->codec);
}

FlValue* value_or_null(FlValue* value) {
  return value != nullptr ? fl_value_ref(value) : fl_value_new_null();
}

GBytes* encode_method_call(FlMethodCodec* codec, const gchar* name, FlValue* args,
                           GError** error) {
  g_autoptr(FlValue) call = fl_value_new_map();
  fl_value_set_string_take(call, "method", fl_value_new_string(name));
  fl_value_set_string_take(call, "args", value_or_null(args));
  return fl_message_codec_encode_message(json(codec), call, error);
}

gboolean decode_method_call(FlMethodCodec* codec, GBytes* message, gchar** name,
                            FlValue** args, GError** error) {
  g_autoptr(FlValue) call = fl_message_codec_decode_message(json(codec), message, error);
  if (call == nullptr) return FALSE;
  if (fl_value_get_type(call) != FL_VALUE_TYPE_MAP) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "a method call must be a JSON object");
    return FALSE;
  }
  FlValue* method = fl_value_lookup_string(call, "method");
  if (method == nullptr || fl_value_get_type(method) != FL_VALUE_TYPE_STRING) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "a method call needs a string \"method\"");
    return FALSE;
  }
  *name = g_strdup(fl_value_get_string(method));
  // A call without "args" has none at all (NULL), unlike one with "args": null.
  FlValue* call_args = fl_value_lookup_string(call, "args");
  *args = call_args != nullptr ? fl_value_ref(call_args) : nullptr;
  return TRUE;
}

GBytes* encode_success_envelope(FlMethodCodec* codec, FlValue* result, GError** error) {
  g_autoptr(FlValue) envelope = fl_value_new_list();
  fl_value_append_take(envelope, value_or_null(result));
  return fl_message_codec_encode_message(json(codec), envelope, error);
}

GBytes* encode_error_envelope(FlMethodCodec* codec, const gchar* code, const gchar* message,
                              FlValue* details, GError** error) {
  g_autoptr(FlValue) envelope = fl_value_new_list();
  fl_value_append_take(envelope, fl_value_new_string(code));
  fl_value_append_take(envelope,
                       message != nullptr ? fl_value_new_string(message) : fl_value_new_null());
  fl_value_append_take(envelope, value_or_null(details));
  return fl_message_codec_encode_message(json(codec), envelope, error);
}

FlMethodResponse* decode_response(FlMethodCodec* codec, GBytes* message, GError** error) {
  // The framework answers a method it does not know with nothing at all.
  if (g_bytes_get_size(message) == 0) {
    return FL_METHOD_RESPONSE(fl_method_not_implemented_response_new());
  }
  g_autoptr(FlValue) envelope = fl_message_codec_decode_message(json(codec), message, error);
  if (envelope == nullptr) return nullptr;
  if (fl_value_get_type(envelope) != FL_VALUE_TYPE_LIST) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "an answer must be a JSON array");
    return nullptr;
  }
  size_t length = fl_value_get_length(envelope);
  if (length == 1) {
    return FL_METHOD_RESPONSE(
        fl_method_success_response_new(fl_value_get_list_value(envelope, 0)));
  }
  if (length != 3) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "an answer must hold 1 or 3 elements, not %zu", length);
    return nullptr;
  }
  return fl_method_codec_error_response_from_values(fl_value_get_list_value(envelope, 0),
                                                    fl_value_get_list_value(envelope, 1),
                                                    fl_value_get_list_value(envelope, 2), error);
}

}  // namespace

static void fl_json_method_codec_dispose(GObject* object) {
  g_clear_object(&FL_JSON_METHOD_CODEC(object)->codec);
  G_OBJECT_CLASS(fl_json_method_codec_parent_class)->dispose(object);
}

static void fl_json_method_codec_class_init(FlJsonMethodCodecClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = fl_json_method_codec_dispose;
  FlMethodCodecClass* method_class = FL_METHOD_CODEC_CLASS(klass);
  method_class->encode_method_call = encode_method_call;
  method_class->decode_method_call = decode_method_call;
  method_class->encode_success_envelope = encode_success_envelope;
  method_class->encode_error_envelope = encode_error_envelope;
  method_class->decode_response = decode_response;
}

static void fl_json_method_codec_init(FlJsonMethodCodec* self) {
  self->codec = fl_json_message_codec_new();
}

FlJsonMethodCodec* fl_json_method_codec_new(void) {
  return FL_JSON_METHOD_CODEC(g_object_new(fl_json_method_codec_get_type(), nullptr));
}
