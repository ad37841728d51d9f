// A method channel plugin written the way real plugins are: a GObject holding its channel,
// the handler's user data a reference to the plugin, the channel object dropped right after
// setting it up. "ferrowind_test/echo" (standard method codec):
//   echo ARGS        -> success ARGS
//   fail ARGS        -> error "bad", "it failed", details ARGS
//   later ARGS       -> success ARGS, answered from an idle source of the main context
//   ask ARGS         -> invokes "question" ARGS on the channel, awaits the application's
//                       response and answers with it (["success", result] or ["error", code])
//   notify ARGS      -> invokes "note" ARGS without a callback; answers null
//   drop             -> never answered by the plugin
//   unregister       -> a fresh channel object of the name removes the handler
//   anything else    -> not implemented
// "ferrowind_test/raw" (bytes): answered with the bytes reversed, then answered again,
// which must fail with ALREADY_RESPONDED; the error's code is printed.
// At registration it first sets a placeholder handler, replaced at once by the real one (the
// placeholder's user data is released, with a line). It asks the application to resize the echo channel's buffer to 3 and not
// to warn on its overflow.
#include "include/echo_channel/echo_channel_plugin.h"

#include <stdio.h>
#include <string.h>

#define ECHO_CHANNEL_PLUGIN(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), echo_channel_plugin_get_type(), EchoChannelPlugin))

typedef struct {
  GObject parent_instance;
  FlPluginRegistrar* registrar;
  FlMethodChannel* channel;  // kept only for calls into the application
} EchoChannelPlugin;

typedef struct {
  GObjectClass parent_class;
} EchoChannelPluginClass;

G_DEFINE_TYPE(EchoChannelPlugin, echo_channel_plugin, g_object_get_type())

static void say(const char* line) {
  printf("echo_channel: %s\n", line);
  fflush(stdout);
}

static void echo_channel_plugin_dispose(GObject* object) {
  EchoChannelPlugin* self = ECHO_CHANNEL_PLUGIN(object);
  g_clear_object(&self->registrar);
  g_clear_object(&self->channel);
  say("plugin released");
  G_OBJECT_CLASS(echo_channel_plugin_parent_class)->dispose(object);
}

static void echo_channel_plugin_class_init(EchoChannelPluginClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = echo_channel_plugin_dispose;
}

static void echo_channel_plugin_init(EchoChannelPlugin* self) {}

static gboolean answer_later(gpointer data) {
  FlMethodCall* call = FL_METHOD_CALL(data);
  g_autoptr(GError) error = NULL;
  if (!fl_method_call_respond_success(call, fl_method_call_get_args(call), &error)) {
    say(error->message);
  }
  return G_SOURCE_REMOVE;
}

static void question_answered(GObject* object, GAsyncResult* result, gpointer data) {
  g_autoptr(FlMethodCall) call = FL_METHOD_CALL(data);
  g_autoptr(GError) error = NULL;
  g_autoptr(FlMethodResponse) response =
      fl_method_channel_invoke_method_finish(FL_METHOD_CHANNEL(object), result, &error);
  g_autoptr(FlValue) answer = fl_value_new_list();
  if (response == NULL) {
    fl_value_append_take(answer, fl_value_new_string("failed"));
    fl_value_append_take(answer, fl_value_new_string(error->message));
  } else if (FL_IS_METHOD_SUCCESS_RESPONSE(response)) {
    fl_value_append_take(answer, fl_value_new_string("success"));
    fl_value_append(answer, fl_method_success_response_get_result(
                                FL_METHOD_SUCCESS_RESPONSE(response)));
  } else if (FL_IS_METHOD_ERROR_RESPONSE(response)) {
    fl_value_append_take(answer, fl_value_new_string("error"));
    fl_value_append_take(answer, fl_value_new_string(fl_method_error_response_get_code(
                                     FL_METHOD_ERROR_RESPONSE(response))));
  } else {
    fl_value_append_take(answer, fl_value_new_string("not implemented"));
  }
  fl_method_call_respond_success(call, answer, NULL);
}

