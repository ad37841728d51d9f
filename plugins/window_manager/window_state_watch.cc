/*
 * Turns changes of one window's state properties into calls with the flags before and after. Open
 * connects, selects property events, reads a baseline and attaches the connection to GLib's main
 * loop. When the connection becomes readable, takeEvents drains the queue, reads the flags again
 * and calls back only if they differ from the baseline. stateEvents is separate and touches no
 * connection: it turns such a pair of flags into event names.
 */
#include "plugins/window_manager/window_state_watch.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <glib-unix.h>
#include <glib.h>

#include <algorithm>

#include "plugins/desktop_x11/x11_properties.h"

namespace ferrowind::window_manager {

// Equal flags give an empty list, and one change can give several names: going from maximised to
// full screen only yields "unmaximize", then "enter-full-screen".
std::vector<std::string> stateEvents(const WindowStateFlags& before, const WindowStateFlags& after) {
  std::vector<std::string> events;
  if (before.maximized != after.maximized) events.push_back(after.maximized ? "maximize" : "unmaximize");
  if (before.minimized != after.minimized) events.push_back(after.minimized ? "minimize" : "restore");
  if (before.fullScreen != after.fullScreen) {
    events.push_back(after.fullScreen ? "enter-full-screen" : "leave-full-screen");
  }
  return events;
}

std::unique_ptr<windowStateWatch> windowStateWatch::Open(
    unsigned long window, std::function<void(const WindowStateFlags& before, const WindowStateFlags& after)> changed) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  std::unique_ptr<windowStateWatch> watch(new windowStateWatch());
  watch->display = display;
  watch->window = window;
  watch->changed = std::move(changed);
  // Event masks are kept per client, so this selection leaves the one made on GLFW's connection
  // alone.
  XSelectInput(display, window, PropertyChangeMask);
  XFlush(display);
  // The state found here is the baseline: a window that is already maximised causes no call until
  // something changes.
  watch->last_ = watch->Read();
  // The source holds a raw pointer, which stays valid when the unique_ptr is moved to the caller;
  // the destructor must remove the source before the object goes.
  watch->source = g_unix_fd_add(
      ConnectionNumber(display), G_IO_IN,
      [](gint, GIOCondition, gpointer data) -> gboolean {
        static_cast<windowStateWatch*>(data)->takeEvents();
        return G_SOURCE_CONTINUE;
      },
      watch.get());
  return watch;
}

windowStateWatch::~windowStateWatch() {
  // The source goes first, so that GLib never polls a closed descriptor or calls into a destroyed
  // object.
  if (source != 0) g_source_remove(source);
  if (display != nullptr) XCloseDisplay(display);
}

WindowStateFlags windowStateWatch::Read() const {
  auto atom = [this](const char* name) { return XInternAtom(display, name, False); };
  std::vector<long> state =
      desktop_x11::cardinalProperty(display, window, atom("_NET_WM_STATE"), XA_ATOM);
  auto has = [&](const char* name) {
    return std::find(state.begin(), state.end(), static_cast<long>(atom(name))) != state.end();
  };
  WindowStateFlags flags;
  // Both axes are needed: a window maximised only vertically does not count as maximised.
  flags.maximized = has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
  flags.fullScreen = has("_NET_WM_STATE_FULLSCREEN");
  // The window manager's hidden state, or the older iconic WM_STATE (3).
  std::vector<long> wmState = desktop_x11::cardinalProperty(display, window, atom("WM_STATE"),
                                                            atom("WM_STATE"));
  flags.minimized = has("_NET_WM_STATE_HIDDEN") || (!wmState.empty() && wmState[0] == 3);
  return flags;
}

void windowStateWatch::takeEvents() {
  bool relevant = false;
  const Atom netState = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  // XNextEvent blocks on an empty queue, hence the XPending test. Draining first folds a burst of
  // notifications into one read and at most one call.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == PropertyNotify &&
        (event.xproperty.atom == netState || event.xproperty.atom == wmState)) {
      relevant = true;
    }
  }
  if (!relevant) return;
  const WindowStateFlags now = Read();
  // The properties also carry states that are not tracked here, such as "above"; a change in those
  // alone ends here.
  if (now == last_) return;
  const WindowStateFlags before = last_;
  // Stored before the call, so that last() already gives the new flags inside the callback.
  last_ = now;
  changed(before, now);
}

}  // namespace ferrowind::window_manager
