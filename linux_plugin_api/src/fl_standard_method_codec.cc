/*
 * Turns method calls and their answers into bytes and back, using one message codec for every
 * value. class_init puts the encode and decode functions into the FlMethodCodec slots, and callers
 * reach them through the parent class. A call is two values in a row, the name and the arguments.
 * An answer starts with a flag byte, followed by the result or by an error's code, message and
 * details. Decoding moves one offset through the buffer and rejects bytes left over once the last
 * expected value is read.
 */
#include "flutter_linux/fl_standard_method_codec.h"

#include "fl_method_codec_private.h"

namespace {

// First byte of an answer.
enum : uint8_t { kSuccess = 0, kError = 1 };

}  // namespace

// The parent instance has to stay the first member, since GObject casts between the two types by
// address.
struct _FlStandardMethodCodec {
  FlMethodCodec parent_instance;
  // Every value goes through it; a subclass of the caller's adds its custom types.
  FlStandardMessageCodec* codec;
};

G_DEFINE_FINAL_TYPE(FlStandardMethodCodec, fl_standard_method_codec, fl_method_codec_get_type())

namespace {

FlStandardMessageCodec* message_codec(FlMethodCodec* codec) {
  return FL_STANDARD_METHOD_CODEC(codec)->codec;
}

// Frees the array and hands its data to the GBytes without a copy. Callers pass a stolen pointer,
// because their g_autoptr would otherwise free the array a second time.
GBytes* finish(GByteArray* buffer) { return g_byte_array_free_to_bytes(buffer); }

// `code` is ADDITIONAL_DATA after a call; after an answer's envelope it is FAILED, which
// is what plugins check for there.
bool check_consumed(GBytes* message, size_t offset, GError** error,
                    FlMessageCodecError code = FL_MESSAGE_CODEC_ERROR_ADDITIONAL_DATA) {
  size_t size = g_bytes_get_size(message);
  if (offset == size) return true;
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, code, "%zu bytes left after the message",
              size - offset);
  return false;
}

GBytes* encode_method_call(FlMethodCodec* codec, const gchar* name, FlValue* args,
                           GError** error) {
  g_autoptr(GByteArray) buffer = g_byte_array_new();
  g_autoptr(FlValue) name_value = fl_value_new_string(name);
  // The two values follow each other with no count or separator, so decode_method_call has to read
  // them in this same order. If either write fails, the half-filled buffer is dropped by its
  // g_autoptr.
  if (!fl_standard_message_codec_write_value(message_codec(codec), buffer, name_value, error) ||
      !fl_standard_message_codec_write_value(message_codec(codec), buffer, args, error)) {
    return nullptr;
  }
  return finish(static_cast<GByteArray*>(g_steal_pointer(&buffer)));
}

// The out parameters are written only once the whole message has been accepted. On success the
// caller owns both: a copy of the name and a reference to the arguments.
gboolean decode_method_call(FlMethodCodec* codec, GBytes* message, gchar** name,
                            FlValue** args, GError** error) {
  size_t offset = 0;
  g_autoptr(FlValue) name_value =
      fl_standard_message_codec_read_value(message_codec(codec), message, &offset, error);
  if (name_value == nullptr) return FALSE;
  if (fl_value_get_type(name_value) != FL_VALUE_TYPE_STRING) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "the method name is not a string");
    return FALSE;
  }
  // The offset now stands just past the name, which is where the arguments begin.
  g_autoptr(FlValue) args_value =
      fl_standard_message_codec_read_value(message_codec(codec), message, &offset, error);
  // The order matters: a failed read has already set the error, and the short circuit keeps
  // check_consumed from setting it again.
  if (args_value == nullptr || !check_consumed(message, offset, error)) return FALSE;
  *name = g_strdup(fl_value_get_string(name_value));
  *args = static_cast<FlValue*>(g_steal_pointer(&args_value));
  return TRUE;
}

GBytes* encode_success_envelope(FlMethodCodec* codec, FlValue* result, GError** error) {
  g_autoptr(GByteArray) buffer = g_byte_array_new();
  // g_byte_array_append needs an address to copy from, hence the local variable.
  const uint8_t flag = kSuccess;
  g_byte_array_append(buffer, &flag, 1);
  if (!fl_standard_message_codec_write_value(message_codec(codec), buffer, result, error)) {
    return nullptr;
  }
  return finish(static_cast<GByteArray*>(g_steal_pointer(&buffer)));
}

