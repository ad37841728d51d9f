/*
 * Defines a GtkApplication subclass with two signals, one for registering plugins and one for
 * supplying the window. Each signal's default is a class slot, which a subclass can override and
 * which runs after handlers connected the ordinary way.
 */
#include <flutter_linux/fl_application.h>

G_DEFINE_TYPE(FlApplication, fl_application, GTK_TYPE_APPLICATION)

enum { SIGNAL_REGISTER_PLUGINS, SIGNAL_CREATE_WINDOW, N_SIGNALS };
static guint signals[N_SIGNALS];

// Does nothing, so that the class slot is callable when no subclass fills it.
static void register_plugins(FlApplication*, FlPluginRegistry*) {}

static GtkWindow* create_window(FlApplication* self, FlView*) {
  return GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(self)));
}

static void fl_application_class_init(FlApplicationClass* klass) {
  klass->register_plugins = register_plugins;
  klass->create_window = create_window;
  signals[SIGNAL_REGISTER_PLUGINS] = g_signal_new(
      "register-plugins", fl_application_get_type(), G_SIGNAL_RUN_LAST,
      G_STRUCT_OFFSET(FlApplicationClass, register_plugins), nullptr, nullptr, nullptr,
      G_TYPE_NONE, 1, fl_plugin_registry_get_type());
  // The accumulator stops at the first handler's return value. A connected handler's window
  // therefore replaces the default one, and create_window runs only when no earlier handler
  // answered.
  signals[SIGNAL_CREATE_WINDOW] = g_signal_new(
      "create-window", fl_application_get_type(), G_SIGNAL_RUN_LAST,
      G_STRUCT_OFFSET(FlApplicationClass, create_window), g_signal_accumulator_first_wins,
      nullptr, nullptr, gtk_window_get_type(), 1, fl_view_get_type());
}

static void fl_application_init(FlApplication*) {}

G_MODULE_EXPORT FlApplication* fl_application_new(const gchar* application_id,
                                                  GApplicationFlags flags) {
  return FL_APPLICATION(g_object_new(fl_application_get_type(), "application-id",
                                     application_id, "flags", flags, nullptr));
}
