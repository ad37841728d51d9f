/*
 * Carries FlValue messages in both directions over one named messenger channel, using a codec to
 * turn them into bytes and back. Incoming messages reach message_cb, which decodes them and calls
 * the plugin's handler with a response handle for fl_basic_message_channel_respond. Outgoing ones
 * are encoded by fl_basic_message_channel_send, and the reply is decoded in
 * fl_basic_message_channel_send_finish. The channel_core holds the messenger, the name and the
 * handler's user data; the handler itself sits in the channel.
 */
#include <flutter_linux/fl_basic_message_channel.h>

#include "linux_plugin_api/src/channel_core.h"
#include "linux_plugin_api/src/channel_reply.h"

struct _FlBasicMessageChannel {
  GObject parent_instance;
  channel_core core;
  FlMessageCodec* codec;

  // NULL while no handler is set; its user data is kept in core.
  FlBasicMessageChannelMessageHandler handler;
};

// Wraps the messenger's handle in a type of its own, which a plugin can reference to answer after
// its handler has returned.
struct _FlBasicMessageChannelResponseHandle {
  GObject parent_instance;
  FlBinaryMessengerResponseHandle* response_handle;
};

G_DEFINE_TYPE(FlBasicMessageChannel, fl_basic_message_channel, G_TYPE_OBJECT)
G_DEFINE_TYPE(FlBasicMessageChannelResponseHandle,
              fl_basic_message_channel_response_handle,
              G_TYPE_OBJECT)

static void fl_basic_message_channel_response_handle_finalize(GObject* object) {
  auto* self = FL_BASIC_MESSAGE_CHANNEL_RESPONSE_HANDLE(object);
  // Dropped unanswered, the messenger's handle answers with an empty reply.
  g_clear_object(&self->response_handle);
  // Chained up last, once the fields of this type are released.
  G_OBJECT_CLASS(fl_basic_message_channel_response_handle_parent_class)->finalize(object);
}

static void fl_basic_message_channel_response_handle_class_init(
    FlBasicMessageChannelResponseHandleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fl_basic_message_channel_response_handle_finalize;
}

static void fl_basic_message_channel_response_handle_init(FlBasicMessageChannelResponseHandle*) {}

static void fl_basic_message_channel_finalize(GObject* object) {
  FlBasicMessageChannel* self = FL_BASIC_MESSAGE_CHANNEL(object);
  // As for method channels: the messenger no longer holds a channel that ends.
  channel_core_clear(&self->core);
  g_clear_object(&self->codec);
  G_OBJECT_CLASS(fl_basic_message_channel_parent_class)->finalize(object);
}

static void fl_basic_message_channel_class_init(FlBasicMessageChannelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fl_basic_message_channel_finalize;
}

static void fl_basic_message_channel_init(FlBasicMessageChannel*) {}

// Runs for each message while the channel is installed; user_data is the channel, passed on by the
// core's deliver. Every path that does not reach the handler sends a response without bytes, so
// that the sender is not left waiting.
static void message_cb(FlBinaryMessenger* messenger,
                       const gchar* channel,
                       GBytes* message,
                       FlBinaryMessengerResponseHandle* response_handle,
                       gpointer user_data) {
  FlBasicMessageChannel* self = FL_BASIC_MESSAGE_CHANNEL(user_data);
  if (self->handler == nullptr) {
    fl_binary_messenger_send_response(messenger, response_handle, nullptr, nullptr);
    return;
  }
  g_autoptr(GError) error = nullptr;
  g_autoptr(FlValue) value = fl_message_codec_decode_message(self->codec, message, &error);
  // The warning reads error->message, so a codec that returns NULL has to set the error.
  if (value == nullptr) {
    g_warning("undecodable message on channel %s: %s", channel, error->message);
    fl_binary_messenger_send_response(messenger, response_handle, nullptr, nullptr);
    return;
  }
  auto* handle = FL_BASIC_MESSAGE_CHANNEL_RESPONSE_HANDLE(
      g_object_new(fl_basic_message_channel_response_handle_get_type(), nullptr));
  // The wrapper takes its own reference, since the plugin may keep it beyond this call.
  handle->response_handle = FL_BINARY_MESSENGER_RESPONSE_HANDLE(g_object_ref(response_handle));
  // The value is lent: it is unreferenced when this function returns, so a handler that needs it
  // later takes its own reference.
  self->handler(self, value, handle, self->core.user_data);
  // Unless the handler kept a reference, this ends the wrapper, and a message not yet answered
  // gets its empty reply now.
  g_object_unref(handle);
}

