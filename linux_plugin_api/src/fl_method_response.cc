/*
 * Holds the outcome of a method call as one of three final GObject types under a common base:
 * success with an optional value, error with a code, or not implemented. Constructors copy strings
 * and take references to values, getters lend them out, and dispose releases them. The fields are
 * set once, at construction, and only dispose changes them afterwards. get_result turns any
 * response into either a value or a GError.
 */
#include "flutter_linux/fl_method_response.h"

G_DEFINE_QUARK(fl_method_response_error_quark, fl_method_response_error)

struct _FlMethodSuccessResponse {
  // The parent must stay the first member, because GObject casts between the two types reuse the
  // same address.
  FlMethodResponse parent_instance;
  // NULL when made with NULL: plugins tell that apart from a null value.
  FlValue* result;
};

struct _FlMethodErrorResponse {
  FlMethodResponse parent_instance;
  // A private copy, set by the constructor, which refuses NULL; get_result formats it without a
  // check.
  gchar* code;
  gchar* message;  // may be NULL
  FlValue* details;  // may be NULL
};

struct _FlMethodNotImplementedResponse {
  FlMethodResponse parent_instance;
};

// The base can be instantiated and derived from, while the three types below are final, so code
// that tests for them still needs a branch for anything else.
G_DEFINE_TYPE(FlMethodResponse, fl_method_response, G_TYPE_OBJECT)
G_DEFINE_FINAL_TYPE(FlMethodSuccessResponse, fl_method_success_response,
                    fl_method_response_get_type())
G_DEFINE_FINAL_TYPE(FlMethodErrorResponse, fl_method_error_response,
                    fl_method_response_get_type())
G_DEFINE_FINAL_TYPE(FlMethodNotImplementedResponse, fl_method_not_implemented_response,
                    fl_method_response_get_type())

static void fl_method_response_class_init(FlMethodResponseClass*) {}

static void fl_method_response_init(FlMethodResponse*) {}

static void fl_method_success_response_dispose(GObject* object) {
  FlMethodSuccessResponse* self = FL_METHOD_SUCCESS_RESPONSE(object);
  // GObject may run dispose more than once. Clearing the pointer along with the reference makes a
  // second run do nothing here.
  g_clear_pointer(&self->result, fl_value_unref);
  // Chaining up comes last, after this class has dropped what it holds.
  G_OBJECT_CLASS(fl_method_success_response_parent_class)->dispose(object);
}

static void fl_method_success_response_class_init(FlMethodSuccessResponseClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = fl_method_success_response_dispose;
}

static void fl_method_success_response_init(FlMethodSuccessResponse*) {}

static void fl_method_error_response_dispose(GObject* object) {
  FlMethodErrorResponse* self = FL_METHOD_ERROR_RESPONSE(object);
  g_clear_pointer(&self->code, g_free);
  g_clear_pointer(&self->message, g_free);
  // The value is reference counted, so it is unreferenced rather than freed; others may still hold
  // it.
  g_clear_pointer(&self->details, fl_value_unref);
  G_OBJECT_CLASS(fl_method_error_response_parent_class)->dispose(object);
}

static void fl_method_error_response_class_init(FlMethodErrorResponseClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = fl_method_error_response_dispose;
}

static void fl_method_error_response_init(FlMethodErrorResponse*) {}

static void fl_method_not_implemented_response_class_init(FlMethodNotImplementedResponseClass*) {}

static void fl_method_not_implemented_response_init(FlMethodNotImplementedResponse*) {}

