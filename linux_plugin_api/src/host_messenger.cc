/*
 * Carries messages both ways between plugins and the host's messenger. Setting a handler wraps it
 * in a reference-counted record, held by the handler map and captured by the lambda given to the
 * host. That lambda turns an incoming message into a GBytes and a response handle, whose sender
 * takes the answer, at most once. Outgoing messages are copied into the host's byte type, with a
 * GTask carrying the reply when the caller wants one. Once shutdown has run, new handlers are
 * released instead of installed.
 */
#include "linux_plugin_api/src/host_messenger.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <flutter_linux/fl_standard_method_codec.h>

#include "linux_plugin_api/src/fl_method_codec_private.h"

namespace {

using ferrowind::plugin::ResponseSender;

// The channel through which the application's channel buffers are resized and silenced.
constexpr const char* kControlChannel = "dev.flutter/channel-buffers";

// One installed handler. The last reference to it runs the plugin's destroy_notify.
struct handlerRecord {
  handlerRecord(FlBinaryMessengerMessageHandler handler, gpointer user_data,
                GDestroyNotify destroy_notify)
      : handler(handler), user_data(user_data), destroy_notify(destroy_notify) {}
  // A copy would run destroy_notify a second time on the same user_data, so records are shared
  // through shared_ptr instead.
  handlerRecord(const handlerRecord&) = delete;
  handlerRecord& operator=(const handlerRecord&) = delete;
  FlBinaryMessengerMessageHandler handler;
  gpointer user_data;
  GDestroyNotify destroy_notify;
  ~handlerRecord() {
    if (destroy_notify != nullptr) destroy_notify(user_data);
  }
};

}  // namespace

// The response handle of one incoming message.
G_DECLARE_FINAL_TYPE(FlHostResponseHandle,
                     fl_host_response_handle,
                     FL,
                     HOST_RESPONSE_HANDLE,
                     FlBinaryMessengerResponseHandle)

struct _FlHostResponseHandle {
  FlBinaryMessengerResponseHandle parent_instance;
  // Pointers rather than members: GObject hands out zero-filled memory and runs no C++
  // constructors or destructors, so init and new create these objects and finalize deletes them.
  std::shared_ptr<ResponseSender>* sender;
  gchar* channel;
  std::atomic<bool>* responded;  // set by the first answer, from any thread
};

G_DEFINE_TYPE(FlHostResponseHandle, fl_host_response_handle,
              fl_binary_messenger_response_handle_get_type())

static void fl_host_response_handle_finalize(GObject* object) {
  FlHostResponseHandle* self = FL_HOST_RESPONSE_HANDLE(object);
  // exchange returns the old value: false means nobody has answered and this call claims the
  // answer, true means send_response already did and nothing more is sent.
  if (!self->responded->exchange(true)) {
    // The application awaits every message it sent; without an answer its call would
    // never end.
    g_warning("no response to a message on channel %s: an empty reply was sent",
              self->channel);
    (*self->sender)->Send({});
  }
  delete self->sender;
  delete self->responded;
  g_free(self->channel);
  G_OBJECT_CLASS(fl_host_response_handle_parent_class)->finalize(object);
}

static void fl_host_response_handle_class_init(FlHostResponseHandleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fl_host_response_handle_finalize;
}

static void fl_host_response_handle_init(FlHostResponseHandle* self) {
  self->responded = new std::atomic<bool>(false);
}

static FlHostResponseHandle* fl_host_response_handle_new(std::shared_ptr<ResponseSender> sender,
                                                         const std::string& channel) {
  auto* self =
      FL_HOST_RESPONSE_HANDLE(g_object_new(fl_host_response_handle_get_type(), nullptr));
  // The handle holds its own shared_ptr, so the sender lives at least as long as the handle and a
  // plugin can answer long after delivery.
  self->sender = new std::shared_ptr<ResponseSender>(std::move(sender));
  self->channel = g_strdup(channel.c_str());
  return self;
}

struct _FlHostMessenger {
  GObject parent_instance;
  ferrowind::plugin::BinaryMessenger* host;
  // Main thread. One record per channel with a handler.
  std::map<std::string, std::shared_ptr<handlerRecord>>* handlers;
  // Starts false because GObject zero-fills the instance; shutdown sets it and nothing clears it
  // again.
  bool shut_down;
};

