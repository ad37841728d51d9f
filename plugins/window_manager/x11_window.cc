/*
 * Reads and changes one window's properties and asks the window manager to act on it, over a
 * display connection that the class borrows. Queries fetch the property anew each time, so nothing
 * here can go stale. Hints and the window type are written straight to the window, while moves,
 * resizes and the window menu go through sendToRoot as client messages. State changes take either
 * path, depending on whether the window is mapped. Writes are flushed at once, so they do not wait
 * in Xlib's output buffer.
 */
#include "plugins/window_manager/x11_window.h"

#include "plugins/desktop_x11/x11_properties.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace ferrowind::window_manager {
namespace {

constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

}  // namespace

// "topLeft" has no test of its own and reaches the final return. The enum's numbers go out
// unchanged in the move/resize message, so "bottomRight" is sent as 4.
MoveResize resizeDirection(const std::string& edge) {
  if (edge == "top") return MoveResize::sizeTop;
  if (edge == "left") return MoveResize::sizeLeft;
  if (edge == "right") return MoveResize::sizeRight;
  if (edge == "bottom") return MoveResize::sizeBottom;
  if (edge == "topRight") return MoveResize::sizeTopRight;
  if (edge == "bottomLeft") return MoveResize::sizeBottomLeft;
  if (edge == "bottomRight") return MoveResize::sizeBottomRight;
  return MoveResize::sizeTopLeft;
}

// GrabSuccess (0) would also land in the default case, so callers have to rule out success before
// asking for a name.
const char* grabStatusName(int status) {
  switch (status) {
    case AlreadyGrabbed:
      return "GDK_GRAB_ALREADY_GRABBED";
    case GrabInvalidTime:
      return "GDK_GRAB_INVALID_TIME";
    case GrabNotViewable:
      return "GDK_GRAB_NOT_VIEWABLE";
    case GrabFrozen:
      return "GDK_GRAB_FROZEN";
    default:
      return "GDK_GRAB_FAILED";
  }
}

XAtom x11Window::atom(const char* name) const { return XInternAtom(display, name, False); }

// A window that is mapped below an unmapped ancestor (IsUnviewable) counts as mapped; a failed
// attribute query counts as unmapped.
bool x11Window::isMapped() const {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.map_state != IsUnmapped;
}

std::vector<Atom> x11Window::stateAtoms() const {
  std::vector<long> items = desktop_x11::cardinalProperty(display, window, atom("_NET_WM_STATE"), XA_ATOM);
  return std::vector<Atom>(items.begin(), items.end());
}

bool x11Window::hasState(const char* name) const {
  const std::vector<Atom> atoms = stateAtoms();
  return std::find(atoms.begin(), atoms.end(), atom(name)) != atoms.end();
}

// The event goes to the root window but names our window in its window field, which tells the
// window manager whom the request concerns. The substructure masks are what route it there, since
// a window manager selects those events on the root. Format 32 means the payload is the five
// longs.
void x11Window::sendToRoot(Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &event);
  XFlush(display);
}

void x11Window::setState(bool on, const char* name, const char* second) {
  const Atom first = atom(name);
  const Atom other = second != nullptr ? atom(second) : None;
  if (isMapped()) {
    // One message carries both atoms, so the two maximised axes change in a single request; None
    // in the second slot means there is only one.
    sendToRoot(atom("_NET_WM_STATE"), on ? kStateAdd : kStateRemove, static_cast<long>(first),
               static_cast<long>(other), kSourceApplication, 0);
    return;
  }
  // The property is replaced as a whole, so the present atoms are read first and kept. Adding the
  // two maximised atoms to a list holding only "above" gives three entries; adding one that is
  // already there changes nothing.
  std::vector<Atom> atoms = stateAtoms();
  for (Atom a : {first, other}) {
    if (a == None) continue;
    auto found = std::find(atoms.begin(), atoms.end(), a);
    if (on && found == atoms.end()) atoms.push_back(a);
    if (!on && found != atoms.end()) atoms.erase(found);
  }
  // Xlib takes format 32 data as an array of C longs, even where a long has 64 bits.
  std::vector<long> items(atoms.begin(), atoms.end());
  XChangeProperty(display, window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()),
                  static_cast<int>(items.size()));
  XFlush(display);
}

