// XServerClock: the X server's own clock (milliseconds, the time base of its events), read
// with one round trip: a property of a small window of our own is appended to with nothing,
// and the server's notification of that carries its time. The key event records for
// assistive technologies need it, and GLFW does not pass on the time of its key events.
//
// It talks to the server on a connection of its own, so that nothing it reads can mix with
// the events GLFW reads on its connection.
//
// Thread safety: one thread at a time (the main thread, in the key callback).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "internal/errors/failure.h"

struct xcb_connection_t;

namespace ferrowind::accessibility {

class XServerClock {
 public:
  // Connects to X display `displayName` (null: $DISPLAY). Errors name what failed.
  static internal::Expected<std::unique_ptr<XServerClock>> Open(const char* displayName);
  ~XServerClock();
  XServerClock(const XServerClock&) = delete;
  XServerClock& operator=(const XServerClock&) = delete;

  // The server's time now; nothing when the connection has failed.
  std::optional<uint32_t> Now();

 private:
  XServerClock() = default;
  xcb_connection_t* connection = nullptr;  // owned
  uint32_t window = 0;
  uint32_t atom = 0;
};

}  // namespace ferrowind::accessibility
