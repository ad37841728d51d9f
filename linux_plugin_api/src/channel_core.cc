/*
 * Connects a channel to its messenger and ties the plugin's user data to that connection.
 * channel_core_set stores the user data, then hands the messenger a heap record, which deliver
 * unpacks for each message and dropped frees. The record's number, compared with core->installed,
 * tells whether the stored user data still belongs to it.
 */
#include "linux_plugin_api/src/channel_core.h"

namespace {

struct installation {
  GObject* channel;  // referenced
  channel_core* core;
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
  // When a handler is set twice, the second call raises installed to 2 before the messenger drops
  // record 1; 1 != 2 leaves the new user data alone. The release comes before the unref, which can
  // free the channel and the core inside it.
  if (i->core->installed == i->number) channel_core_release(i->core);
  g_object_unref(i->channel);
  g_free(i);
}

}  // namespace

void channel_core_init(channel_core* core, FlBinaryMessenger* messenger, const gchar* name) {
  core->messenger = FL_BINARY_MESSENGER(g_object_ref(messenger));
  core->name = g_strdup(name);
}

void channel_core_clear(channel_core* core) {
  channel_core_release(core);
  g_clear_object(&core->messenger);
  g_clear_pointer(&core->name, g_free);
}

void channel_core_release(channel_core* core) {
  GDestroyNotify destroy_notify = core->destroy_notify;
  gpointer user_data = core->user_data;
  // Emptied before the call, since destroy_notify may drop the channel's last reference and its
  // finalizer comes back here.
  core->destroy_notify = nullptr;
  core->user_data = nullptr;
  if (destroy_notify != nullptr) destroy_notify(user_data);
}

void channel_core_keep(channel_core* core, gpointer user_data, GDestroyNotify destroy_notify) {
  channel_core_release(core);
  core->user_data = user_data;
  core->destroy_notify = destroy_notify;
}

void channel_core_set(channel_core* core,
                      GObject* channel,
                      FlBinaryMessengerMessageHandler on_message,
                      gpointer user_data,
                      GDestroyNotify destroy_notify) {
  channel_core_keep(core, user_data, destroy_notify);
  if (on_message == nullptr) {
    fl_binary_messenger_set_message_handler_on_channel(core->messenger, core->name, nullptr,
                                                       nullptr, nullptr);
    return;
  }
  auto* i = g_new(installation, 1);
  *i = {G_OBJECT(g_object_ref(channel)), core, ++core->installed, on_message};
  fl_binary_messenger_set_message_handler_on_channel(core->messenger, core->name, deliver, i,
                                                     dropped);
}
