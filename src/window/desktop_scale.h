// The desktop's scale: how many physical pixels the desktop gives one logical pixel, as the
// user set it. A settings manager states it through XSETTINGS, read as GTK reads it: the
// window scaling factor (Gdk/WindowScalingFactor, a whole number) times the font resolution
// (Gdk/UnscaledDPI where the manager keeps the factor out of it, else Xft/DPI; both in
// 1024ths of a dot per inch) over 96. Without a manager, or one that states neither, the
// X resources of the root window (RESOURCE_MANAGER) may: Xft.dpi over 96, found the way
// Xlib's resource manager matches it (so "*dpi" counts too). 144 dpi is 1.5.
//
// A stated scale outside SmallestDesktopScale to LargestDesktopScale is ignored, with a line
// saying so: a desktop of 1 dpi would shrink the window to a few pixels, and nothing else
// states a scale then.
//
// Thread safety: pure functions; any thread, except `resourceScale`, which uses Xlib's
// resource manager and so belongs to the main thread (it shares Xlib's quark table with GLFW).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/window/xsettings.h"

namespace ferrowind {

inline constexpr double DesktopDpiAtScaleOne = 96.0;
inline constexpr double SmallestDesktopScale = 0.25;
inline constexpr double LargestDesktopScale = 16.0;

// A scale as one source states it, with where it came from ("Xft/DPI 147456", "Xft.dpi 144")
// for the line that reports an ignored one.
struct StatedScale {
  double Scale = 1.0;
  std::string Source;
};

// What XSETTINGS states; none when it states neither the factor nor a resolution (values of
// 0 or less, GTK's "unset", state nothing).
std::optional<StatedScale> xsettingsScale(const XSettings& settings);

// What the resources' text states; none without a usable Xft.dpi. Main thread.
std::optional<StatedScale> resourceScale(std::string_view resources);

// The scale in force and the lines to log about it.
struct DesktopScale {
  std::optional<double> Scale;
  std::vector<std::string> Lines;
};

// The desktop's scale from the XSETTINGS manager's settings (null: no manager runs) and the
// root window's resources. Main thread.
DesktopScale desktopScaleOf(const XSettings* settings, std::string_view resources);

}  // namespace ferrowind
