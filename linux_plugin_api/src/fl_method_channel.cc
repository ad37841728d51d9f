#include <flutter_linux/fl_method_channel.h>

#include "linux_plugin_api/src/channel_core.h"
#include "linux_plugin_api/src/channel_reply.h"
#include "linux_plugin_api/src/fl_method_call_private.h"
#include "linux_plugin_api/src/fl_method_channel_private.h"
#include "linux_plugin_api/src/fl_method_codec_private.h"

struct _FlMethodChannel {
  GObject parent_instance;
  channel_core core;
  FlMethodCodec* codec;

  FlMethodChannelMethodCallHandler handler;
};

G_DEFINE_TYPE(FlMethodChannel, fl_method_channel, G_TYPE_OBJECT)

static void fl_method_channel_finalize(GObject* object) {
  FlMethodChannel* self = FL_METHOD_CHANNEL(object);
  // The messenger holds the channel while its handler is installed, so a channel that ends
  // has been replaced or removed there already.
  channel_core_clear(&self->core);
  g_clear_object(&self->codec);
  G_OBJECT_CLASS(fl_method_channel_parent_class)->finalize(object);
}

static void fl_method_channel_class_init(FlMethodChannelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fl_method_channel_finalize;
}

static void fl_method_channel_init(FlMethodChannel*) {}

// A message on the channel: a method call for the handler.
static void message_cb(FlBinaryMessenger* messenger,
                       const gchar* channel,
                       GBytes* message,
                       FlBinaryMessengerResponseHandle* response_handle,
                       gpointer user_data) {
  FlMethodChannel* self = FL_METHOD_CHANNEL(user_data);
  if (self->handler == nullptr) {
    fl_binary_messenger_send_response(messenger, response_handle, nullptr, nullptr);
    return;
  }
  g_autofree gchar* name = nullptr;
  g_autoptr(FlValue) args = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!fl_method_codec_decode_method_call(self->codec, message, &name, &args, &error)) {
    g_warning("undecodable method call on channel %s: %s", channel, error->message);
    fl_binary_messenger_send_response(messenger, response_handle, nullptr, nullptr);
    return;
  }
  g_autoptr(FlMethodCall) call = fl_method_call_new(name, args, self, response_handle);
  self->handler(self, call, self->core.user_data);
}

G_MODULE_EXPORT FlMethodChannel* fl_method_channel_new(FlBinaryMessenger* messenger,
                                                       const gchar* name,
                                                       FlMethodCodec* codec) {
  g_return_val_if_fail(FL_IS_BINARY_MESSENGER(messenger), nullptr);
  g_return_val_if_fail(name != nullptr, nullptr);
  g_return_val_if_fail(FL_IS_METHOD_CODEC(codec), nullptr);
  auto* self = FL_METHOD_CHANNEL(g_object_new(fl_method_channel_get_type(), nullptr));
  channel_core_init(&self->core, messenger, name);
  self->codec = FL_METHOD_CODEC(g_object_ref(codec));
  return self;
}

G_MODULE_EXPORT void fl_method_channel_set_method_call_handler(
    FlMethodChannel* self,
    FlMethodChannelMethodCallHandler handler,
    gpointer user_data,
    GDestroyNotify destroy_notify) {
  g_return_if_fail(FL_IS_METHOD_CHANNEL(self));
  self->handler = handler;
  // Keyed by name in the messenger: a NULL handler also removes one that another channel
  // object of this name installed.
  channel_core_set(&self->core, G_OBJECT(self), handler != nullptr ? message_cb : nullptr,
                   user_data, destroy_notify);
}

G_MODULE_EXPORT void fl_method_channel_invoke_method(FlMethodChannel* self,
                                                     const gchar* method,
                                                     FlValue* args,
                                                     GCancellable* cancellable,
                                                     GAsyncReadyCallback callback,
                                                     gpointer user_data) {
  g_return_if_fail(FL_IS_METHOD_CHANNEL(self));
  g_return_if_fail(method != nullptr);
  g_autoptr(GTask) task =
      callback != nullptr ? g_task_new(self, cancellable, callback, user_data) : nullptr;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GBytes) message = fl_method_codec_encode_method_call(self->codec, method, args, &error);
  if (message == nullptr) {
    if (task != nullptr) {
      g_task_return_error(task, g_steal_pointer(&error));
    } else {
      g_warning("cannot encode a call of %s on channel %s: %s", method, self->core.name,
                error->message);
    }
    return;
  }
  if (task == nullptr) {
    fl_binary_messenger_send_on_channel(self->core.messenger, self->core.name, message, cancellable,
                                        nullptr, nullptr);
    return;
  }
  channel_reply_send(self->core.messenger, self->core.name, message, cancellable, task);
}

G_MODULE_EXPORT FlMethodResponse* fl_method_channel_invoke_method_finish(FlMethodChannel* self,
                                                                         GAsyncResult* result,
                                                                         GError** error) {
  g_return_val_if_fail(FL_IS_METHOD_CHANNEL(self), nullptr);
  g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
  g_autoptr(GBytes) reply = channel_reply_finish(self->core.messenger, result, error);
  if (reply == nullptr) return nullptr;
  // The application answers with nothing at all when it has no handler for the method.
  if (g_bytes_get_size(reply) == 0) {
    return FL_METHOD_RESPONSE(fl_method_not_implemented_response_new());
  }
  return fl_method_codec_decode_response(self->codec, reply, error);
}

gboolean fl_method_channel_respond(FlMethodChannel* self,
                                   FlBinaryMessengerResponseHandle* response_handle,
                                   FlMethodResponse* response,
                                   GError** error) {
  g_autoptr(GBytes) reply = fl_method_codec_encode_response(self->codec, response, error);
  if (reply == nullptr) return FALSE;
  return fl_binary_messenger_send_response(self->core.messenger, response_handle, reply, error);
}
