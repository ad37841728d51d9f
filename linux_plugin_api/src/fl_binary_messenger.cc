// The FlBinaryMessenger interface and the response handle base: thin dispatchers to the
// interface's slots, checked as GLib checks its arguments.
#include <flutter_linux/fl_binary_messenger.h>

// Defines the function that returns this error domain. Quarks are interned, so each call gives the
// same value and g_error_matches can compare it.
G_DEFINE_QUARK(fl_binary_messenger_codec_error_quark, fl_binary_messenger_codec_error)

G_DEFINE_INTERFACE(FlBinaryMessenger, fl_binary_messenger, G_TYPE_OBJECT)

static void fl_binary_messenger_default_init(FlBinaryMessengerInterface*) {}

// Derivable without slots of its own: subclasses carry the state.
G_DEFINE_TYPE(FlBinaryMessengerResponseHandle, fl_binary_messenger_response_handle, G_TYPE_OBJECT)

static void fl_binary_messenger_response_handle_class_init(FlBinaryMessengerResponseHandleClass*) {}

static void fl_binary_messenger_response_handle_init(FlBinaryMessengerResponseHandle*) {}

// A NULL handler is passed on like any other; channel_core_set uses it to remove what is installed
// under the name. If a check fails, the slot is not reached and destroy_notify does not run, so
// user_data stays with the caller.
G_MODULE_EXPORT void fl_binary_messenger_set_message_handler_on_channel(
    FlBinaryMessenger* self,
    const gchar* channel,
    FlBinaryMessengerMessageHandler handler,
    gpointer user_data,
    GDestroyNotify destroy_notify) {
  g_return_if_fail(FL_IS_BINARY_MESSENGER(self));
  g_return_if_fail(channel != nullptr);
  // The interface's default_init fills in no fallbacks, so an implementation must provide each
  // slot that gets called.
  FL_BINARY_MESSENGER_GET_IFACE(self)->set_message_handler_on_channel(
      self, channel, handler, user_data, destroy_notify);
}

// The response may be NULL, which the basic message channel sends when it has nothing to answer.
G_MODULE_EXPORT gboolean fl_binary_messenger_send_response(
    FlBinaryMessenger* self,
    FlBinaryMessengerResponseHandle* response_handle,
    GBytes* response,
    GError** error) {
  g_return_val_if_fail(FL_IS_BINARY_MESSENGER(self), FALSE);
  // A failed check returns FALSE without setting error, so FALSE alone does not promise a GError.
  // Any subclass of the handle base passes; recognising its own kind is up to the implementation.
  g_return_val_if_fail(FL_IS_BINARY_MESSENGER_RESPONSE_HANDLE(response_handle), FALSE);
  return FL_BINARY_MESSENGER_GET_IFACE(self)->send_response(self, response_handle, response,
                                                            error);
}

// The callback may be NULL when no reply is wanted. If a check fails, the callback is not called,
// so a task waiting for it would not complete.
G_MODULE_EXPORT void fl_binary_messenger_send_on_channel(FlBinaryMessenger* self,
                                                         const gchar* channel,
                                                         GBytes* message,
                                                         GCancellable* cancellable,
                                                         GAsyncReadyCallback callback,
                                                         gpointer user_data) {
  g_return_if_fail(FL_IS_BINARY_MESSENGER(self));
  g_return_if_fail(channel != nullptr);
  FL_BINARY_MESSENGER_GET_IFACE(self)->send_on_channel(self, channel, message, cancellable,
                                                       callback, user_data);
}

// Belongs inside the callback of fl_binary_messenger_send_on_channel, with the result given there.
// That result is handed to the slot unchecked, and so is error.
G_MODULE_EXPORT GBytes* fl_binary_messenger_send_on_channel_finish(FlBinaryMessenger* self,
                                                                   GAsyncResult* result,
                                                                   GError** error) {
  g_return_val_if_fail(FL_IS_BINARY_MESSENGER(self), nullptr);
  return FL_BINARY_MESSENGER_GET_IFACE(self)->send_on_channel_finish(self, result, error);
}

G_MODULE_EXPORT void fl_binary_messenger_resize_channel(FlBinaryMessenger* self,
                                                        const gchar* channel,
                                                        int64_t new_size) {
  g_return_if_fail(FL_IS_BINARY_MESSENGER(self));
  g_return_if_fail(channel != nullptr);
  // new_size is not range-checked here; zero or negative values reach the implementation as they
  // are.
  FL_BINARY_MESSENGER_GET_IFACE(self)->resize_channel(self, channel, new_size);
}

// The setting is addressed by channel name, so no handler or channel object is needed to change
// it.
G_MODULE_EXPORT void fl_binary_messenger_set_warns_on_channel_overflow(FlBinaryMessenger* self,
                                                                       const gchar* channel,
                                                                       bool warns) {
  g_return_if_fail(FL_IS_BINARY_MESSENGER(self));
  g_return_if_fail(channel != nullptr);
  FL_BINARY_MESSENGER_GET_IFACE(self)->set_warns_on_channel_overflow(self, channel, warns);
}
