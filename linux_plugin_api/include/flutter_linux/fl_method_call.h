// FlMethodCall: one call of a method from the application on a method channel: its name,
// its arguments, and the means to answer it, exactly once. A call dropped unanswered is
// answered "not implemented" for it.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_METHOD_CALL_H_
#define FLUTTER_LINUX_FL_METHOD_CALL_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <glib-object.h>
#include <gmodule.h>

#include "fl_method_response.h"
#include "fl_value.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlMethodCall, fl_method_call, FL, METHOD_CALL, GObject)

// The method's name, lent.
G_MODULE_EXPORT
const gchar* fl_method_call_get_name(FlMethodCall* method_call);

// The call's arguments, lent; NULL for a JSON call without "args".
G_MODULE_EXPORT
FlValue* fl_method_call_get_args(FlMethodCall* method_call);

// Answers with `response`, which stays the caller's.
G_MODULE_EXPORT
gboolean fl_method_call_respond(FlMethodCall* method_call,
                                FlMethodResponse* response,
                                GError** error);

// Answers with success and `result` (lent; NULL is null).
G_MODULE_EXPORT
gboolean fl_method_call_respond_success(FlMethodCall* method_call,
                                        FlValue* result,
                                        GError** error);

// Answers with an error; `message` and `details` may be NULL and are lent.
G_MODULE_EXPORT
gboolean fl_method_call_respond_error(FlMethodCall* method_call,
                                      const gchar* code,
                                      const gchar* message,
                                      FlValue* details,
                                      GError** error);

// Answers that the method is not implemented.
G_MODULE_EXPORT
gboolean fl_method_call_respond_not_implemented(FlMethodCall* method_call,
                                                GError** error);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_METHOD_CALL_H_