// References the messenger and the codec and copies the name, so the caller may let go of all
// three. No handler is installed yet; sending works without one.
G_MODULE_EXPORT FlBasicMessageChannel* fl_basic_message_channel_new(FlBinaryMessenger* messenger,
                                                                    const gchar* name,
                                                                    FlMessageCodec* codec) {
  g_return_val_if_fail(FL_IS_BINARY_MESSENGER(messenger), nullptr);
  g_return_val_if_fail(name != nullptr, nullptr);
  g_return_val_if_fail(FL_IS_MESSAGE_CODEC(codec), nullptr);
  auto* self =
      FL_BASIC_MESSAGE_CHANNEL(g_object_new(fl_basic_message_channel_get_type(), nullptr));
  channel_core_init(&self->core, messenger, name);
  self->codec = FL_MESSAGE_CODEC(g_object_ref(codec));
  return self;
}

G_MODULE_EXPORT void fl_basic_message_channel_set_message_handler(
    FlBasicMessageChannel* self,
    FlBasicMessageChannelMessageHandler handler,
    gpointer user_data,
    GDestroyNotify destroy_notify) {
  g_return_if_fail(FL_IS_BASIC_MESSAGE_CHANNEL(self));
  self->handler = handler;
  // Keyed by name in the messenger: a NULL handler also removes one that another channel
  // object of this name installed.
  channel_core_set(&self->core, G_OBJECT(self), handler != nullptr ? message_cb : nullptr,
                   user_data, destroy_notify);
}

// Encodes the message and answers through the messenger's handle. It may be called during the
// handler or later, as long as the plugin holds the response handle.
G_MODULE_EXPORT gboolean fl_basic_message_channel_respond(
    FlBasicMessageChannel* self,
    FlBasicMessageChannelResponseHandle* response_handle,
    FlValue* message,
    GError** error) {
  g_return_val_if_fail(FL_IS_BASIC_MESSAGE_CHANNEL(self), FALSE);
  g_return_val_if_fail(FL_IS_BASIC_MESSAGE_CHANNEL_RESPONSE_HANDLE(response_handle), FALSE);
  g_return_val_if_fail(response_handle->response_handle != nullptr, FALSE);
  g_autoptr(GBytes) reply = fl_message_codec_encode_message(self->codec, message, error);
  // An encoding failure leaves the handle unanswered, so the caller can still respond with another
  // value.
  if (reply == nullptr) return FALSE;
  return fl_binary_messenger_send_response(self->core.messenger, response_handle->response_handle,
                                           reply, error);
}

// With a callback, failures and the reply both arrive through a GTask. Without one there is no
// task: the reply is not asked for, and an encoding failure is only logged.
G_MODULE_EXPORT void fl_basic_message_channel_send(FlBasicMessageChannel* self,
                                                   FlValue* message,
                                                   GCancellable* cancellable,
                                                   GAsyncReadyCallback callback,
                                                   gpointer user_data) {
  g_return_if_fail(FL_IS_BASIC_MESSAGE_CHANNEL(self));
  // The task references the channel as its source object, which keeps it alive until the reply has
  // been handled.
  g_autoptr(GTask) task =
      callback != nullptr ? g_task_new(self, cancellable, callback, user_data) : nullptr;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GBytes) bytes = fl_message_codec_encode_message(self->codec, message, &error);
  if (bytes == nullptr) {
    if (task != nullptr) {
      // g_task_return_error takes ownership of the error, hence the steal.
      g_task_return_error(task, g_steal_pointer(&error));
    } else {
      g_warning("cannot encode a message on channel %s: %s", self->core.name, error->message);
    }
    return;
  }
  if (task == nullptr) {
    fl_binary_messenger_send_on_channel(self->core.messenger, self->core.name, bytes, cancellable,
                                        nullptr, nullptr);
    return;
  }
  // The callee takes its own reference to the task, so the automatic unref at the end of this
  // function does not end it.
  channel_reply_send(self->core.messenger, self->core.name, bytes, cancellable, task);
}

G_MODULE_EXPORT FlValue* fl_basic_message_channel_send_finish(FlBasicMessageChannel* self,
                                                              GAsyncResult* result,
                                                              GError** error) {
  g_return_val_if_fail(FL_IS_BASIC_MESSAGE_CHANNEL(self), nullptr);
  // Accepts only a task whose source object is this channel, which rejects a result that came from
  // another one.
  g_return_val_if_fail(g_task_is_valid(result, self), nullptr);
  g_autoptr(GBytes) reply = channel_reply_finish(self->core.messenger, result, error);
  if (reply == nullptr) return nullptr;
  // The application answers with nothing at all when it has no handler or its handler
  // returns null.
  if (g_bytes_get_size(reply) == 0) return fl_value_new_null();
  return fl_message_codec_decode_message(self->codec, reply, error);
}
