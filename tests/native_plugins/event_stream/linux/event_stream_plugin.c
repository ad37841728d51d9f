// An event channel plugin. "event_stream/events" (standard method codec) has stream
// handlers: on listen with "refuse" it refuses with the error "refused"; on any other
// listen it sends, from an idle source, the events 1 and "two", the stream error "oops",
// and the end of the stream. Cancel prints a line.
// "event_stream/ticks" has no stream handlers at all, as some plugins do: it sends the event
// "early" at registration, before anyone listens, and the application's listen and cancel
// still succeed.
#include "include/event_stream/event_stream_plugin.h"

#include <stdio.h>

static gboolean send_stream(gpointer data) {
  FlEventChannel* channel = FL_EVENT_CHANNEL(data);
  g_autoptr(GError) error = NULL;
  g_autoptr(FlValue) one = fl_value_new_int(1);
  g_autoptr(FlValue) two = fl_value_new_string("two");
  g_autoptr(FlValue) details = fl_value_new_bool(TRUE);
  if (!fl_event_channel_send(channel, one, NULL, &error) ||
      !fl_event_channel_send(channel, two, NULL, &error) ||
      !fl_event_channel_send_error(channel, "oops", "stream trouble", details, NULL, &error) ||
      !fl_event_channel_send_end_of_stream(channel, NULL, &error)) {
    printf("event_stream: %s\n", error->message);
    fflush(stdout);
  }
  return G_SOURCE_REMOVE;
}

static FlMethodErrorResponse* listen_cb(FlEventChannel* channel, FlValue* args,
                                        gpointer user_data) {
  if (fl_value_get_type(args) == FL_VALUE_TYPE_STRING &&
      g_strcmp0(fl_value_get_string(args), "refuse") == 0) {
    return fl_method_error_response_new("refused", "not now", NULL);
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, send_stream, g_object_ref(channel), g_object_unref);
  return NULL;
}

static FlMethodErrorResponse* cancel_cb(FlEventChannel* channel, FlValue* args,
                                        gpointer user_data) {
  printf("event_stream: cancelled\n");
  fflush(stdout);
  return NULL;
}

void event_stream_plugin_register_with_registrar(FlPluginRegistrar* registrar) {
  FlBinaryMessenger* messenger = fl_plugin_registrar_get_messenger(registrar);
  g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();

  g_autoptr(FlEventChannel) events =
      fl_event_channel_new(messenger, "event_stream/events", FL_METHOD_CODEC(codec));
  fl_event_channel_set_stream_handlers(events, listen_cb, cancel_cb, NULL, NULL);

  g_autoptr(FlEventChannel) ticks =
      fl_event_channel_new(messenger, "event_stream/ticks", FL_METHOD_CODEC(codec));
  g_autoptr(FlValue) early = fl_value_new_string("early");
  g_autoptr(GError) error = NULL;
  if (!fl_event_channel_send(ticks, early, NULL, &error)) {
    printf("event_stream: %s\n", error->message);
    fflush(stdout);
  }
}
