// desktopScaleWatch: the desktop's scale (desktop_scale.h) as the X server holds it, followed
// while the host runs. It reads on an X connection of its own, since GLFW drops the events
// of windows other than its own: the root window's RESOURCE_MANAGER property, the owner of
// the _XSETTINGS_S<screen> selection (the settings manager, announced to every client by a
// MANAGER message on the root window when it starts) and that owner's _XSETTINGS_SETTINGS.
// A change of either property, a new manager or the manager's end makes it read again, and
// a scale that differs from the one in force is reported at once.
//
// The connection is watched as a source of GLib's default main context, which the main loop
// iterates on the main thread and wakes through its one wake-up: nothing polls.
//
// A manager that vanishes between the moment it is found and the moment it is watched is
// simply not there (its MANAGER message announces the next one). A property larger than
// MaximumPropertyBytes, or settings that do not parse, state nothing; each such reading is
// reported once, with a line.
//
// Thread safety: main thread only, every member, construction and destruction included (the
// GLib watch is dispatched there).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/errors/failure.h"

struct xcb_connection_t;

namespace ferrowind {

class desktopScaleWatch {
 public:
  static constexpr uint32_t MaximumPropertyBytes = 1u << 20;

  // Reads the scale of X display `displayName` (null: $DISPLAY) on a new connection and
  // watches it. Errors: "cannot connect to X display NAME"; "the X server refused to report
  // changes of the root window" (and the server's error code).
  static internal::Expected<std::unique_ptr<desktopScaleWatch>> Open(const char* displayName);

  ~desktopScaleWatch();
  desktopScaleWatch(const desktopScaleWatch&) = delete;
  desktopScaleWatch& operator=(const desktopScaleWatch&) = delete;

  // The scale in force; none when the desktop states none.
  std::optional<double> scale() const { return scale_; }

  // Called with the new scale (none: the desktop states none any more) whenever it changes.
  std::function<void(std::optional<double>)> changed;

  // Takes in every event that has arrived, without waiting, reads again what they changed
  // and reports a changed scale. The GLib watch runs it whenever events arrive.
  void Refresh();

 private:
  desktopScaleWatch() = default;
  void findManager();
  // Reads both properties and sets scale_.
  void read();
  void watch();
  void log(const std::vector<std::string>& lines);

  xcb_connection_t* connection_ = nullptr;  // owned
  uint32_t root_ = 0;
  uint32_t manager_ = 0;                    // the settings manager's window; 0 when none
  uint32_t selectionAtom_ = 0, settingsAtom_ = 0, managerAtom_ = 0;
  unsigned int watch_ = 0;                  // GLib source id, 0 when none
  std::optional<double> scale_;
  std::vector<std::string> lastLines_;      // so that a reading is reported once
};

}  // namespace ferrowind
