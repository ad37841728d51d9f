// BusStatusWatcher: follows the session bus's accessibility status (the object
// /org/a11y/bus of "org.a11y.Bus", interface "org.a11y.Status", properties "IsEnabled" and
// "ScreenReaderEnabled") and reports every change, also the bus launcher appearing or going
// away. It never starts the launcher itself: with no assistive technology the host costs
// the bus nothing but this one watch.
//
// Without a session bus (no DBUS_SESSION_BUS_ADDRESS and no $XDG_RUNTIME_DIR/bus socket)
// nothing is watched and the status stays all false: no reader can run there, and asking
// GIO for the bus would start one of its own.
//
// Thread safety: created, used and destroyed on the main thread; `changed` runs there, from
// GLib's default main context.
#pragma once

#include <functional>
#include <memory>

#include "src/accessibility/semantics_switch.h"

namespace ferrowind::accessibility {

class BusStatusWatcher {
 public:
  using Changed = std::function<void(const BusStatus&)>;
  // Starts watching; `changed` is called with each new status (not for the initial all-false).
  static std::unique_ptr<BusStatusWatcher> Start(Changed changed);
  ~BusStatusWatcher();
  BusStatusWatcher(const BusStatusWatcher&) = delete;
  BusStatusWatcher& operator=(const BusStatusWatcher&) = delete;

  const BusStatus& Status() const { return status; }

 private:
  struct state;
  explicit BusStatusWatcher(Changed changed);
  void reread();

  Changed changed;
  BusStatus status;
  std::shared_ptr<state> s;  // the proxy and its cancellable; shared with pending callbacks
};

}  // namespace ferrowind::accessibility
