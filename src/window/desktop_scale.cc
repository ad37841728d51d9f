/*
 * Turns what the desktop states, as XSETTINGS values or as X resource text, into one scale factor.
 * Each source is reduced to dots per inch over 96 and carries a text naming the setting it came
 * from. desktopScaleOf asks the XSETTINGS side first and turns to the resources when that states
 * nothing or a scale out of range, gathering a line for each scale it rejects. Nothing is kept
 * between calls.
 */
#include "src/window/desktop_scale.h"

#include <charconv>
#include <cmath>
#include <cstring>

// Last: Xlib defines macros (None, Bool, Success) that would rewrite names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace ferrowind {

namespace {

// 1024ths of a dot per inch as a resolution; none for GTK's "unset" (0 or less).
std::optional<double> resolutionOf(std::optional<int32_t> value) {
  if (!value || *value <= 0) return std::nullopt;
  // 147456 gives 144 dpi, 98304 gives 96.
  return *value / 1024.0;
}

// A whole number, possibly with a fraction, and nothing after it but white space.
std::optional<double> numberOf(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr) text.remove_suffix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so "144dpi" leaves `end` short of the
  // text and is refused. It also reads "inf" and "nan", which isfinite turns away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string shortest(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

std::optional<StatedScale> xsettingsScale(const XSettings& settings) {
  const std::optional<int32_t> factor = settings.Integer("Gdk/WindowScalingFactor");
  const bool hasFactor = factor && *factor >= 1;
  std::optional<double> dpi = resolutionOf(settings.Integer("Gdk/UnscaledDPI"));
  std::string source = "Gdk/UnscaledDPI";
  if (!dpi) {
    dpi = resolutionOf(settings.Integer("Xft/DPI"));
    source = "Xft/DPI";
  }
  if (!hasFactor && !dpi) return std::nullopt;
  StatedScale stated;
  // A missing part counts as neutral: factor 2 alone gives 2 * 96 / 96 = 2, 144 dpi alone gives
  // 1.5, both together 3.
  stated.Scale = (hasFactor ? *factor : 1) * dpi.value_or(DesktopDpiAtScaleOne) /
                 DesktopDpiAtScaleOne;
  if (hasFactor) stated.Source = "Gdk/WindowScalingFactor " + std::to_string(*factor);
  if (dpi) {
    if (!stated.Source.empty()) stated.Source += ", ";
    // Reports the raw setting, not the dpi derived from it; it is present, since `dpi` was read
    // from it.
    stated.Source += source + " " + std::to_string(*settings.Integer(source));
  }
  return stated;
}

std::optional<StatedScale> resourceScale(std::string_view resources) {
  if (resources.empty()) return std::nullopt;
  XrmInitialize();
  // Xlib reads up to the first NUL, which a property may hold anywhere.
  const std::string text(resources.substr(0, resources.find('\0')));
  XrmDatabase database = XrmGetStringDatabase(text.c_str());
  if (database == nullptr) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  std::optional<double> dpi;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && type != nullptr &&
      std::strcmp(type, "String") == 0 && value.addr != nullptr) {
    // value.addr points into the database, so the number must be parsed before the database is
    // destroyed.
    dpi = numberOf(std::string_view(value.addr, ::strnlen(value.addr, value.size)));
  }
  XrmDestroyDatabase(database);
  if (!dpi || !(*dpi > 0)) return std::nullopt;
  return StatedScale{*dpi / DesktopDpiAtScaleOne, "Xft.dpi " + shortest(*dpi)};
}

DesktopScale desktopScaleOf(const XSettings* settings, std::string_view resources) {
  DesktopScale out;
  auto usable = [&out](const std::optional<StatedScale>& stated) {
    if (!stated) return false;
    if (stated->Scale >= SmallestDesktopScale && stated->Scale <= LargestDesktopScale) {
      out.Scale = stated->Scale;
      return true;
    }
    out.Lines.push_back("ferrowind: the desktop's scale " + shortest(stated->Scale) + " (" +
                        stated->Source + ") is outside " + shortest(SmallestDesktopScale) +
                        " to " + shortest(LargestDesktopScale) + ": ignored");
    return false;
  };
  // A rejected scale leaves its line in `out` and the resources still get their turn: factor 20 is
  // logged, then Xft.dpi 144 sets 1.5.
  if (settings != nullptr && usable(xsettingsScale(*settings))) return out;
  usable(resourceScale(resources));
  return out;
}

}  // namespace ferrowind
