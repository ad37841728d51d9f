// A plugin that drives its view's toplevel window, as video players and window plugins do.
// "toplevel_state/control" (standard method codec):
//   state                   -> [maximized, fullscreen, iconified] as GTK reports them now:
//                              gtk_window_is_maximized, the GdkWindow's state bits
//   maximize, unmaximize, fullscreen, unfullscreen, iconify, deiconify, present
//                           -> does it to gtk_widget_get_toplevel(view); answers the state
//                              once the toplevel's "window-state-event" says it took effect
//                              (at once when it holds already), or the error "timeout"
//                              after 5 s
#include "include/toplevel_state/toplevel_state_plugin.h"

#include <string.h>

// Holds at most one waiting call. pending, mask, wanted and timeout describe that call together:
// they are set in method_call_cb, and answer_pending clears the call and its timer.
typedef struct {
  FlPluginRegistrar* registrar;
  GtkWindow* window;       // the view's toplevel, kept
  gulong state_handler;    // its "window-state-event" handler
  FlMethodCall* pending;  // the call waiting for its state
  // mask picks the state bits that matter to the call, and wanted is the value those bits must
  // have.
  GdkWindowState mask, wanted;
  // The GLib source id of the running timer, 0 when there is none.
  guint timeout;
} Plugin;

static GtkWindow* toplevel_of(Plugin* plugin) {
  FlView* view = fl_plugin_registrar_get_view(plugin->registrar);
  if (view == NULL) return NULL;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a widget outside any window GTK returns the topmost widget it finds, so the result has to
  // be checked before it is used as a window.
  return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : NULL;
}

static GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // A window that is not realized has no GdkWindow yet; it counts as having no state bits set.
  return gdk_window != NULL ? gdk_window_get_state(gdk_window) : 0;
}

static FlValue* describe(GtkWindow* window) {
  const GdkWindowState state = window_state(window);
  FlValue* result = fl_value_new_list();
  fl_value_append_take(result, fl_value_new_bool(gtk_window_is_maximized(window)));
  fl_value_append_take(result, fl_value_new_bool((state & GDK_WINDOW_STATE_FULLSCREEN) != 0));
  fl_value_append_take(result, fl_value_new_bool((state & GDK_WINDOW_STATE_ICONIFIED) != 0));
  return result;
}

static void answer_pending(Plugin* plugin, gboolean timed_out) {
  // Takes over the reference that method_call_cb made. Clearing pending before the answer goes out
  // frees the slot for the next call.
  g_autoptr(FlMethodCall) call = plugin->pending;
  plugin->pending = NULL;
  // Stops the timer when the state came in time. on_timeout has set the id to 0 before calling, so
  // a source that is just firing is not removed twice.
  if (plugin->timeout != 0) g_source_remove(plugin->timeout);
  plugin->timeout = 0;
  if (timed_out) {
    fl_method_call_respond_error(call, "timeout", "the state did not come", NULL, NULL);
    return;
  }
  g_autoptr(FlValue) result = describe(toplevel_of(plugin));
  fl_method_call_respond_success(call, result, NULL);
}

static gboolean holds(Plugin* plugin) {
  // For "unfullscreen" the mask is the fullscreen bit and wanted is 0: a maximized, fullscreen
  // window gives the fullscreen bit and does not match, while a merely maximized one gives 0 and
  // does. Other bits have no influence.
  return (window_state(toplevel_of(plugin)) & plugin->mask) == plugin->wanted;
}

static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
  Plugin* plugin = data;
  // The event comes for any state change, so one that does not bring the wanted state leaves the
  // call waiting.
  if (plugin->pending != NULL && holds(plugin)) answer_pending(plugin, FALSE);
  // FALSE lets the event go on to other handlers.
  return FALSE;
}

static gboolean on_timeout(gpointer data) {
  Plugin* plugin = data;
  // The source ends through G_SOURCE_REMOVE below, so its id is forgotten first.
  plugin->timeout = 0;
  answer_pending(plugin, TRUE);
  return G_SOURCE_REMOVE;
}

static void plugin_free(gpointer data) {
  Plugin* plugin = data;
  if (plugin->window != NULL) {
    // The window can outlive the plugin. Without the disconnect its next state event would reach
    // freed memory, and so would a timer left running.
    g_signal_handler_disconnect(plugin->window, plugin->state_handler);
    g_object_unref(plugin->window);
  }
  if (plugin->timeout != 0) g_source_remove(plugin->timeout);
  g_clear_object(&plugin->pending);
  g_clear_object(&plugin->registrar);
  g_free(plugin);
}

