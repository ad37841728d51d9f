// randrRefreshRates: the exact refresh rate of every RandR output's current mode, kept up to
// date. GLFW lists monitors by their RandR outputs (the displays' ids) but rounds their rates
// to whole hertz, and it reports no mode change at all; so the rates are read on an X
// connection of the host's own, which asks the server for RandR's screen, CRTC and output
// notifications. A GLib watch on that connection (a source of the default main context,
// dispatched on the main thread, waking the loop through its one wake-up; it never polls)
// reads the rates again when notifications arrive and calls `changed` when they differ.
//
// Thread safety: main thread only, every member, including construction and destruction.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "internal/errors/failure.h"

struct _XDisplay;

namespace ferrowind {

class randrRefreshRates {
 public:
  // Connects to X display `displayName` (null: $DISPLAY), reads the rates and watches them.
  // Errors: "cannot connect to X display NAME", "the X server has no RandR 1.3".
  static internal::Expected<std::unique_ptr<randrRefreshRates>> Open(const char* displayName,
                                                                     std::function<void()> changed);
  ~randrRefreshRates();
  randrRefreshRates(const randrRefreshRates&) = delete;
  randrRefreshRates& operator=(const randrRefreshRates&) = delete;

  // Hz of the current mode of RandR output `output`; 0 when it has none or is unknown.
  double RateOf(unsigned long output) const;

  // Takes in every notification that has arrived, without waiting, and reads the rates
  // again when one came. True when they changed.
  bool Refresh();

 private:
  randrRefreshRates() = default;
  std::map<unsigned long, double> readRates() const;

  _XDisplay* display = nullptr;
  int eventBase = 0;
  unsigned int watch = 0;  // the GLib source
  std::function<void()> changed;
  std::map<unsigned long, double> rates;
};

}  // namespace ferrowind
