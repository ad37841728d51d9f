// FlView: the GTK widget that stands for the application's view. In this host it lives in
// a toplevel window that is never shown (the application draws into the host's own
// window), so that plugins can find a toplevel to parent their dialogs on: a window made
// transient for that toplevel becomes transient for the host's window. It is also the
// registry that hands plugins their registrars.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_VIEW_H_
#define FLUTTER_LINUX_FL_VIEW_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <gmodule.h>
#include <gtk/gtk.h>
#include <stdint.h>

#include "fl_dart_project.h"
#include "fl_engine.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlView, fl_view, FL, VIEW, GtkBox)

// A new view. This host runs one engine: the view shows the running one's application.
G_MODULE_EXPORT
FlView* fl_view_new(FlDartProject* project);

G_MODULE_EXPORT
FlView* fl_view_new_for_engine(FlEngine* engine);

// Lent.
G_MODULE_EXPORT
FlEngine* fl_view_get_engine(FlView* view);

// The application's id of this view, -1 when it has none.
G_MODULE_EXPORT
int64_t fl_view_get_id(FlView* view);

// The colour behind the application's content; `color` is read, not kept.
G_MODULE_EXPORT
void fl_view_set_background_color(FlView* view, const GdkRGBA* color);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_VIEW_H_
