// FlMethodResponse: the answer to a method call, one of three final subclasses: success
// (with a result), error (code, optional message and details) and not implemented. The
// constructors copy texts and add their own references to values, so callers keep theirs.
//
// Threading: immutable once made; any thread.
#ifndef FLUTTER_LINUX_FL_METHOD_RESPONSE_H_
#define FLUTTER_LINUX_FL_METHOD_RESPONSE_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "Include <flutter_linux/flutter_linux.h> instead of this header."
#endif

#include <glib-object.h>
#include <gmodule.h>

#include "fl_value.h"

G_BEGIN_DECLS

#define FL_METHOD_RESPONSE_ERROR fl_method_response_error_quark()

typedef enum {
  FL_METHOD_RESPONSE_ERROR_FAILED,
  FL_METHOD_RESPONSE_ERROR_REMOTE_ERROR,
  FL_METHOD_RESPONSE_ERROR_NOT_IMPLEMENTED,
} FlMethodResponseError;

G_MODULE_EXPORT GQuark fl_method_response_error_quark(void) G_GNUC_CONST;

G_MODULE_EXPORT
G_DECLARE_DERIVABLE_TYPE(FlMethodResponse, fl_method_response, FL, METHOD_RESPONSE, GObject)

struct _FlMethodResponseClass {
  GObjectClass parent_class;
};

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlMethodSuccessResponse, fl_method_success_response, FL,
                     METHOD_SUCCESS_RESPONSE, FlMethodResponse)

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlMethodErrorResponse, fl_method_error_response, FL, METHOD_ERROR_RESPONSE,
                     FlMethodResponse)

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlMethodNotImplementedResponse, fl_method_not_implemented_response, FL,
                     METHOD_NOT_IMPLEMENTED_RESPONSE, FlMethodResponse)

// The result of a success response, borrowed (the response's own; never released by the
// caller), NULL when it was made with NULL. For an error response NULL and
// FL_METHOD_RESPONSE_ERROR_REMOTE_ERROR; for not implemented NULL and
// FL_METHOD_RESPONSE_ERROR_NOT_IMPLEMENTED.
G_MODULE_EXPORT FlValue* fl_method_response_get_result(FlMethodResponse* response,
                                                       GError** error);

// A success response holding its own reference to `result`; NULL stays NULL and is sent
// as the null value.
G_MODULE_EXPORT FlMethodSuccessResponse* fl_method_success_response_new(FlValue* result);

// The borrowed result; NULL when the response was made with NULL.
G_MODULE_EXPORT FlValue* fl_method_success_response_get_result(FlMethodSuccessResponse* response);

// An error response; `code` and `message` (may be NULL) are copied, `details` (may be NULL)
// gets a reference of the response's own.
G_MODULE_EXPORT FlMethodErrorResponse* fl_method_error_response_new(const gchar* code,
                                                                    const gchar* message,
                                                                    FlValue* details);

// Borrowed parts of an error response; the message and details may be NULL.
G_MODULE_EXPORT const gchar* fl_method_error_response_get_code(FlMethodErrorResponse* response);
G_MODULE_EXPORT const gchar* fl_method_error_response_get_message(
    FlMethodErrorResponse* response);
G_MODULE_EXPORT FlValue* fl_method_error_response_get_details(FlMethodErrorResponse* response);

// The answer that the method is not implemented.
G_MODULE_EXPORT FlMethodNotImplementedResponse* fl_method_not_implemented_response_new(void);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_METHOD_RESPONSE_H_
