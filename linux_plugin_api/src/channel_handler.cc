/*
 * Ties the plugin's user data to one installation in a messenger that the caller supplies.
 * channel_handler_set only swaps the user data; channel_handler_install numbers a record and
 * registers it with deliver and dropped. Replacing a handler together with its user data therefore
 * takes both calls.
 */
#include "linux_plugin_api/src/channel_handler.h"

namespace {

struct installation {
  GObject* channel;  // referenced
  channel_handler* handler;
  guint number;
  FlBinaryMessengerMessageHandler on_message;
};

void deliver(FlBinaryMessenger* messenger,
             const gchar* name,
             GBytes* message,
             FlBinaryMessengerResponseHandle* response_handle,
             gpointer data) {
  auto* i = static_cast<installation*>(data);
  i->on_message(messenger, name, message, response_handle, i->channel);
}

void dropped(gpointer data) {
  auto* i = static_cast<installation*>(data);
  // If record 3 is dropped when installed is already 4, the user data belongs to the newer
  // installation and stays. The unref must follow, as the handler lives inside the channel.
  if (i->handler->installed == i->number) channel_handler_release(i->handler);
  g_object_unref(i->channel);
  g_free(i);
}

}  // namespace

void channel_handler_release(channel_handler* handler) {
  GDestroyNotify destroy_notify = handler->destroy_notify;
  gpointer user_data = handler->user_data;
  // Cleared first, so that a nested call from destroy_notify finds nothing to release again.
  handler->destroy_notify = nullptr;
  handler->user_data = nullptr;
  if (destroy_notify != nullptr) destroy_notify(user_data);
}

void channel_handler_set(channel_handler* handler,
                         gpointer user_data,
                         GDestroyNotify destroy_notify) {
  channel_handler_release(handler);
  handler->user_data = user_data;
  handler->destroy_notify = destroy_notify;
}

void channel_handler_install(channel_handler* handler,
                             GObject* channel,
                             FlBinaryMessenger* messenger,
                             const gchar* name,
                             FlBinaryMessengerMessageHandler on_message) {
  auto* i = g_new(installation, 1);
  *i = {G_OBJECT(g_object_ref(channel)), handler, ++handler->installed, on_message};
  fl_binary_messenger_set_message_handler_on_channel(messenger, name, deliver, i, dropped);
}
