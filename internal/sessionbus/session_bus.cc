/*
 * Judges from two environment values and at most one file check, without connecting, whether a
 * session bus exists.
 */
#include "internal/sessionbus/session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ferrowind::internal {

bool sessionBusAvailableIn(std::string_view busAddress, std::string_view runtimeDir) {
  if (!busAddress.empty()) return true;
  if (runtimeDir.empty()) return false;
  std::error_code ec;
  // For "/run/user/1000" this tests "/run/user/1000/bus"; with ec, a failed query answers false
  // rather than throwing.
  return std::filesystem::is_socket(std::string(runtimeDir) + "/bus", ec);
}

bool SessionBusAvailable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return sessionBusAvailableIn(address != nullptr ? address : "",
                               runtime != nullptr ? runtime : "");
}

}  // namespace ferrowind::internal
