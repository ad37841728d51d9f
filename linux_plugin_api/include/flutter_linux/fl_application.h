// FlApplication: a GTK application that shows one view of the engine in a window of its
// own. Subclasses may register the plugins and make the window (class slots and signals
// of those names). This host is the application itself and never runs one.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_APPLICATION_H_
#define FLUTTER_LINUX_FL_APPLICATION_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <gmodule.h>
#include <gtk/gtk.h>

#include "fl_plugin_registry.h"
#include "fl_view.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_DERIVABLE_TYPE(FlApplication, fl_application, FL, APPLICATION, GtkApplication)

struct _FlApplicationClass {
  GtkApplicationClass parent_class;

  void (*register_plugins)(FlApplication* application, FlPluginRegistry* registry);

  GtkWindow* (*create_window)(FlApplication* application, FlView* view);
};

// `application_id` may be NULL.
G_MODULE_EXPORT
FlApplication* fl_application_new(const gchar* application_id, GApplicationFlags flags);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_APPLICATION_H_
