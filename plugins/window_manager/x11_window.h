// x11Window: what the window-control plugin asks of the X server and its window manager for
// the main window beyond what GLFW offers, through GLFW's own connection: the window
// manager's state atoms (_NET_WM_STATE: maximised, hidden, full screen, above, below, skip
// taskbar), the frame the window manager puts around the window, the Motif decoration and
// function hints, the window type, the title, the window manager's move and resize
// protocol and keyboard grabs.
//
// State atoms follow the window manager's rules: while the window is mapped a change is a
// request to the window manager (a client message to the root window), before that the
// window's own property, which the window manager reads when it maps the window.
//
// Thread safety: main thread only, like GLFW's connection it uses.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/errors/failure.h"

struct _XDisplay;

namespace ferrowind::window_manager {

using XDisplay = struct _XDisplay;
using XWindowId = unsigned long;
using XAtom = unsigned long;

struct FrameExtents {
  long left = 0, right = 0, top = 0, bottom = 0;
};

// The window manager's move/resize directions.
enum class MoveResize : long {
  sizeTopLeft = 0, sizeTop = 1, sizeTopRight = 2, sizeRight = 3, sizeBottomRight = 4,
  sizeBottom = 5, sizeBottomLeft = 6, sizeLeft = 7, move = 8,
};

// The direction of a resize from window_manager's edge names; anything else is top-left.
MoveResize resizeDirection(const std::string& edge);

// The names GDK gives the X grab results, which the application sees as error codes.
const char* grabStatusName(int status);

class x11Window {
 public:
  x11Window(XDisplay* display, XWindowId window) : display(display), window(window) {}

  XWindowId id() const { return window; }

  bool hasState(const char* atom) const;
  // Adds or removes one or two state atoms together (the two maximised ones, say).
  void setState(bool on, const char* atom, const char* second = nullptr);

  FrameExtents frameExtents() const;

  // The Motif hints: decorations all or none; with `closable` false the close function is
  // taken away.
  void setMotifHints(bool decorated, bool closable);

  // _NET_WM_WINDOW_TYPE NORMAL or DIALOG.
  void setNormalType(bool normal);
  bool isNormalType() const;

  // _NET_WM_NAME in UTF-8, else WM_NAME; empty when neither is set.
  std::string title() const;

  // The pointer's position on the root window.
  std::pair<int, int> pointerOnRoot() const;

  // Hands the pointer to the window manager for a move or resize with `button` (1 left) held
  // at (rootX, rootY): the button's implicit grab is given up first, as the protocol asks.
  void beginMoveResize(MoveResize direction, int button, int rootX, int rootY);

  // The window manager's window menu at (rootX, rootY), for those that offer it.
  void showWindowMenu(int rootX, int rootY);

  // XGrabKeyboard's result: 0 success, else the X grab status.
  int grabKeyboard();
  void ungrabKeyboard();

 private:
  XAtom atom(const char* name) const;
  bool isMapped() const;
  std::vector<XAtom> stateAtoms() const;
  void sendToRoot(XAtom type, long l0, long l1, long l2, long l3, long l4);

  XDisplay* display;  // GLFW's connection, not owned
  XWindowId window;
};

}  // namespace ferrowind::window_manager
