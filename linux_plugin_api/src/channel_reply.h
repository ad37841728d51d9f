// How a channel awaits the application's reply to what it sent: the channel's own task (its
// source object is the channel, as its callers expect) carries the messenger's result, and
// finishing it gives the reply's bytes.
//
// Thread safety: main thread.
#pragma once

#include <flutter_linux/fl_binary_messenger.h>

// Sends `message` on `name`, completing `task` (referenced) with the messenger's result.
void channel_reply_send(FlBinaryMessenger* messenger,
                        const gchar* name,
                        GBytes* message,
                        GCancellable* cancellable,
                        GTask* task);

// The reply's bytes (the caller's) of a task completed by channel_reply_send, or NULL and
// `error`.
GBytes* channel_reply_finish(FlBinaryMessenger* messenger, GAsyncResult* result, GError** error);