// The property lists left, right, top, bottom, the same order as the struct's fields. With fewer
// than four values, all extents are zero.
FrameExtents x11Window::frameExtents() const {
  std::vector<long> items =
      desktop_x11::cardinalProperty(display, window, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
  if (items.size() < 4) return {};
  return FrameExtents{items[0], items[1], items[2], items[3]};
}

// The first long says which of the following fields count. Decorated and closable gives {2, 0, 1,
// 0, 0}; decorated but not closable gives {3, 33, 1, 0, 0}, where 33 is "all" plus "close". Each
// call rewrites both settings, so the caller must pass the current value of the one it is not
// changing.
void x11Window::setMotifHints(bool decorated, bool closable) {
  constexpr long kFunctions = 1, kDecorations = 2, kFunctionAll = 1, kFunctionClose = 32;
  constexpr long kDecorAll = 1;
  // With "all" set, the functions listed are the ones taken away.
  long hints[5] = {kDecorations | (closable ? 0 : kFunctions),
                   closable ? 0 : kFunctionAll | kFunctionClose, decorated ? kDecorAll : 0, 0, 0};
  const Atom motif = atom("_MOTIF_WM_HINTS");
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(display);
}

void x11Window::setNormalType(bool normal) {
  long type = static_cast<long>(atom(normal ? "_NET_WM_WINDOW_TYPE_NORMAL" : "_NET_WM_WINDOW_TYPE_DIALOG"));
  XChangeProperty(display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  XFlush(display);
}

bool x11Window::isNormalType() const {
  std::vector<long> types = desktop_x11::cardinalProperty(display, window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM);
  // A window without the property counts as normal; otherwise only the first listed type decides.
  return types.empty() || types[0] == static_cast<long>(atom("_NET_WM_WINDOW_TYPE_NORMAL"));
}

std::string x11Window::title() const {
  for (Atom property : {atom("_NET_WM_NAME"), Atom(XA_WM_NAME)}) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 256 KiB of title is read.
    if (XGetWindowProperty(display, window, property, 0, 65536, False, AnyPropertyType,
                           &actualType, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      std::string text(format == 8 ? reinterpret_cast<const char*>(data) : "",
                       format == 8 ? count : 0);
      XFree(data);
      // Only 8-bit data is taken as text. An empty but present _NET_WM_NAME is returned as it is,
      // without falling back to WM_NAME.
      if (format == 8) return text;
    }
  }
  return {};
}

std::pair<int, int> x11Window::pointerOnRoot() const { return desktop_x11::pointerOnRoot(display); }

// The ungrab is only buffered here; sendToRoot's flush sends it ahead of the request on the same
// connection, so the server handles them in that order.
void x11Window::beginMoveResize(MoveResize direction, int button, int rootX, int rootY) {
  // The window manager cannot take the pointer while our implicit grab holds it.
  XUngrabPointer(display, CurrentTime);
  sendToRoot(atom("_NET_WM_MOVERESIZE"), rootX, rootY, static_cast<long>(direction), button,
             kSourceApplication);
}

void x11Window::showWindowMenu(int rootX, int rootY) {
  XUngrabPointer(display, CurrentTime);
  // The device id is not ours to know here; window managers that offer the menu take 0.
  sendToRoot(atom("_GTK_SHOW_WINDOW_MENU"), 0, rootX, rootY, 0, 0);
}

int x11Window::grabKeyboard() {
  // The call waits for the server's reply, so it needs no flush. The asynchronous modes let
  // keyboard and pointer events keep flowing during the grab.
  return XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
}

void x11Window::ungrabKeyboard() {
  XUngrabKeyboard(display, CurrentTime);
  XFlush(display);
}

}  // namespace ferrowind::window_manager