static void method_call_cb(FlMethodChannel* channel, FlMethodCall* method_call,
                           gpointer user_data) {
  EchoChannelPlugin* self = ECHO_CHANNEL_PLUGIN(user_data);
  const gchar* method = fl_method_call_get_name(method_call);
  FlValue* args = fl_method_call_get_args(method_call);
  g_autoptr(FlMethodResponse) response = NULL;

  if (strcmp(method, "echo") == 0) {
    response = FL_METHOD_RESPONSE(fl_method_success_response_new(args));
  } else if (strcmp(method, "fail") == 0) {
    response = FL_METHOD_RESPONSE(fl_method_error_response_new("bad", "it failed", args));
  } else if (strcmp(method, "later") == 0) {
    g_idle_add_full(G_PRIORITY_DEFAULT, answer_later, g_object_ref(method_call),
                    g_object_unref);
    return;
  } else if (strcmp(method, "ask") == 0) {
    fl_method_channel_invoke_method(self->channel, "question", args, NULL, question_answered,
                                    g_object_ref(method_call));
    return;
  } else if (strcmp(method, "notify") == 0) {
    fl_method_channel_invoke_method(self->channel, "note", args, NULL, NULL, NULL);
    response = FL_METHOD_RESPONSE(fl_method_success_response_new(NULL));
  } else if (strcmp(method, "drop") == 0) {
    return;
  } else if (strcmp(method, "unregister") == 0) {
    // As generated code clears its handlers: through a fresh object of the same name.
    g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
    g_autoptr(FlMethodChannel) fresh = fl_method_channel_new(
        fl_plugin_registrar_get_messenger(self->registrar), "ferrowind_test/echo",
        FL_METHOD_CODEC(codec));
    fl_method_channel_set_method_call_handler(fresh, NULL, NULL, NULL);
    response = FL_METHOD_RESPONSE(fl_method_success_response_new(NULL));
  } else {
    response = FL_METHOD_RESPONSE(fl_method_not_implemented_response_new());
  }

  g_autoptr(GError) error = NULL;
  if (!fl_method_call_respond(method_call, response, &error)) say(error->message);
}

static void raw_message_cb(FlBinaryMessenger* messenger, const gchar* channel,
                           GBytes* message, FlBinaryMessengerResponseHandle* response_handle,
                           gpointer user_data) {
  gsize size = 0;
  const guint8* data = g_bytes_get_data(message, &size);
  guint8* reversed = g_malloc(size + 1);
  for (gsize i = 0; i < size; ++i) reversed[i] = data[size - 1 - i];
  g_autoptr(GBytes) reply = g_bytes_new_take(reversed, size);
  g_autoptr(GError) error = NULL;
  if (!fl_binary_messenger_send_response(messenger, response_handle, reply, &error)) {
    say(error->message);
  }
  if (!fl_binary_messenger_send_response(messenger, response_handle, reply, &error) &&
      g_error_matches(error, FL_BINARY_MESSENGER_ERROR,
                      FL_BINARY_MESSENGER_ERROR_ALREADY_RESPONDED)) {
    say("second response refused: already responded");
  }
}

static void placeholder_cb(FlMethodChannel* channel, FlMethodCall* method_call,
                           gpointer user_data) {
  fl_method_call_respond_error(method_call, "placeholder", NULL, NULL, NULL);
}

static void placeholder_released(gpointer data) { say(data); }

void echo_channel_plugin_register_with_registrar(FlPluginRegistrar* registrar) {
  EchoChannelPlugin* plugin =
      ECHO_CHANNEL_PLUGIN(g_object_new(echo_channel_plugin_get_type(), NULL));
  plugin->registrar = FL_PLUGIN_REGISTRAR(g_object_ref(registrar));
  FlBinaryMessenger* messenger = fl_plugin_registrar_get_messenger(registrar);

  g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
  g_autoptr(FlMethodChannel) channel =
      fl_method_channel_new(messenger, "ferrowind_test/echo", FL_METHOD_CODEC(codec));
  fl_method_channel_set_method_call_handler(channel, placeholder_cb,
                                            "placeholder handler released",
                                            placeholder_released);
  fl_method_channel_set_method_call_handler(channel, method_call_cb, g_object_ref(plugin),
                                            g_object_unref);
  plugin->channel = FL_METHOD_CHANNEL(g_object_ref(channel));

  fl_binary_messenger_set_message_handler_on_channel(messenger, "ferrowind_test/raw",
                                                     raw_message_cb, NULL, NULL);
  fl_binary_messenger_resize_channel(messenger, "ferrowind_test/echo", 3);
  fl_binary_messenger_set_warns_on_channel_overflow(messenger, "ferrowind_test/echo", FALSE);

  g_object_unref(plugin);
  say("registered");
}
