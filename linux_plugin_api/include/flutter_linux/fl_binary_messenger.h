// FlBinaryMessenger: raw messages between the platform side and the application's Dart
// code, by channel name. Incoming messages go to the one handler set for their channel,
// which answers each exactly once through its response handle; outgoing ones may await a
// reply. An interface: the library provides the implementation the registrar hands out.
//
// Every function runs on the main thread, except fl_binary_messenger_send_response, which
// any thread may call.
#ifndef FLUTTER_LINUX_FL_BINARY_MESSENGER_H_
#define FLUTTER_LINUX_FL_BINARY_MESSENGER_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <gio/gio.h>
#include <glib-object.h>
#include <gmodule.h>
#include <stdbool.h>
#include <stdint.h>

G_BEGIN_DECLS

#define FL_BINARY_MESSENGER_ERROR fl_binary_messenger_codec_error_quark()

typedef enum {
  // A second response to one message.
  FL_BINARY_MESSENGER_ERROR_ALREADY_RESPONDED,
} FlBinaryMessengerError;

G_MODULE_EXPORT
GQuark fl_binary_messenger_codec_error_quark(void) G_GNUC_CONST;

G_MODULE_EXPORT
G_DECLARE_INTERFACE(FlBinaryMessenger, fl_binary_messenger, FL, BINARY_MESSENGER, GObject)

G_MODULE_EXPORT
G_DECLARE_DERIVABLE_TYPE(FlBinaryMessengerResponseHandle,
                         fl_binary_messenger_response_handle,
                         FL,
                         BINARY_MESSENGER_RESPONSE_HANDLE,
                         GObject)

struct _FlBinaryMessengerResponseHandleClass {
  GObjectClass parent_class;
};

// Called for each message on a channel. `message` and `response_handle` are lent for the
// call; keep a reference to the handle to answer later.
typedef void (*FlBinaryMessengerMessageHandler)(
    FlBinaryMessenger* messenger,
    const gchar* channel,
    GBytes* message,
    FlBinaryMessengerResponseHandle* response_handle,
    gpointer user_data);

struct _FlBinaryMessengerInterface {
  GTypeInterface parent_iface;

  void (*set_message_handler_on_channel)(FlBinaryMessenger* messenger,
                                         const gchar* channel,
                                         FlBinaryMessengerMessageHandler handler,
                                         gpointer user_data,
                                         GDestroyNotify destroy_notify);

  gboolean (*send_response)(FlBinaryMessenger* messenger,
                            FlBinaryMessengerResponseHandle* response_handle,
                            GBytes* response,
                            GError** error);

  void (*send_on_channel)(FlBinaryMessenger* messenger,
                          const gchar* channel,
                          GBytes* message,
                          GCancellable* cancellable,
                          GAsyncReadyCallback callback,
                          gpointer user_data);

  GBytes* (*send_on_channel_finish)(FlBinaryMessenger* messenger,
                                    GAsyncResult* result,
                                    GError** error);

  void (*resize_channel)(FlBinaryMessenger* messenger,
                         const gchar* channel,
                         int64_t new_size);

  void (*set_warns_on_channel_overflow)(FlBinaryMessenger* messenger,
                                        const gchar* channel,
                                        bool warns);

  void (*shutdown)(FlBinaryMessenger* messenger);
};

// Sets, replaces or (handler NULL) removes the handler of `channel`. The previous handler's
// `destroy_notify` runs on its `user_data` when it is replaced or removed, and when the
// engine shuts down.
G_MODULE_EXPORT
void fl_binary_messenger_set_message_handler_on_channel(
    FlBinaryMessenger* messenger,
    const gchar* channel,
    FlBinaryMessengerMessageHandler handler,
    gpointer user_data,
    GDestroyNotify destroy_notify);

// Answers one incoming message; `response` may be NULL (an empty reply). A second answer
// fails with FL_BINARY_MESSENGER_ERROR_ALREADY_RESPONDED. Any thread.
G_MODULE_EXPORT
gboolean fl_binary_messenger_send_response(
    FlBinaryMessenger* messenger,
    FlBinaryMessengerResponseHandle* response_handle,
    GBytes* response,
    GError** error);

// Sends `message` (may be NULL) on `channel`. With a `callback`, it receives the reply
// through fl_binary_messenger_send_on_channel_finish; without, the reply is dropped.
G_MODULE_EXPORT
void fl_binary_messenger_send_on_channel(FlBinaryMessenger* messenger,
                                         const gchar* channel,
                                         GBytes* message,
                                         GCancellable* cancellable,
                                         GAsyncReadyCallback callback,
                                         gpointer user_data);

// The reply (the caller's) or NULL and `error`.
G_MODULE_EXPORT
GBytes* fl_binary_messenger_send_on_channel_finish(FlBinaryMessenger* messenger,
                                                   GAsyncResult* result,
                                                   GError** error);

// Asks the application to keep up to `new_size` messages of `channel` while it has no
// handler for them.
G_MODULE_EXPORT
void fl_binary_messenger_resize_channel(FlBinaryMessenger* messenger,
                                        const gchar* channel,
                                        int64_t new_size);

// Asks the application to warn (or not) when it drops messages of `channel`.
G_MODULE_EXPORT
void fl_binary_messenger_set_warns_on_channel_overflow(FlBinaryMessenger* messenger,
                                                       const gchar* channel,
                                                       bool warns);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_BINARY_MESSENGER_H_
