// FlBasicMessageChannel: values over one channel of a messenger, encoded with a message
// codec, each incoming value answered with one value. Setting a handler keeps the channel
// alive through the messenger, as for method channels.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_BASIC_MESSAGE_CHANNEL_H_
#define FLUTTER_LINUX_FL_BASIC_MESSAGE_CHANNEL_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <gio/gio.h>
#include <glib-object.h>
#include <gmodule.h>

#include "fl_binary_messenger.h"
#include "fl_message_codec.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlBasicMessageChannel,
                     fl_basic_message_channel,
                     FL,
                     BASIC_MESSAGE_CHANNEL,
                     GObject)

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlBasicMessageChannelResponseHandle,
                     fl_basic_message_channel_response_handle,
                     FL,
                     BASIC_MESSAGE_CHANNEL_RESPONSE_HANDLE,
                     GObject)

// Called for each incoming value; `message` and `response_handle` are lent for the call.
typedef void (*FlBasicMessageChannelMessageHandler)(
    FlBasicMessageChannel* channel,
    FlValue* message,
    FlBasicMessageChannelResponseHandle* response_handle,
    gpointer user_data);

// A new channel `name` on `messenger`; it keeps references to both `messenger` and `codec`.
G_MODULE_EXPORT
FlBasicMessageChannel* fl_basic_message_channel_new(FlBinaryMessenger* messenger,
                                                    const gchar* name,
                                                    FlMessageCodec* codec);

// Sets, replaces or (handler NULL) removes the message handler; the previous
// `destroy_notify` runs on its `user_data` then, and when the engine shuts down.
G_MODULE_EXPORT
void fl_basic_message_channel_set_message_handler(
    FlBasicMessageChannel* channel,
    FlBasicMessageChannelMessageHandler handler,
    gpointer user_data,
    GDestroyNotify destroy_notify);

// Answers one incoming value with `message` (lent; NULL is null).
G_MODULE_EXPORT
gboolean fl_basic_message_channel_respond(
    FlBasicMessageChannel* channel,
    FlBasicMessageChannelResponseHandle* response_handle,
    FlValue* message,
    GError** error);

// Sends `message` (lent; NULL is null). Without a `callback` the reply is dropped.
G_MODULE_EXPORT
void fl_basic_message_channel_send(FlBasicMessageChannel* channel,
                                   FlValue* message,
                                   GCancellable* cancellable,
                                   GAsyncReadyCallback callback,
                                   gpointer user_data);

// The decoded reply (the caller's; an empty reply is null) or NULL and `error`.
G_MODULE_EXPORT
FlValue* fl_basic_message_channel_send_finish(FlBasicMessageChannel* channel,
                                              GAsyncResult* result,
                                              GError** error);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_BASIC_MESSAGE_CHANNEL_H_
