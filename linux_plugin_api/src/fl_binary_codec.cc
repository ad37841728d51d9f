/*
 * Passes uint8 lists through as raw bytes, adding no type tag or length: a list of 3 bytes becomes
 * a message of exactly 3 bytes.
 */
#include "flutter_linux/fl_binary_codec.h"

struct _FlBinaryCodec {
  FlMessageCodec parent_instance;
};

G_DEFINE_FINAL_TYPE(FlBinaryCodec, fl_binary_codec, fl_message_codec_get_type())

static GBytes* fl_binary_codec_encode_message(FlMessageCodec*, FlValue* message, GError** error) {
  // A C NULL is refused as well as other types, because the raw format has no way to mark a
  // missing value.
  if (message == nullptr || fl_value_get_type(message) != FL_VALUE_TYPE_UINT8_LIST) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE,
                "the binary codec carries only uint8 lists");
    return nullptr;
  }
  // g_bytes_new copies the data, so the message does not depend on the FlValue's lifetime.
  return g_bytes_new(fl_value_get_uint8_list(message), fl_value_get_length(message));
}

// Any bytes form a valid list, so no format check is made and the error parameter goes unused.
static FlValue* fl_binary_codec_decode_message(FlMessageCodec*, GBytes* message, GError**) {
  return fl_value_new_uint8_list_from_bytes(message);
}

static void fl_binary_codec_class_init(FlBinaryCodecClass* klass) {
  FL_MESSAGE_CODEC_CLASS(klass)->encode_message = fl_binary_codec_encode_message;
  FL_MESSAGE_CODEC_CLASS(klass)->decode_message = fl_binary_codec_decode_message;
}

static void fl_binary_codec_init(FlBinaryCodec*) {}

FlBinaryCodec* fl_binary_codec_new(void) {
  return FL_BINARY_CODEC(g_object_new(fl_binary_codec_get_type(), nullptr));
}