GBytes* encode_error_envelope(FlMethodCodec* codec, const gchar* code, const gchar* message,
                              FlValue* details, GError** error) {
  g_autoptr(GByteArray) buffer = g_byte_array_new();
  const uint8_t flag = kError;
  g_byte_array_append(buffer, &flag, 1);
  g_autoptr(FlValue) code_value = fl_value_new_string(code);
  // An absent message is written as a null value, so the reader finds three values after the flag
  // in either case.
  g_autoptr(FlValue) message_value =
      message != nullptr ? fl_value_new_string(message) : fl_value_new_null();
  FlStandardMessageCodec* values = message_codec(codec);
  if (!fl_standard_message_codec_write_value(values, buffer, code_value, error) ||
      !fl_standard_message_codec_write_value(values, buffer, message_value, error) ||
      !fl_standard_message_codec_write_value(values, buffer, details, error)) {
    return nullptr;
  }
  return finish(static_cast<GByteArray*>(g_steal_pointer(&buffer)));
}

// Expects the offset to be just past the flag byte and reads the three values in the order
// encode_error_envelope wrote them. Their types are not checked here.
FlMethodResponse* decode_error_response(FlStandardMessageCodec* values, GBytes* message,
                                        size_t* offset, GError** error) {
  g_autoptr(FlValue) code = fl_standard_message_codec_read_value(values, message, offset, error);
  if (code == nullptr) return nullptr;
  g_autoptr(FlValue) text = fl_standard_message_codec_read_value(values, message, offset, error);
  if (text == nullptr) return nullptr;
  g_autoptr(FlValue) details =
      fl_standard_message_codec_read_value(values, message, offset, error);
  // A nullptr here means that the read failed; details that are null arrive as a value of type
  // NULL.
  if (details == nullptr ||
      !check_consumed(message, *offset, error, FL_MESSAGE_CODEC_ERROR_FAILED)) {
    return nullptr;
  }
  return fl_method_codec_error_response_from_values(code, text, details, error);
}

FlMethodResponse* decode_response(FlMethodCodec* codec, GBytes* message, GError** error) {
  gsize size = 0;
  const uint8_t* data = static_cast<const uint8_t*>(g_bytes_get_data(message, &size));
  // The framework answers a method it does not know with nothing at all.
  if (size == 0) return FL_METHOD_RESPONSE(fl_method_not_implemented_response_new());
  // Byte 0 is the flag, so the values start at offset 1.
  size_t offset = 1;
  FlStandardMessageCodec* values = message_codec(codec);
  if (data[0] == kSuccess) {
    g_autoptr(FlValue) result = fl_standard_message_codec_read_value(values, message, &offset,
                                                                     error);
    // An answer carries exactly one result: for a 10-byte message the read has to leave the offset
    // at 10.
    if (result == nullptr ||
        !check_consumed(message, offset, error, FL_MESSAGE_CODEC_ERROR_FAILED)) {
      return nullptr;
    }
    return FL_METHOD_RESPONSE(fl_method_success_response_new(result));
  }
  if (data[0] == kError) return decode_error_response(values, message, &offset, error);
  // Reached for a first byte other than 0 or 1; a message starting with 2, for example, fails
  // here.
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
              "unknown answer flag %d", data[0]);
  return nullptr;
}

}  // namespace

static void fl_standard_method_codec_dispose(GObject* object) {
  // Clears the field as well as dropping the reference, because GObject may run dispose more than
  // once.
  g_clear_object(&FL_STANDARD_METHOD_CODEC(object)->codec);
  G_OBJECT_CLASS(fl_standard_method_codec_parent_class)->dispose(object);
}

static void fl_standard_method_codec_class_init(FlStandardMethodCodecClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = fl_standard_method_codec_dispose;
  FlMethodCodecClass* method_class = FL_METHOD_CODEC_CLASS(klass);
  method_class->encode_method_call = encode_method_call;
  method_class->decode_method_call = decode_method_call;
  method_class->encode_success_envelope = encode_success_envelope;
  method_class->encode_error_envelope = encode_error_envelope;
  method_class->decode_response = decode_response;
}

static void fl_standard_method_codec_init(FlStandardMethodCodec*) {}

FlStandardMethodCodec* fl_standard_method_codec_new(void) {
  // The local reference is dropped on return; the new method codec holds its own by then.
  g_autoptr(FlStandardMessageCodec) codec = fl_standard_message_codec_new();
  return fl_standard_method_codec_new_with_message_codec(codec);
}

FlStandardMethodCodec* fl_standard_method_codec_new_with_message_codec(
    FlStandardMessageCodec* message_codec) {
  g_return_val_if_fail(FL_IS_STANDARD_MESSAGE_CODEC(message_codec), nullptr);
  FlStandardMethodCodec* self =
      FL_STANDARD_METHOD_CODEC(g_object_new(fl_standard_method_codec_get_type(), nullptr));
  // Instance init leaves this field null, so it has to be set before the object is handed out. The
  // caller keeps its own reference.
  self->codec = FL_STANDARD_MESSAGE_CODEC(g_object_ref(message_codec));
  return self;
}
