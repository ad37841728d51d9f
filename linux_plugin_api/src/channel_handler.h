// A channel's installation in the messenger, and the user data of the plugin's handler that
// comes with it.
//
// While installed, the messenger holds the channel, so a plugin may drop its channel object
// right after setting a handler. When the messenger lets the installation go (another
// channel object of the name replaced or removed it, or the engine shut down) the plugin's
// user data is released too, unless the channel has set a newer handler since: plugins hand
// a reference to themselves as user data and keep the channel, a cycle that only this
// release breaks.
//
// Thread safety: main thread.
#pragma once

#include <flutter_linux/fl_binary_messenger.h>

struct channel_handler {
  gpointer user_data;
  GDestroyNotify destroy_notify;
  guint installed;  // counts installations, so that a stale one releases nothing
};

// Keeps `user_data` with `destroy_notify` as the handler's, after releasing the previous one.
void channel_handler_set(channel_handler* handler,
                         gpointer user_data,
                         GDestroyNotify destroy_notify);

// Runs the handler's destroy_notify, once.
void channel_handler_release(channel_handler* handler);

// Installs `on_message` for `name`; it receives `channel` as its user data. `handler` lives
// inside `channel`.
void channel_handler_install(channel_handler* handler,
                             GObject* channel,
                             FlBinaryMessenger* messenger,
                             const gchar* name,
                             FlBinaryMessengerMessageHandler on_message);
