// FlMethodChannel: method calls by name over one channel of a messenger, encoded with a
// method codec: calls from the application go to one handler; calls to the application may
// await its response. Setting a handler keeps the channel alive through the messenger until
// the handler is replaced or removed (also through another channel object of the same name)
// or the engine shuts down, so a plugin may drop its channel right after setting it up.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_METHOD_CHANNEL_H_
#define FLUTTER_LINUX_FL_METHOD_CHANNEL_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <gio/gio.h>
#include <glib-object.h>
#include <gmodule.h>

#include "fl_binary_messenger.h"
#include "fl_method_call.h"
#include "fl_method_codec.h"
#include "fl_method_response.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlMethodChannel, fl_method_channel, FL, METHOD_CHANNEL, GObject)

// Called for each method call; answer through fl_method_call_respond*, keeping a reference
// to `method_call` to answer later.
typedef void (*FlMethodChannelMethodCallHandler)(FlMethodChannel* channel,
                                                 FlMethodCall* method_call,
                                                 gpointer user_data);

// A new channel `name` on `messenger`; it keeps references to both `messenger` and `codec`.
G_MODULE_EXPORT
FlMethodChannel* fl_method_channel_new(FlBinaryMessenger* messenger,
                                       const gchar* name,
                                       FlMethodCodec* codec);

// Sets, replaces or (handler NULL) removes the call handler; the previous `destroy_notify`
// runs on its `user_data` then, and when the engine shuts down.
G_MODULE_EXPORT
void fl_method_channel_set_method_call_handler(
    FlMethodChannel* channel,
    FlMethodChannelMethodCallHandler handler,
    gpointer user_data,
    GDestroyNotify destroy_notify);

// Calls `method` with `args` (lent; may be NULL) in the application. Without a `callback`
// the response is dropped.
G_MODULE_EXPORT
void fl_method_channel_invoke_method(FlMethodChannel* channel,
                                     const gchar* method,
                                     FlValue* args,
                                     GCancellable* cancellable,
                                     GAsyncReadyCallback callback,
                                     gpointer user_data);

// The response (the caller's) or NULL and `error`.
G_MODULE_EXPORT
FlMethodResponse* fl_method_channel_invoke_method_finish(
    FlMethodChannel* channel,
    GAsyncResult* result,
    GError** error);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_METHOD_CHANNEL_H_
