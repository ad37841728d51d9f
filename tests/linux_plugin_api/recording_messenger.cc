/*
 * Records what channels send and plays the other side of the conversation for them. Each messenger
 * keeps a map from channel name to handler and a log of sent messages. A delivery looks up the
 * handler and passes it a response handle pointing at a local string, which send_response fills in
 * at most once. In the other direction, a send is logged and, if it has a callback, answered
 * through a GTask with the configured reply. Handlers own their user data, which is released when
 * they are replaced, on shutdown and on finalize.
 */
#include "tests/linux_plugin_api/recording_messenger.h"

#include "tests/linux_plugin_api/fl_test_util.h"

namespace {

// Copies are plain and share user_data, so just one copy of an entry may be passed to release.
struct Handler {
  FlBinaryMessengerMessageHandler handler;
  gpointer user_data;
  GDestroyNotify destroy_notify;
};

// Does not touch the map: callers copy the entry and erase it first, so a notify that calls back
// into the messenger no longer finds it.
void release(Handler& handler) {
  if (handler.destroy_notify != nullptr) handler.destroy_notify(handler.user_data);
}

}  // namespace

G_DECLARE_FINAL_TYPE(TestResponseHandle, test_response_handle, TEST, RESPONSE_HANDLE,
                     FlBinaryMessengerResponseHandle)

struct _TestResponseHandle {
  FlBinaryMessengerResponseHandle parent_instance;
  std::string* answer;  // NULL once answered; points into the delivering call
};

G_DEFINE_TYPE(TestResponseHandle, test_response_handle,
              fl_binary_messenger_response_handle_get_type())

static void test_response_handle_class_init(TestResponseHandleClass*) {}
// GObject zeroes the instance, so a new handle counts as answered until test_messenger_deliver
// sets its string.
static void test_response_handle_init(TestResponseHandle*) {}

struct _TestMessenger {
  GObject parent_instance;
  // Containers are held by pointer because GObject allocates and frees instances without running
  // C++ constructors or destructors.
  std::map<std::string, Handler>* handlers;
  std::vector<std::pair<std::string, std::string>>* sent;
  // Owned reference; NULL stands for an empty reply.
  GBytes* reply;
};

static void test_messenger_iface_init(FlBinaryMessengerInterface* iface);

G_DEFINE_TYPE_WITH_CODE(TestMessenger, test_messenger, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(fl_binary_messenger_get_type(),
                                              test_messenger_iface_init))

static void test_messenger_finalize(GObject* object) {
  TestMessenger* self = TEST_MESSENGER(object);
  // Must come before the map is deleted: deleting it alone would drop the entries without running
  // their destroy notifies.
  test_messenger_shutdown(self);
  delete self->handlers;
  delete self->sent;
  g_clear_pointer(&self->reply, g_bytes_unref);
  G_OBJECT_CLASS(test_messenger_parent_class)->finalize(object);
}

static void test_messenger_class_init(TestMessengerClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = test_messenger_finalize;
}

static void test_messenger_init(TestMessenger* self) {
  self->handlers = new std::map<std::string, Handler>;
  self->sent = new std::vector<std::pair<std::string, std::string>>;
}

static void set_message_handler_on_channel(FlBinaryMessenger* messenger, const gchar* channel,
                                           FlBinaryMessengerMessageHandler handler,
                                           gpointer user_data, GDestroyNotify destroy_notify) {
  TestMessenger* self = TEST_MESSENGER(messenger);
  auto it = self->handlers->find(channel);
  if (it != self->handlers->end()) {
    // Copied because erase invalidates the iterator.
    Handler old = it->second;
    self->handlers->erase(it);
    release(old);
  }
  // Stored after the old handler has been released. A NULL handler only unregisters the channel.
  if (handler != nullptr) (*self->handlers)[channel] = {handler, user_data, destroy_notify};
}

static gboolean send_response(FlBinaryMessenger*, FlBinaryMessengerResponseHandle* handle,
                              GBytes* response, GError** error) {
  TestResponseHandle* self = TEST_RESPONSE_HANDLE(handle);
  if (self->answer == nullptr) {
    // Reached on a second answer, and also on one given after the delivery has returned, since
    // both find the pointer cleared.
    g_set_error(error, FL_BINARY_MESSENGER_ERROR, FL_BINARY_MESSENGER_ERROR_ALREADY_RESPONDED,
                "answered already");
    return FALSE;
  }
  *self->answer = response == nullptr || g_bytes_get_size(response) == 0
                      ? "(empty)"
                      : ferrowind::linux_plugin_api::testing::HexOf(response);
  self->answer = nullptr;
  return TRUE;
}

