// Whether the desktop session has a message bus to talk to. Asking GIO for the session bus
// when there is none makes it start one of its own (autolaunch), which would outlive the
// host; so every client of the session bus asks this first and, without a bus, does nothing.
//
// Thread safety: the rule is pure. SessionBusAvailable reads the environment and may be
// called from any thread, as long as no thread changes the environment meanwhile.
#pragma once

#include <string_view>

namespace ferrowind::internal {

// A bus is there when `busAddress` (DBUS_SESSION_BUS_ADDRESS) is set, or when `runtimeDir`
// (XDG_RUNTIME_DIR) holds the session's "bus" socket.
bool sessionBusAvailableIn(std::string_view busAddress, std::string_view runtimeDir);

// The rule applied to this process's environment; an unset variable counts as empty.
bool SessionBusAvailable();

}  // namespace ferrowind::internal
