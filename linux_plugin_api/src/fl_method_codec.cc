/*
 * Routes each operation of a method codec to the class slot that a subclass filled. The wrappers
 * share one pattern: check the arguments, load the slot from the object's class, report an empty
 * slot through `error`, then pass the call on unchanged. Two helpers work with response objects:
 * encode_response picks the envelope wrapper by the response's type, and
 * error_response_from_values builds an error response from three decoded values. Nothing is kept
 * between calls.
 */
#include "flutter_linux/fl_method_codec.h"

#include "fl_method_codec_private.h"
#include "flutter_linux/fl_message_codec.h"

// Abstract, so only subclasses can be instantiated. The class initialiser sets no slot, and
// GObject zero-fills class memory, so a slot that no subclass sets reads as null; check_slot
// relies on that.
G_DEFINE_ABSTRACT_TYPE(FlMethodCodec, fl_method_codec, G_TYPE_OBJECT)

static void fl_method_codec_class_init(FlMethodCodecClass*) {}

static void fl_method_codec_init(FlMethodCodec*) {}

namespace {

// A slot left empty by a subclass is an error of that subclass, reported, not a crash.
bool check_slot(FlMethodCodec* codec, gconstpointer slot, const char* name, GError** error) {
  // The slot arrives as an untyped pointer so that one check serves slots of different signatures.
  if (slot != nullptr) return true;
  // `name` completes the sentence: a type called MyCodec without the slot gives "MyCodec does not
  // encode method calls".
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED, "%s does not %s",
              G_OBJECT_TYPE_NAME(codec), name);
  return false;
}

}  // namespace

GBytes* fl_method_codec_encode_method_call(FlMethodCodec* codec, const gchar* name,
                                           FlValue* args, GError** error) {
  // A failed precondition here is a caller's mistake: GLib logs a critical and NULL comes back
  // with `error` untouched.
  g_return_val_if_fail(FL_IS_METHOD_CODEC(codec), nullptr);
  g_return_val_if_fail(name != nullptr, nullptr);
  auto slot = FL_METHOD_CODEC_GET_CLASS(codec)->encode_method_call;
  if (!check_slot(codec, reinterpret_cast<gconstpointer>(slot), "encode method calls", error)) {
    return nullptr;
  }
  // `args` is not checked, so a NULL reaches the slot as it is.
  return slot(codec, name, args, error);
}

gboolean fl_method_codec_decode_method_call(FlMethodCodec* codec, GBytes* message, gchar** name,
                                            FlValue** args, GError** error) {
  g_return_val_if_fail(FL_IS_METHOD_CODEC(codec), FALSE);
  // Both outputs are required, so a slot can store through `name` and `args` without testing them.
  g_return_val_if_fail(message != nullptr && name != nullptr && args != nullptr, FALSE);
  auto slot = FL_METHOD_CODEC_GET_CLASS(codec)->decode_method_call;
  if (!check_slot(codec, reinterpret_cast<gconstpointer>(slot), "decode method calls", error)) {
    return FALSE;
  }
  return slot(codec, message, name, args, error);
}

GBytes* fl_method_codec_encode_success_envelope(FlMethodCodec* codec, FlValue* result,
                                                GError** error) {
  g_return_val_if_fail(FL_IS_METHOD_CODEC(codec), nullptr);
  auto slot = FL_METHOD_CODEC_GET_CLASS(codec)->encode_success_envelope;
  if (!check_slot(codec, reinterpret_cast<gconstpointer>(slot), "encode success answers",
                  error)) {
    return nullptr;
  }
  // A NULL `result` is passed through; it occurs when encode_response is given a success response
  // made without a value.
  return slot(codec, result, error);
}

GBytes* fl_method_codec_encode_error_envelope(FlMethodCodec* codec, const gchar* code,
                                              const gchar* message, FlValue* details,
                                              GError** error) {
  g_return_val_if_fail(FL_IS_METHOD_CODEC(codec), nullptr);
  // Only the code is mandatory; `message` and `details` may be NULL and reach the slot that way.
  g_return_val_if_fail(code != nullptr, nullptr);
  auto slot = FL_METHOD_CODEC_GET_CLASS(codec)->encode_error_envelope;
  if (!check_slot(codec, reinterpret_cast<gconstpointer>(slot), "encode error answers", error)) {
    return nullptr;
  }
  return slot(codec, code, message, details, error);
}

FlMethodResponse* fl_method_codec_decode_response(FlMethodCodec* codec, GBytes* message,
                                                  GError** error) {
  g_return_val_if_fail(FL_IS_METHOD_CODEC(codec), nullptr);
  // A message of zero bytes is let through to the slot; it is the form encode_response gives to
  // not implemented.
  g_return_val_if_fail(message != nullptr, nullptr);
  auto slot = FL_METHOD_CODEC_GET_CLASS(codec)->decode_response;
  if (!check_slot(codec, reinterpret_cast<gconstpointer>(slot), "decode answers", error)) {
    return nullptr;
  }
  return slot(codec, message, error);
}

GBytes* fl_method_codec_encode_response(FlMethodCodec* codec, FlMethodResponse* response,
                                        GError** error) {
  g_return_val_if_fail(FL_IS_METHOD_CODEC(codec), nullptr);
  g_return_val_if_fail(FL_IS_METHOD_RESPONSE(response), nullptr);
  // The three known response types are final siblings, so at most one of these tests matches and
  // their order does not matter.
  if (FL_IS_METHOD_SUCCESS_RESPONSE(response)) {
    return fl_method_codec_encode_success_envelope(
        codec, fl_method_success_response_get_result(FL_METHOD_SUCCESS_RESPONSE(response)),
        error);
  }
  if (FL_IS_METHOD_ERROR_RESPONSE(response)) {
    FlMethodErrorResponse* e = FL_METHOD_ERROR_RESPONSE(response);
    return fl_method_codec_encode_error_envelope(codec, fl_method_error_response_get_code(e),
                                                 fl_method_error_response_get_message(e),
                                                 fl_method_error_response_get_details(e), error);
  }
  // An empty GBytes is still a non-null pointer, which keeps this answer distinct from the NULL
  // that means failure.
  if (FL_IS_METHOD_NOT_IMPLEMENTED_RESPONSE(response)) return g_bytes_new(nullptr, 0);
  // Reached, for example, by a plain FlMethodResponse, which is not abstract and matches none of
  // the three types.
  g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
              "%s is no response this library knows", G_OBJECT_TYPE_NAME(response));
  return nullptr;
}

FlMethodResponse* fl_method_codec_error_response_from_values(FlValue* code, FlValue* message,
                                                             FlValue* details, GError** error) {
  if (fl_value_get_type(code) != FL_VALUE_TYPE_STRING) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "the error code is not a string");
    return nullptr;
  }
  FlValueType message_type = fl_value_get_type(message);
  if (message_type != FL_VALUE_TYPE_STRING && message_type != FL_VALUE_TYPE_NULL) {
    g_set_error(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_FAILED,
                "the error message is neither a string nor null");
    return nullptr;
  }
  // The new response copies both strings and takes its own reference to `details`, so the caller
  // still owns the three values passed in. Null values become NULL pointers: code "E1" with a null
  // message and null details gives a response holding only "E1".
  return FL_METHOD_RESPONSE(fl_method_error_response_new(
      fl_value_get_string(code),
      message_type == FL_VALUE_TYPE_STRING ? fl_value_get_string(message) : nullptr,
      fl_value_get_type(details) == FL_VALUE_TYPE_NULL ? nullptr : details));
}