static void send_on_channel(FlBinaryMessenger* messenger, const gchar* channel, GBytes* message,
                            GCancellable* cancellable, GAsyncReadyCallback callback,
                            gpointer user_data) {
  TestMessenger* self = TEST_MESSENGER(messenger);
  // Logged before the callback check, so messages sent without wanting a reply are recorded too.
  self->sent->emplace_back(channel, message != nullptr
                                        ? ferrowind::linux_plugin_api::testing::HexOf(message)
                                        : "(empty)");
  if (callback == nullptr) return;
  g_autoptr(GTask) task = g_task_new(messenger, cancellable, callback, user_data);
  // The task gets a reference of its own to give away, so the stored reply survives for later
  // sends.
  GBytes* reply = self->reply != nullptr ? g_bytes_ref(self->reply) : g_bytes_new(nullptr, 0);
  // The task was created in this same call, so GTask defers the callback to the main context: a
  // test must iterate that context to see the reply.
  g_task_return_pointer(task, reply, (GDestroyNotify)g_bytes_unref);
}

static GBytes* send_on_channel_finish(FlBinaryMessenger*, GAsyncResult* result, GError** error) {
  // Hands the reply's reference to the caller. If the cancellable was cancelled, the result is
  // NULL with error set.
  return static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(result), error));
}

// These two do nothing, but fill their interface slots so that calls to them have a function to
// reach.
static void resize_channel(FlBinaryMessenger*, const gchar*, int64_t) {}
static void set_warns_on_channel_overflow(FlBinaryMessenger*, const gchar*, bool) {}
static void shutdown(FlBinaryMessenger* messenger) {
  test_messenger_shutdown(TEST_MESSENGER(messenger));
}

static void test_messenger_iface_init(FlBinaryMessengerInterface* iface) {
  iface->set_message_handler_on_channel = set_message_handler_on_channel;
  iface->send_response = send_response;
  iface->send_on_channel = send_on_channel;
  iface->send_on_channel_finish = send_on_channel_finish;
  iface->resize_channel = resize_channel;
  iface->set_warns_on_channel_overflow = set_warns_on_channel_overflow;
  iface->shutdown = shutdown;
}

TestMessenger* test_messenger_new() {
  return TEST_MESSENGER(g_object_new(test_messenger_get_type(), nullptr));
}

std::string test_messenger_deliver(TestMessenger* self, const char* channel, GBytes* message) {
  // Stays as it is unless send_response overwrites it during the handler call.
  std::string answer = "(none)";
  auto it = self->handlers->find(channel);
  // A channel with no handler gets its own text, so a test can tell it from a handler that gave no
  // answer.
  if (it == self->handlers->end()) return "(no handler)";
  // Drops only this call's reference on return; a handler may hold its own and keep the handle
  // alive longer, which is why the pointer is cleared below.
  g_autoptr(TestResponseHandle) handle =
      TEST_RESPONSE_HANDLE(g_object_new(test_response_handle_get_type(), nullptr));
  handle->answer = &answer;
  it->second.handler(FL_BINARY_MESSENGER(self), channel, message,
                     FL_BINARY_MESSENGER_RESPONSE_HANDLE(handle), it->second.user_data);
  // A later answer has nowhere to go: the test reads answers given during the call.
  handle->answer = nullptr;
  return answer;
}

// Refers to the live log, which grows with later sends and is deleted with the messenger; copy it
// to keep a snapshot.
const std::vector<std::pair<std::string, std::string>>& test_messenger_sent(TestMessenger* self) {
  return *self->sent;
}

void test_messenger_set_reply(TestMessenger* self, GBytes* reply) {
  g_clear_pointer(&self->reply, g_bytes_unref);
  // Replies already queued hold their own references, so a change affects later sends only.
  if (reply != nullptr) self->reply = g_bytes_ref(reply);
}

void test_messenger_shutdown(TestMessenger* self) {
  // Takes the first entry anew each time instead of iterating, so a destroy notify may change the
  // map meanwhile. A repeated call finds the map empty, so finalize after an explicit shutdown
  // releases nothing twice.
  while (!self->handlers->empty()) {
    Handler handler = self->handlers->begin()->second;
    self->handlers->erase(self->handlers->begin());
    release(handler);
  }
}
