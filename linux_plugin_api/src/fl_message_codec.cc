#include "flutter_linux/fl_message_codec.h"

G_DEFINE_QUARK(fl_message_codec_error_quark, fl_message_codec_error)

G_DEFINE_ABSTRACT_TYPE(FlMessageCodec, fl_message_codec, G_TYPE_OBJECT)

static void fl_message_codec_class_init(FlMessageCodecClass*) {}

static void fl_message_codec_init(FlMessageCodec*) {}

GBytes* fl_message_codec_encode_message(FlMessageCodec* codec, FlValue* message, GError** error) {
  g_return_val_if_fail(FL_IS_MESSAGE_CODEC(codec), nullptr);
  FlMessageCodecClass* klass = FL_MESSAGE_CODEC_GET_CLASS(codec);
  if (klass->encode_message == nullptr) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "%s cannot encode messages", G_OBJECT_TYPE_NAME(codec));
    return nullptr;
  }
  return klass->encode_message(codec, message, error);
}

FlValue* fl_message_codec_decode_message(FlMessageCodec* codec, GBytes* message, GError** error) {
  g_return_val_if_fail(FL_IS_MESSAGE_CODEC(codec), nullptr);
  g_return_val_if_fail(message != nullptr, nullptr);
  FlMessageCodecClass* klass = FL_MESSAGE_CODEC_GET_CLASS(codec);
  if (klass->decode_message == nullptr) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "%s cannot decode messages", G_OBJECT_TYPE_NAME(codec));
    return nullptr;
  }
  return klass->decode_message(codec, message, error);
}
