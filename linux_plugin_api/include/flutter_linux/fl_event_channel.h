// FlEventChannel: a stream of events to the application over one channel. The application
// starts and stops listening with the method calls "listen" and "cancel", which the
// channel answers (with success when no stream handler is set); each event, stream error
// and the end of the stream is one message of its own. The channel stays alive through the
// messenger until another channel of its name replaces it or the engine shuts down.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_EVENT_CHANNEL_H_
#define FLUTTER_LINUX_FL_EVENT_CHANNEL_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <gio/gio.h>
#include <glib-object.h>
#include <gmodule.h>

#include "fl_binary_messenger.h"
#include "fl_method_codec.h"
#include "fl_method_response.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlEventChannel, fl_event_channel, FL, EVENT_CHANNEL, GObject)

// Called when the application listens or cancels; returns NULL to accept, or a new error
// response (the channel takes it) to refuse.
typedef FlMethodErrorResponse* (*FlEventChannelHandler)(FlEventChannel* channel,
                                                        FlValue* args,
                                                        gpointer user_data);

// A new channel `name` on `messenger`; it keeps references to both `messenger` and `codec`.
G_MODULE_EXPORT
FlEventChannel* fl_event_channel_new(FlBinaryMessenger* messenger,
                                     const gchar* name,
                                     FlMethodCodec* codec);

// Sets the listen and cancel handlers (either may be NULL) with their shared `user_data`;
// the previous `destroy_notify` runs on its `user_data` then.
G_MODULE_EXPORT
void fl_event_channel_set_stream_handlers(FlEventChannel* channel,
                                          FlEventChannelHandler listen_handler,
                                          FlEventChannelHandler cancel_handler,
                                          gpointer user_data,
                                          GDestroyNotify destroy_notify);

// Sends `event` (lent).
G_MODULE_EXPORT
gboolean fl_event_channel_send(FlEventChannel* channel,
                               FlValue* event,
                               GCancellable* cancellable,
                               GError** error);

// Sends a stream error; `message` and `details` may be NULL.
G_MODULE_EXPORT
gboolean fl_event_channel_send_error(FlEventChannel* channel,
                                     const gchar* code,
                                     const gchar* message,
                                     FlValue* details,
                                     GCancellable* cancellable,
                                     GError** error);

// Ends the stream; nothing may be sent after it.
G_MODULE_EXPORT
gboolean fl_event_channel_send_end_of_stream(FlEventChannel* channel,
                                             GCancellable* cancellable,
                                             GError** error);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_EVENT_CHANNEL_H_
