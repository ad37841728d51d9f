#include "linux_plugin_api/src/host_toplevel.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

// Exported by GDK and used by its own backends: sets a GdkWindow's state. For a foreign
// window GDK neither derives the state from _NET_WM_STATE nor emits the event itself.
extern "C" void gdk_synthesize_window_state(GdkWindow* window,
                                            GdkWindowState unset_flags,
                                            GdkWindowState set_flags);

struct _FlHostToplevel {
  GtkWindow parent_instance;
  unsigned long host_window;  // 0: none
};

G_DEFINE_TYPE(FlHostToplevel, fl_host_toplevel, GTK_TYPE_WINDOW)

namespace {

// The states the window manager keeps in _NET_WM_STATE.
constexpr GdkWindowState kTrackedStates = static_cast<GdkWindowState>(
    GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_STICKY |
    GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ABOVE | GDK_WINDOW_STATE_BELOW |
    GDK_WINDOW_STATE_FOCUSED);

GdkWindowState read_wm_state(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int state = 0;
  gdk_x11_display_error_trap_push(gdk_x11_lookup_xdisplay(display));
  const int read = XGetWindowProperty(display, window, gdk_x11_get_xatom_by_name("_NET_WM_STATE"),
                                      0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                                      &data);
  gdk_x11_display_error_trap_pop_ignored(gdk_x11_lookup_xdisplay(display));
  if (read != Success || data == nullptr) return GdkWindowState(0);
  bool vertical = false, horizontal = false;
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; type == XA_ATOM && format == 32 && i < count; i++) {
    const char* name = gdk_x11_get_xatom_name(atoms[i]);
    if (g_strcmp0(name, "_NET_WM_STATE_MAXIMIZED_VERT") == 0) vertical = true;
    if (g_strcmp0(name, "_NET_WM_STATE_MAXIMIZED_HORZ") == 0) horizontal = true;
    if (g_strcmp0(name, "_NET_WM_STATE_FULLSCREEN") == 0) state |= GDK_WINDOW_STATE_FULLSCREEN;
    if (g_strcmp0(name, "_NET_WM_STATE_HIDDEN") == 0) state |= GDK_WINDOW_STATE_ICONIFIED;
    if (g_strcmp0(name, "_NET_WM_STATE_STICKY") == 0) state |= GDK_WINDOW_STATE_STICKY;
    if (g_strcmp0(name, "_NET_WM_STATE_ABOVE") == 0) state |= GDK_WINDOW_STATE_ABOVE;
    if (g_strcmp0(name, "_NET_WM_STATE_BELOW") == 0) state |= GDK_WINDOW_STATE_BELOW;
    if (g_strcmp0(name, "_NET_WM_STATE_FOCUSED") == 0) state |= GDK_WINDOW_STATE_FOCUSED;
  }
  if (vertical && horizontal) state |= GDK_WINDOW_STATE_MAXIMIZED;
  XFree(data);
  return static_cast<GdkWindowState>(state);
}

// Brings the GdkWindow's state in line with the window manager's and tells the widget, as
// GDK does for its own windows: a "window-state-event", which also updates what
// gtk_window_is_maximized and the like answer.
void sync_state(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr) return;
  const GdkWindowState now = read_wm_state(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window));
  const GdkWindowState was =
      static_cast<GdkWindowState>(gdk_window_get_state(window) & kTrackedStates);
  if (now == was) return;
  gdk_synthesize_window_state(window, static_cast<GdkWindowState>(was & ~now),
                              static_cast<GdkWindowState>(now & ~was));
  GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
  event->window_state.window = GDK_WINDOW(g_object_ref(window));
  event->window_state.changed_mask = static_cast<GdkWindowState>(now ^ was);
  event->window_state.new_window_state = gdk_window_get_state(window);
  gdk_display_put_event(gdk_window_get_display(window), event);
  gdk_event_free(event);
}

GdkFilterReturn watch_properties(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == PropertyNotify &&
      event->xproperty.atom == gdk_x11_get_xatom_by_name("_NET_WM_STATE")) {
    sync_state(GTK_WIDGET(data));
  }
  // Should anything make GDK select the window's structure after all (a plugin adding
  // events to the toplevel), GDK would take the window manager's unmapping on iconify for
  // a withdrawal and stop forwarding deiconify: it never sees either.
  if (event->type == UnmapNotify || event->type == MapNotify) return GDK_FILTER_REMOVE;
  return GDK_FILTER_CONTINUE;
}

}  // namespace

static void fl_host_toplevel_realize(GtkWidget* widget) {
  FlHostToplevel* self = FL_HOST_TOPLEVEL(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* window = self->host_window != 0 && GDK_IS_X11_DISPLAY(display)
                          ? gdk_x11_window_foreign_new_for_display(display, self->host_window)
                          : nullptr;
  if (window == nullptr) {
    GTK_WIDGET_CLASS(fl_host_toplevel_parent_class)->realize(widget);
    return;
  }
  // GtkWindow's own realize would make a window of its own: this one is the host's.
  gtk_widget_set_window(widget, window);
  gtk_widget_register_window(widget, window);
  gtk_widget_set_realized(widget, TRUE);
  XSelectInput(GDK_DISPLAY_XDISPLAY(display), self->host_window, PropertyChangeMask);
  gdk_window_add_filter(window, watch_properties, widget);
  sync_state(widget);
}

static void fl_host_toplevel_unrealize(GtkWidget* widget) {
  FlHostToplevel* self = FL_HOST_TOPLEVEL(widget);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (self->host_window == 0 || window == nullptr ||
      gdk_window_get_window_type(window) != GDK_WINDOW_FOREIGN) {
    GTK_WIDGET_CLASS(fl_host_toplevel_parent_class)->unrealize(widget);
    return;
  }
  // The host's window stays as it is: only GTK's hold on it ends.
  gdk_window_remove_filter(window, watch_properties, widget);
  gtk_widget_unregister_window(widget, window);
  gtk_widget_set_realized(widget, FALSE);
  gtk_widget_set_window(widget, nullptr);
  g_object_unref(window);
}

// gtk_widget_show and gtk_window_present of the toplevel: the host's window comes up.
static void fl_host_toplevel_show(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (FL_HOST_TOPLEVEL(widget)->host_window == 0 || window == nullptr) {
    GTK_WIDGET_CLASS(fl_host_toplevel_parent_class)->show(widget);
    return;
  }
  gdk_window_show(window);
  gdk_window_focus(window, gtk_get_current_event_time());
}

static void fl_host_toplevel_class_init(FlHostToplevelClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = fl_host_toplevel_realize;
  widget_class->unrealize = fl_host_toplevel_unrealize;
  widget_class->show = fl_host_toplevel_show;
}

static void fl_host_toplevel_init(FlHostToplevel*) {}

GtkWidget* fl_host_toplevel_new(unsigned long host_window) {
  auto* self = FL_HOST_TOPLEVEL(g_object_new(fl_host_toplevel_get_type(), "type",
                                             GTK_WINDOW_TOPLEVEL, nullptr));
  self->host_window = host_window;
  if (host_window != 0) gtk_widget_realize(GTK_WIDGET(self));
  return GTK_WIDGET(self);
}