// NULL alone does not prove failure: a success response made with NULL also returns NULL, but
// leaves `error` unset. Callers that must tell the two apart have to look at `error`.
FlValue* fl_method_response_get_result(FlMethodResponse* response, GError** error) {
  g_return_val_if_fail(FL_IS_METHOD_RESPONSE(response), nullptr);
  if (FL_IS_METHOD_SUCCESS_RESPONSE(response)) {
    // The response's own value, not a new reference: plugins never release it.
    return FL_METHOD_SUCCESS_RESPONSE(response)->result;
  }
  if (FL_IS_METHOD_ERROR_RESPONSE(response)) {
    FlMethodErrorResponse* e = FL_METHOD_ERROR_RESPONSE(response);
    // The text is needed only while the error message is formatted; g_autofree releases it when
    // this block ends.
    g_autofree gchar* details = e->details != nullptr ? fl_value_to_string(e->details) : nullptr;
    // With code "E1", message "bad" and details that print as 3, the text is "remote error E1: bad
    // (3)". Without message and details it is "remote error E1: ", since the brackets appear only
    // with details.
    g_set_error(error, FL_METHOD_RESPONSE_ERROR, FL_METHOD_RESPONSE_ERROR_REMOTE_ERROR,
                "remote error %s: %s%s%s%s", e->code, e->message != nullptr ? e->message : "",
                details != nullptr ? " (" : "", details != nullptr ? details : "",
                details != nullptr ? ")" : "");
    return nullptr;
  }
  if (FL_IS_METHOD_NOT_IMPLEMENTED_RESPONSE(response)) {
    g_set_error(error, FL_METHOD_RESPONSE_ERROR, FL_METHOD_RESPONSE_ERROR_NOT_IMPLEMENTED,
                "method not implemented");
    return nullptr;
  }
  g_set_error(error, FL_METHOD_RESPONSE_ERROR, FL_METHOD_RESPONSE_ERROR_FAILED,
              "%s is no response this library knows", G_OBJECT_TYPE_NAME(response));
  return nullptr;
}

FlMethodSuccessResponse* fl_method_success_response_new(FlValue* result) {
  FlMethodSuccessResponse* self = FL_METHOD_SUCCESS_RESPONSE(
      g_object_new(fl_method_success_response_get_type(), nullptr));
  // The response takes its own reference, so the caller keeps and must still release the one it
  // had.
  self->result = result != nullptr ? fl_value_ref(result) : nullptr;
  return self;
}

FlValue* fl_method_success_response_get_result(FlMethodSuccessResponse* response) {
  g_return_val_if_fail(FL_IS_METHOD_SUCCESS_RESPONSE(response), nullptr);
  // Borrowed from the response: a caller that needs the value after the response is gone must take
  // a reference.
  return response->result;
}

FlMethodErrorResponse* fl_method_error_response_new(const gchar* code, const gchar* message,
                                                    FlValue* details) {
  // Checked before the object is created, so a refused call leaves nothing to release.
  g_return_val_if_fail(code != nullptr, nullptr);
  FlMethodErrorResponse* self =
      FL_METHOD_ERROR_RESPONSE(g_object_new(fl_method_error_response_get_type(), nullptr));
  self->code = g_strdup(code);
  // g_strdup returns NULL for NULL, so an absent message needs no separate case.
  self->message = g_strdup(message);
  self->details = details != nullptr ? fl_value_ref(details) : nullptr;
  return self;
}

const gchar* fl_method_error_response_get_code(FlMethodErrorResponse* response) {
  g_return_val_if_fail(FL_IS_METHOD_ERROR_RESPONSE(response), nullptr);
  // Still owned by the response, so the caller must not free it.
  return response->code;
}

const gchar* fl_method_error_response_get_message(FlMethodErrorResponse* response) {
  g_return_val_if_fail(FL_IS_METHOD_ERROR_RESPONSE(response), nullptr);
  return response->message;
}

FlValue* fl_method_error_response_get_details(FlMethodErrorResponse* response) {
  g_return_val_if_fail(FL_IS_METHOD_ERROR_RESPONSE(response), nullptr);
  return response->details;
}

// Carries no data: the type itself is the answer. Each call makes a new object that the caller
// owns.
FlMethodNotImplementedResponse* fl_method_not_implemented_response_new(void) {
  return FL_METHOD_NOT_IMPLEMENTED_RESPONSE(
      g_object_new(fl_method_not_implemented_response_get_type(), nullptr));
}
