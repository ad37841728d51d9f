// The main window's state as the window manager keeps it (maximised, minimised, full
// screen) and its changes as window_manager's event names, whoever made them: the
// application, the user at the title bar, or a keyboard shortcut of the window manager.
//
// `stateEvents` is the pure part: the names one change gives, always in the order maximise
// pair, minimise pair, full-screen pair. `windowStateWatch` follows the window's
// _NET_WM_STATE and WM_STATE properties on an X connection of its own (GLFW's connection
// swallows the notifications), watched from GLib's default main context, which the main
// loop iterates on the main thread and wakes through its one wake-up; it never polls.
//
// Thread safety: main thread only, including construction and destruction.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace ferrowind::window_manager {

struct WindowStateFlags {
  bool maximized = false;
  bool minimized = false;
  bool fullScreen = false;
  friend bool operator==(const WindowStateFlags&, const WindowStateFlags&) = default;
};

std::vector<std::string> stateEvents(const WindowStateFlags& before, const WindowStateFlags& after);

class windowStateWatch {
 public:
  // Watches `window` on a new connection to $DISPLAY; `changed` gets the last and the new
  // flags each time they differ. Null when no connection can be made.
  static std::unique_ptr<windowStateWatch> Open(unsigned long window,
                                                std::function<void(const WindowStateFlags& before, const WindowStateFlags& after)> changed);
  ~windowStateWatch();
  windowStateWatch(const windowStateWatch&) = delete;
  windowStateWatch& operator=(const windowStateWatch&) = delete;

  // The flags as the server has them now.
  WindowStateFlags Read() const;
  const WindowStateFlags& last() const { return last_; }

 private:
  windowStateWatch() = default;
  void takeEvents();

  struct _XDisplay* display = nullptr;  // owned
  unsigned long window = 0;
  unsigned int source = 0;     // GLib source id
  std::function<void(const WindowStateFlags& before, const WindowStateFlags& after)> changed;
  WindowStateFlags last_;
};

}  // namespace ferrowind::window_manager