typedef struct {
  const char* method;
  void (*act)(GtkWindow* window);
  GdkWindowState mask, wanted;
} Action;

// "present" shares the condition of "deiconify", so on a window that is not iconified it is
// answered at once. For the undoing actions wanted is 0, meaning the masked bit must be clear.
static const Action kActions[] = {
    {"maximize", gtk_window_maximize, GDK_WINDOW_STATE_MAXIMIZED, GDK_WINDOW_STATE_MAXIMIZED},
    {"unmaximize", gtk_window_unmaximize, GDK_WINDOW_STATE_MAXIMIZED, 0},
    {"fullscreen", gtk_window_fullscreen, GDK_WINDOW_STATE_FULLSCREEN,
     GDK_WINDOW_STATE_FULLSCREEN},
    {"unfullscreen", gtk_window_unfullscreen, GDK_WINDOW_STATE_FULLSCREEN, 0},
    {"iconify", gtk_window_iconify, GDK_WINDOW_STATE_ICONIFIED, GDK_WINDOW_STATE_ICONIFIED},
    {"deiconify", gtk_window_deiconify, GDK_WINDOW_STATE_ICONIFIED, 0},
    {"present", gtk_window_present, GDK_WINDOW_STATE_ICONIFIED, 0},
};

static void method_call_cb(FlMethodChannel* channel, FlMethodCall* method_call,
                           gpointer user_data) {
  Plugin* plugin = user_data;
  const gchar* method = fl_method_call_get_name(method_call);
  GtkWindow* window = toplevel_of(plugin);
  // There is a single slot for a waiting call, so while it is taken every further call is refused,
  // "state" included.
  if (window == NULL || plugin->pending != NULL) {
    fl_method_call_respond_error(method_call, "busy", "no toplevel, or a call waits", NULL,
                                 NULL);
    return;
  }
  if (strcmp(method, "state") == 0) {
    g_autoptr(FlValue) result = describe(window);
    fl_method_call_respond_success(method_call, result, NULL);
    return;
  }
  for (size_t i = 0; i < G_N_ELEMENTS(kActions); i++) {
    if (strcmp(method, kActions[i].method) != 0) continue;
    // The call is answered after this handler has returned, so it needs a reference of its own.
    plugin->pending = FL_METHOD_CALL(g_object_ref(method_call));
    plugin->mask = kActions[i].mask;
    plugin->wanted = kActions[i].wanted;
    // The call and its timer are in place before the action runs, so the state event that follows
    // finds something to answer.
    plugin->timeout = g_timeout_add_seconds(5, on_timeout, plugin);
    kActions[i].act(window);
    // A window already in the wanted state may send no event at all, and the call would then wait
    // for the timeout.
    if (holds(plugin)) answer_pending(plugin, FALSE);
    return;
  }
  fl_method_call_respond_not_implemented(method_call, NULL);
}

void toplevel_state_plugin_register_with_registrar(FlPluginRegistrar* registrar) {
  Plugin* plugin = g_new0(Plugin, 1);
  plugin->registrar = FL_PLUGIN_REGISTRAR(g_object_ref(registrar));
  // toplevel_of goes through plugin->registrar, so that field has to be set first.
  GtkWindow* window = toplevel_of(plugin);
  if (window != NULL) {
    plugin->window = GTK_WINDOW(g_object_ref(window));
    // As plugins that follow their window's moves and sizes do.
    gtk_widget_add_events(GTK_WIDGET(window), GDK_STRUCTURE_MASK);
    // Connected to run after the window's own handling of the event, so that
    // gtk_window_is_maximized is up to date when describe reads it.
    plugin->state_handler =
        g_signal_connect_after(window, "window-state-event", G_CALLBACK(on_window_state), plugin);
  }
  g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
  g_autoptr(FlMethodChannel) channel = fl_method_channel_new(
      fl_plugin_registrar_get_messenger(registrar), "toplevel_state/control",
      FL_METHOD_CODEC(codec));
  fl_method_channel_set_method_call_handler(channel, method_call_cb, plugin, plugin_free);
}
