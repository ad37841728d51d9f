// A plugin that works with its view, as plugins that open dialogs do.
// "view_dialog/control" (standard method codec):
//   describe -> [the view is a GtkWidget, its toplevel is a GtkWindow, the view's id,
//                the view's engine has the registrar's messenger, the accessibility
//                toolkit's name, NO_AT_BRIDGE is unset]
//   open     -> shows a dialog titled "view_dialog test dialog", transient for the view's
//               toplevel; answers null
//   close    -> destroys it; answers null
//   ownership -> {getter: references it added}, for the getters of the objects the host
//               makes (the registrar's, the view's, the engine's, the registry's): a lent
//               result adds none, a new one (transfer full) one
// Its handler's user data is released, with a line, when the engine stops.
#include "include/view_dialog/view_dialog_plugin.h"

#include <stdio.h>
#include <string.h>

typedef struct {
  FlPluginRegistrar* registrar;
  GtkWidget* dialog;
} Plugin;

// Runs when the host drops the plugin's handlers as the engine stops.
static void plugin_free(gpointer data) {
  Plugin* plugin = data;
  g_clear_object(&plugin->registrar);
  g_free(plugin);
  printf("view_dialog: plugin released\n");
  fflush(stdout);
}

static GtkWindow* toplevel_of(Plugin* plugin) {
  FlView* view = fl_plugin_registrar_get_view(plugin->registrar);
  if (view == NULL) return NULL;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : NULL;
}

static void method_call_cb(FlMethodChannel* channel, FlMethodCall* method_call,
                           gpointer user_data) {
  Plugin* plugin = user_data;
  const gchar* method = fl_method_call_get_name(method_call);
  if (strcmp(method, "describe") == 0) {
    FlView* view = fl_plugin_registrar_get_view(plugin->registrar);
    g_autoptr(FlValue) result = fl_value_new_list();
    fl_value_append_take(result, fl_value_new_bool(view != NULL && GTK_IS_WIDGET(view)));
    fl_value_append_take(result, fl_value_new_bool(toplevel_of(plugin) != NULL));
    fl_value_append_take(result, fl_value_new_int(view != NULL ? fl_view_get_id(view) : -2));
    FlEngine* engine = view != NULL ? fl_view_get_engine(view) : NULL;
    FlBinaryMessenger* messenger = fl_plugin_registrar_get_messenger(plugin->registrar);
    fl_value_append_take(result, fl_value_new_bool(engine != NULL && fl_engine_get_binary_messenger(
                                                                         engine) == messenger));
    fl_value_append_take(result, fl_value_new_string(atk_get_toolkit_name()));
    fl_value_append_take(result, fl_value_new_bool(g_getenv("NO_AT_BRIDGE") == NULL));
    fl_method_call_respond_success(method_call, result, NULL);
  } else if (strcmp(method, "ownership") == 0) {
    g_autoptr(FlValue) result = fl_value_new_map();
    FlPluginRegistrar* registrar = plugin->registrar;
    FlView* view = fl_plugin_registrar_get_view(registrar);
    FlEngine* engine = fl_view_get_engine(view);
// The references a second call of the getter adds to the object the first one gave.
#define ADDED(name, call)                                                                 \
  do {                                                                                    \
    GObject* object = G_OBJECT(call);                                                     \
    const guint before = object->ref_count;                                               \
    (void)(call);                                                                         \
    fl_value_set_string_take(result, name, fl_value_new_int((int64_t)object->ref_count -  \
                                                            (int64_t)before));            \
  } while (0)
    ADDED("fl_plugin_registrar_get_messenger", fl_plugin_registrar_get_messenger(registrar));
    ADDED("fl_plugin_registrar_get_texture_registrar",
          fl_plugin_registrar_get_texture_registrar(registrar));
    ADDED("fl_plugin_registrar_get_view", fl_plugin_registrar_get_view(registrar));
    ADDED("fl_view_get_engine", fl_view_get_engine(view));
    ADDED("fl_engine_get_binary_messenger", fl_engine_get_binary_messenger(engine));
    ADDED("fl_engine_get_texture_registrar", fl_engine_get_texture_registrar(engine));
    ADDED("fl_engine_for_id", fl_engine_for_id(0));
#undef ADDED
    // A new registrar is the caller's alone: its one reference.
    FlPluginRegistrar* fresh =
        fl_plugin_registry_get_registrar_for_plugin(FL_PLUGIN_REGISTRY(view), "Another");
    fl_value_set_string_take(result, "fl_plugin_registry_get_registrar_for_plugin",
                             fl_value_new_int(G_OBJECT(fresh)->ref_count));
    g_object_unref(fresh);
    fl_method_call_respond_success(method_call, result, NULL);
  } else if (strcmp(method, "open") == 0 && plugin->dialog == NULL) {
    plugin->dialog = gtk_message_dialog_new(toplevel_of(plugin), GTK_DIALOG_DESTROY_WITH_PARENT,
                                            GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE,
                                            "A dialog of a native plugin");
    gtk_window_set_title(GTK_WINDOW(plugin->dialog), "view_dialog test dialog");
    gtk_widget_show(plugin->dialog);
    fl_method_call_respond_success(method_call, NULL, NULL);
  } else if (strcmp(method, "close") == 0 && plugin->dialog != NULL) {
    gtk_widget_destroy(plugin->dialog);
    plugin->dialog = NULL;
    fl_method_call_respond_success(method_call, NULL, NULL);
  } else {
    fl_method_call_respond_not_implemented(method_call, NULL);
  }
}

void view_dialog_plugin_register_with_registrar(FlPluginRegistrar* registrar) {
  Plugin* plugin = g_new0(Plugin, 1);
  plugin->registrar = FL_PLUGIN_REGISTRAR(g_object_ref(registrar));
  g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
  g_autoptr(FlMethodChannel) channel = fl_method_channel_new(
      fl_plugin_registrar_get_messenger(registrar), "view_dialog/control",
      FL_METHOD_CODEC(codec));
  fl_method_channel_set_method_call_handler(channel, method_call_cb, plugin, plugin_free);
}
