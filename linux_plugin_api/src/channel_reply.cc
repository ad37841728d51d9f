/*
 * Stores the messenger's whole GAsyncResult as the return value of the channel's GTask, so that
 * finishing unwraps the task first and the messenger's result second.
 */
#include "linux_plugin_api/src/channel_reply.h"

void channel_reply_send(FlBinaryMessenger* messenger,
                        const gchar* name,
                        GBytes* message,
                        GCancellable* cancellable,
                        GTask* task) {
  fl_binary_messenger_send_on_channel(
      messenger, name, message, cancellable,
      [](GObject*, GAsyncResult* result, gpointer data) {
        GTask* task = G_TASK(data);
        // Referenced, because the result must last until the caller finishes the task.
        g_task_return_pointer(task, g_object_ref(result), g_object_unref);
        g_object_unref(task);
      },
      g_object_ref(task));
}

GBytes* channel_reply_finish(FlBinaryMessenger* messenger, GAsyncResult* result, GError** error) {
  g_autoptr(GAsyncResult) reply_result =
      static_cast<GAsyncResult*>(g_task_propagate_pointer(G_TASK(result), error));
  // Here the task itself failed or was cancelled, and error is set.
  if (reply_result == nullptr) return nullptr;
  return fl_binary_messenger_send_on_channel_finish(messenger, reply_result, error);
}
