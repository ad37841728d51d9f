// The user's display settings that a current framework lays its text and times out with,
// sent on "flutter/settings" (JSON message codec) after the engine has started and before
// the first window metrics, so that the first frame already uses them, and again whenever
// the desktop changes them (portal_settings.h):
// {"textScaleFactor":1.0,"alwaysUse24HourFormat":BOOL,"platformBrightness":"light"|"dark"}.
//
// Thread safety: the functions touch only their arguments (ICU's data is read-only);
// sendSettings is called on the main thread inside the run sequence.
#pragma once

#include <string>
#include <string_view>

#include "internal/bytes.h"
#include "internal/errors/failure.h"
#include "src/startup/locale.h"

namespace ferrowind {

namespace plugin {
class BinaryMessenger;
}

struct userSettings {
  double textScaleFactor = 1.0;
  bool alwaysUse24HourFormat = false;
  std::string platformBrightness = "light";

  friend bool operator==(const userSettings&, const userSettings&) = default;
};

// Whether the locale writes times of day on a 24-hour clock: ICU's preferred hour pattern
// for it ("j") uses H or k.
bool uses24HourClock(const LocaleCodes& locale);

// "dark" when the GTK theme the user forces through GTK_THEME is a dark variant
// ("Adwaita:dark"), else "light". Reading the desktop's own setting would take a round trip
// to a settings daemon; the environment is what is cheap to read.
std::string brightnessFromGtkTheme(std::string_view gtkTheme);

// The settings for this user: the locale's clock, the platform's brightness.
userSettings currentSettings(const LocaleCodes& locale);

// The message's bytes, members in the order above.
internal::Bytes settingsMessage(const userSettings& settings);

// Error: "failed to send settings: CAUSE".
internal::Expected<void> sendSettings(plugin::BinaryMessenger& messenger,
                                      const userSettings& settings);

}  // namespace ferrowind
