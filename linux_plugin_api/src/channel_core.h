// What the three channel types share: their messenger and name, their installation in the
// messenger, and the user data of the plugin's handler that comes with it.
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

struct channel_core {
  FlBinaryMessenger* messenger;  // referenced
  gchar* name;
  gpointer user_data;
  GDestroyNotify destroy_notify;
  guint installed;  // counts installations, so that a stale one releases nothing
};

// References `messenger` and copies `name`.
void channel_core_init(channel_core* core, FlBinaryMessenger* messenger, const gchar* name);

// Releases the user data, the messenger and the name.
void channel_core_clear(channel_core* core);

// Keeps `user_data` with `destroy_notify` as the handler's, after releasing the previous one.
void channel_core_keep(channel_core* core, gpointer user_data, GDestroyNotify destroy_notify);

// Keeps the user data, then installs `channel` for the name with `on_message` (which receives
// `channel` as its user data), or with `on_message` NULL removes whatever is installed for
// the name, also through another channel object. `core` lives inside `channel`.
void channel_core_set(channel_core* core,
                      GObject* channel,
                      FlBinaryMessengerMessageHandler on_message,
                      gpointer user_data,
                      GDestroyNotify destroy_notify);

// Runs the handler's destroy_notify, once.
void channel_core_release(channel_core* core);
