#include <flutter_linux/fl_event_channel.h>

#include "linux_plugin_api/src/channel_core.h"
#include "linux_plugin_api/src/fl_method_codec_private.h"

struct _FlEventChannel {
  GObject parent_instance;
  channel_core core;
  FlMethodCodec* codec;

  FlEventChannelHandler listen_handler;
  FlEventChannelHandler cancel_handler;
};

G_DEFINE_TYPE(FlEventChannel, fl_event_channel, G_TYPE_OBJECT)

static void fl_event_channel_finalize(GObject* object) {
  FlEventChannel* self = FL_EVENT_CHANNEL(object);
  channel_core_clear(&self->core);
  g_clear_object(&self->codec);
  G_OBJECT_CLASS(fl_event_channel_parent_class)->finalize(object);
}

static void fl_event_channel_class_init(FlEventChannelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fl_event_channel_finalize;
}

static void fl_event_channel_init(FlEventChannel*) {}

// "listen" and "cancel" from the application: the stream handler's verdict, or success when
// there is none.
static void message_cb(FlBinaryMessenger* messenger,
                       const gchar* channel,
                       GBytes* message,
                       FlBinaryMessengerResponseHandle* response_handle,
                       gpointer user_data) {
  FlEventChannel* self = FL_EVENT_CHANNEL(user_data);
  g_autofree gchar* method = nullptr;
  g_autoptr(FlValue) args = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!fl_method_codec_decode_method_call(self->codec, message, &method, &args, &error)) {
    g_warning("undecodable method call on event channel %s: %s", channel, error->message);
    fl_binary_messenger_send_response(messenger, response_handle, nullptr, nullptr);
    return;
  }
  FlEventChannelHandler handler = nullptr;
  if (g_strcmp0(method, "listen") == 0) {
    handler = self->listen_handler;
  } else if (g_strcmp0(method, "cancel") == 0) {
    handler = self->cancel_handler;
  } else {
    fl_binary_messenger_send_response(messenger, response_handle, nullptr, nullptr);
    return;
  }
  g_autoptr(FlMethodErrorResponse) refusal =
      handler != nullptr ? handler(self, args, self->core.user_data) : nullptr;
  g_autoptr(GBytes) reply =
      refusal != nullptr
          ? fl_method_codec_encode_error_envelope(self->codec,
                                               fl_method_error_response_get_code(refusal),
                                               fl_method_error_response_get_message(refusal),
                                               fl_method_error_response_get_details(refusal),
                                               &error)
          : fl_method_codec_encode_success_envelope(self->codec, nullptr, &error);
  if (reply == nullptr) {
    g_warning("cannot answer %s on event channel %s: %s", method, channel, error->message);
    g_clear_error(&error);
  }
  if (!fl_binary_messenger_send_response(messenger, response_handle, reply, &error)) {
    g_warning("cannot answer %s on event channel %s: %s", method, channel, error->message);
  }
}

G_MODULE_EXPORT FlEventChannel* fl_event_channel_new(FlBinaryMessenger* messenger,
                                                     const gchar* name,
                                                     FlMethodCodec* codec) {
  g_return_val_if_fail(FL_IS_BINARY_MESSENGER(messenger), nullptr);
  g_return_val_if_fail(name != nullptr, nullptr);
  g_return_val_if_fail(FL_IS_METHOD_CODEC(codec), nullptr);
  auto* self = FL_EVENT_CHANNEL(g_object_new(fl_event_channel_get_type(), nullptr));
  channel_core_init(&self->core, messenger, name);
  self->codec = FL_METHOD_CODEC(g_object_ref(codec));
  // Answered from the start: plugins send events without ever setting stream handlers, and
  // the application's listen must still succeed.
  channel_core_set(&self->core, G_OBJECT(self), message_cb, nullptr, nullptr);
  return self;
}

G_MODULE_EXPORT void fl_event_channel_set_stream_handlers(FlEventChannel* self,
                                                          FlEventChannelHandler listen_handler,
                                                          FlEventChannelHandler cancel_handler,
                                                          gpointer user_data,
                                                          GDestroyNotify destroy_notify) {
  g_return_if_fail(FL_IS_EVENT_CHANNEL(self));
  channel_core_keep(&self->core, user_data, destroy_notify);
  self->listen_handler = listen_handler;
  self->cancel_handler = cancel_handler;
}

// Sends one envelope of the stream; NULL `message` is the end of the stream.
static gboolean send_envelope(FlEventChannel* self, GBytes* message) {
  fl_binary_messenger_send_on_channel(self->core.messenger, self->core.name, message, nullptr,
                                      nullptr, nullptr);
  return TRUE;
}

G_MODULE_EXPORT gboolean fl_event_channel_send(FlEventChannel* self,
                                               FlValue* event,
                                               GCancellable*,
                                               GError** error) {
  g_return_val_if_fail(FL_IS_EVENT_CHANNEL(self), FALSE);
  g_autoptr(GBytes) message = fl_method_codec_encode_success_envelope(self->codec, event, error);
  if (message == nullptr) return FALSE;
  return send_envelope(self, message);
}

G_MODULE_EXPORT gboolean fl_event_channel_send_error(FlEventChannel* self,
                                                     const gchar* code,
                                                     const gchar* message,
                                                     FlValue* details,
                                                     GCancellable*,
                                                     GError** error) {
  g_return_val_if_fail(FL_IS_EVENT_CHANNEL(self), FALSE);
  g_return_val_if_fail(code != nullptr, FALSE);
  g_autoptr(GBytes) envelope =
      fl_method_codec_encode_error_envelope(self->codec, code, message, details, error);
  if (envelope == nullptr) return FALSE;
  return send_envelope(self, envelope);
}

G_MODULE_EXPORT gboolean fl_event_channel_send_end_of_stream(FlEventChannel* self,
                                                             GCancellable*,
                                                             GError**) {
  g_return_val_if_fail(FL_IS_EVENT_CHANNEL(self), FALSE);
  return send_envelope(self, nullptr);
}