static void fl_host_messenger_iface_init(FlBinaryMessengerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(FlHostMessenger, fl_host_messenger, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(fl_binary_messenger_get_type(),
                                              fl_host_messenger_iface_init))

static void fl_host_messenger_finalize(GObject* object) {
  FlHostMessenger* self = FL_HOST_MESSENGER(object);
  delete self->handlers;
  G_OBJECT_CLASS(fl_host_messenger_parent_class)->finalize(object);
}

static void fl_host_messenger_class_init(FlHostMessengerClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fl_host_messenger_finalize;
}

static void fl_host_messenger_init(FlHostMessenger* self) {
  self->handlers = new std::map<std::string, std::shared_ptr<handlerRecord>>;
}

FlHostMessenger* fl_host_messenger_new(ferrowind::plugin::BinaryMessenger* host) {
  auto* self = FL_HOST_MESSENGER(g_object_new(fl_host_messenger_get_type(), nullptr));
  self->host = host;
  return self;
}

static void set_message_handler_on_channel(FlBinaryMessenger* messenger,
                                           const gchar* channel,
                                           FlBinaryMessengerMessageHandler handler,
                                           gpointer user_data,
                                           GDestroyNotify destroy_notify) {
  FlHostMessenger* self = FL_HOST_MESSENGER(messenger);
  std::shared_ptr<handlerRecord> record;
  if (handler != nullptr) {
    // Built before the shutdown check, so that the early return there also releases user_data
    // through the record.
    record = std::make_shared<handlerRecord>(handler, user_data, destroy_notify);
  } else if (destroy_notify != nullptr) {
    // Without a handler no record will own user_data, so its notify runs here.
    destroy_notify(user_data);
  }
  if (self->shut_down) {
    // Nothing is delivered after shutdown: the handler is released at once.
    record.reset();
    return;
  }

  const std::string name = channel;
  if (record) {
    // The host's copy holds the record too, so a message being handled keeps it alive.
    self->host->SetChannelHandler(
        name, [self, name, record](const ferrowind::internal::Bytes& message,
                                   std::shared_ptr<ResponseSender> sender)
                  -> ferrowind::internal::Expected<void> {
          g_autoptr(GBytes) bytes = g_bytes_new(message.data(), message.size());
          // This reference ends with the lambda. A handler that wants to answer later must take
          // its own; otherwise the handle is finalized on return and the empty reply goes out.
          g_autoptr(FlHostResponseHandle) handle =
              fl_host_response_handle_new(std::move(sender), name);
          record->handler(FL_BINARY_MESSENGER(self), name.c_str(), bytes,
                          FL_BINARY_MESSENGER_RESPONSE_HANDLE(handle), record->user_data);
          return {};
        });
  } else {
    self->host->SetChannelHandler(name, nullptr);
  }
  // The previous record is released last, out of every lock: its destroy_notify may set
  // handlers again.
  std::shared_ptr<handlerRecord> previous;
  // The old entry must be erased before the emplace below, which leaves an existing key untouched.
  // Until here the map kept the old record alive, so its destroy_notify could not run inside
  // SetChannelHandler even if the host dropped its lambda there.
  if (auto it = self->handlers->find(name); it != self->handlers->end()) {
    previous = std::move(it->second);
    self->handlers->erase(it);
  }
  if (record) self->handlers->emplace(name, std::move(record));
}

static gboolean send_response(FlBinaryMessenger*,
                              FlBinaryMessengerResponseHandle* response_handle,
                              GBytes* response,
                              GError** error) {
  g_return_val_if_fail(FL_IS_HOST_RESPONSE_HANDLE(response_handle), FALSE);
  FlHostResponseHandle* handle = FL_HOST_RESPONSE_HANDLE(response_handle);
  // The flag is claimed before sending, so when two threads answer together one sees false and
  // sends, while the other sees true and gets ALREADY_RESPONDED. A claimed handle also stays
  // silent in finalize.
  if (handle->responded->exchange(true)) {
    g_set_error(error, FL_BINARY_MESSENGER_ERROR, FL_BINARY_MESSENGER_ERROR_ALREADY_RESPONDED,
                "the message on channel %s was already answered", handle->channel);
    return FALSE;
  }
  ferrowind::internal::Bytes reply;
  // A null response is answered with zero bytes, the same reply an unanswered handle gives.
  if (response != nullptr) {
    gsize size = 0;
    const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(response, &size));
    reply.assign(data, data + size);
  }
  (*handle->sender)->Send(std::move(reply));
  return TRUE;
}

// Copies the message so the caller may free its GBytes at once; null and empty both become zero
// bytes.
static ferrowind::internal::Bytes bytes_of(GBytes* message) {
  if (message == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(message, &size));
  return ferrowind::internal::Bytes(data, data + size);
}

