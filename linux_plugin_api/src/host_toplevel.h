// The toplevel that holds the plugins' view: a GTK window that is the host's window on the
// window system. Plugins reach it with gtk_widget_get_toplevel(view) and fullscreen,
// maximize, iconify and present it, and read its state: so its GdkWindow is the host's X
// window (a foreign GdkWindow), through which GTK's requests go to the window manager for
// the host's window, and whose _NET_WM_STATE this toplevel reports as its window state
// (gdk_window_get_state, "window-state-event", gtk_window_is_maximized).
//
// It is never mapped by GTK: showing or presenting it shows, raises and focuses the host's
// window instead, and GTK never draws into that window or changes its size. Only its
// properties are selected on GDK's own connection, and GDK never sees it mapped or unmapped:
// it would take the window manager's unmapping on iconify for a withdrawal and stop
// forwarding requests.
//
// Thread safety: main thread, after GTK has started.
#pragma once

#include <gtk/gtk.h>

G_DECLARE_FINAL_TYPE(FlHostToplevel, fl_host_toplevel, FL, HOST_TOPLEVEL, GtkWindow)

// A toplevel standing for the X window `host_window`; 0 gives a plain hidden window (no
// window system window of the host's to act on).
GtkWidget* fl_host_toplevel_new(unsigned long host_window);
