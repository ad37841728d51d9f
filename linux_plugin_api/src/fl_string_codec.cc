/*
 * Carries a string as its bare UTF-8 bytes, with no type tag, length or terminator. Encoding
 * refuses values of other types, and decoding checks the bytes before it builds a STRING value
 * from them.
 */
#include "flutter_linux/fl_string_codec.h"

#include <cstring>
#include <string_view>

#include "internal/utf8/utf8.h"

struct _FlStringCodec {
  FlMessageCodec parent_instance;
};

G_DEFINE_FINAL_TYPE(FlStringCodec, fl_string_codec, fl_message_codec_get_type())

static GBytes* fl_string_codec_encode_message(FlMessageCodec*, FlValue* message, GError** error) {
  if (message == nullptr || fl_value_get_type(message) != FL_VALUE_TYPE_STRING) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                "the string codec carries only strings");
    return nullptr;
  }
  const gchar* text = fl_value_get_string(message);
  // Copies the text without its terminating NUL, so an empty string becomes an empty message.
  return g_bytes_new(text, strlen(text));
}

static FlValue* fl_string_codec_decode_message(FlMessageCodec*, GBytes* message,
                                               GError** error) {
  gsize length = 0;
  const gchar* data = static_cast<const gchar*>(g_bytes_get_data(message, &length));
  // g_bytes_get_data may return null for an empty message; the view then covers zero characters of
  // a literal.
  std::string_view text(data != nullptr ? data : "", length);
  if (!ferrowind::internal::IsValidUtf8(text)) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "the message is not valid UTF-8");
    return nullptr;
  }
  // A STRING is read back as a C string; a NUL inside would silently cut it short.
  if (text.find('\0') != text.npos) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "the message holds a NUL character, which a string value cannot carry");
    return nullptr;
  }
  // For an empty message data may still be null, which fl_value_new_string_sized accepts when the
  // length is 0.
  return fl_value_new_string_sized(data, length);
}

static void fl_string_codec_class_init(FlStringCodecClass* klass) {
  FL_MESSAGE_CODEC_CLASS(klass)->encode_message = fl_string_codec_encode_message;
  FL_MESSAGE_CODEC_CLASS(klass)->decode_message = fl_string_codec_decode_message;
}

static void fl_string_codec_init(FlStringCodec*) {}

FlStringCodec* fl_string_codec_new(void) {
  return FL_STRING_CODEC(g_object_new(fl_string_codec_get_type(), nullptr));
}