static void send_on_channel(FlBinaryMessenger* messenger,
                            const gchar* channel,
                            GBytes* message,
                            GCancellable* cancellable,
                            GAsyncReadyCallback callback,
                            gpointer user_data) {
  FlHostMessenger* self = FL_HOST_MESSENGER(messenger);
  // Without a callback nobody can receive an error, so a failed send is only logged and no reply
  // is asked for.
  if (callback == nullptr) {
    if (auto sent = self->host->Send(channel, bytes_of(message)); !sent) {
      g_warning("sending on channel %s: %s", channel, sent.error().text().c_str());
    }
    return;
  }
  // The task references the messenger until it completes. Cancelling does not stop the wait: the
  // callback still comes with the reply, and finish then reports the cancellation.
  GTask* task = g_task_new(self, cancellable, callback, user_data);
  auto sent = self->host->SendWithReplyCallback(
      channel, bytes_of(message), [task](ferrowind::internal::Bytes reply) {
        g_task_return_pointer(task, g_bytes_new(reply.data(), reply.size()),
                              reinterpret_cast<GDestroyNotify>(g_bytes_unref));
        g_object_unref(task);
      });
  // A refused send still completes the task, so the callback runs and finish returns the error.
  // The reference from g_task_new is dropped here, as the reply lambda does on success.
  if (!sent) {
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s",
                            sent.error().text().c_str());
    g_object_unref(task);
  }
}

static GBytes* send_on_channel_finish(FlBinaryMessenger* messenger,
                                      GAsyncResult* result,
                                      GError** error) {
  g_return_val_if_fail(g_task_is_valid(result, messenger), nullptr);
  // The caller owns the returned GBytes; on failure it is null and `error` is set.
  return static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(result), error));
}

// `method(args)` encoded with the standard method codec, as the channel buffers expect.
static GBytes* encode_standard_call(const gchar* method, FlValue* args, GError** error) {
  g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
  return fl_method_codec_encode_method_call(FL_METHOD_CODEC(codec), method, args, error);
}

// Sends `method` with [channel, value] to the application's channel buffers.
static void send_control(FlBinaryMessenger* messenger,
                         const char* method,
                         const gchar* channel,
                         FlValue* value) {
  g_autoptr(FlValue) args = fl_value_new_list();
  fl_value_append_take(args, fl_value_new_string(channel));
  // append_take moves `value` into the list, so callers pass a fresh value and must not free it;
  // it goes with `args` even when encoding fails.
  fl_value_append_take(args, value);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GBytes) message = encode_standard_call(method, args, &error);
  if (message == nullptr) {
    g_warning("encoding %s for channel %s: %s", method, channel, error->message);
    return;
  }
  // The message may be freed on return because send_on_channel copies it. Resizing channel a to 5,
  // for example, sends resize with the list [a, 5].
  send_on_channel(messenger, kControlChannel, message, nullptr, nullptr, nullptr);
}

static void resize_channel(FlBinaryMessenger* messenger, const gchar* channel, int64_t new_size) {
  send_control(messenger, "resize", channel, fl_value_new_int(new_size));
}

static void set_warns_on_channel_overflow(FlBinaryMessenger* messenger,
                                          const gchar* channel,
                                          bool warns) {
  // The flag sent says whether overflow is allowed silently, the reverse of `warns`: warns false
  // sends true and silences the channel.
  send_control(messenger, "overflow", channel, fl_value_new_bool(!warns));
}

static void shutdown(FlBinaryMessenger* messenger) {
  FlHostMessenger* self = FL_HOST_MESSENGER(messenger);
  // Set first, so a handler installed from a destroy_notify below is released at once and does not
  // enter the map.
  self->shut_down = true;
  // The map still holds its records here, so dropping the host's lambdas runs no destroy_notify
  // that could change the map during the loop.
  for (const auto& [name, record] : *self->handlers) self->host->SetChannelHandler(name, nullptr);
  // Released out of the loop: destroy_notify may call back into the messenger.
  auto released = std::move(*self->handlers);
  // A moved-from map has unspecified contents, so it is emptied explicitly before plugin code runs
  // from released.clear().
  self->handlers->clear();
  released.clear();
}

static void fl_host_messenger_iface_init(FlBinaryMessengerInterface* iface) {
  iface->set_message_handler_on_channel = set_message_handler_on_channel;
  iface->send_response = send_response;
  iface->send_on_channel = send_on_channel;
  iface->send_on_channel_finish = send_on_channel_finish;
  iface->resize_channel = resize_channel;
  iface->set_warns_on_channel_overflow = set_warns_on_channel_overflow;
  iface->shutdown = shutdown;
}
