// The desktop's scale read from a settings manager's settings and from the root window's
// resources, and which of them holds.
#include "src/window/desktop_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ferrowind {
namespace {

// The int32_t in the list makes each entry an integer setting, the kind the scale is read from; a
// string setting has to be built by hand.
XSettings integers(std::initializer_list<std::pair<const char*, int32_t>> values) {
  XSettings s;
  for (const auto& [name, value] : values) s.entries[name] = XSetting{value, 0};
  return s;
}

// Keeps the number and drops where it came from, so the tables can list plain scales.
std::optional<double> scaleOf(const std::optional<StatedScale>& stated) {
  return stated ? std::optional(stated->Scale) : std::nullopt;
}

// Xft/DPI counts 1024ths of a dot per inch, and 96 dpi is scale 1: 147456 / 1024 = 144, and 144 /
// 96 = 1.5. With a window factor of 2 that makes 3. In the 200 % case Gdk/UnscaledDPI gives 98304
// / 1024 = 96, so 2 * 1 = 2; using Xft/DPI there would count the factor twice and give 4.
TEST(DesktopScale, FromXSettingsAsGtkReadsThem) {
  struct Case {
    const char* name;
    XSettings settings;
    std::optional<double> want;
  };
  XSettings themed;
  // The same digits as in the first case but as a string, so only the type can make the result
  // differ.
  themed.entries["Xft/DPI"] = XSetting{std::string("147456"), 0};
  const Case cases[] = {
      {"the resolution alone", integers({{"Xft/DPI", 147456}}), 1.5},
      {"the factor alone", integers({{"Gdk/WindowScalingFactor", 2}}), 2.0},
      {"a 200 % desktop: the unscaled resolution stands for Xft/DPI",
       integers({{"Gdk/WindowScalingFactor", 2}, {"Gdk/UnscaledDPI", 98304},
                 {"Xft/DPI", 196608}}),
       2.0},
      {"factor times resolution", integers({{"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", 147456}}),
       3.0},
      {"GTK's unset values", integers({{"Xft/DPI", -1}, {"Gdk/WindowScalingFactor", 0}}),
       std::nullopt},
      {"a resolution that is no integer", themed, std::nullopt},
      {"nothing about the scale", integers({{"Net/CursorBlink", 1}}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scaleOf(xsettingsScale(c.settings)), c.want);
  }
}

// The value is plain dots per inch here, so 120 gives 120 / 96 = 1.25. The NUL case passes its
// length, 13 + 1 + 13 = 27, because a string made from the literal alone would end at the NUL and
// lose the second entry, which must not be read.
TEST(DesktopScale, FromTheResourcesXftDpi) {
  struct Case {
    const char* name;
    std::string resources;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"150 %", "Xft.antialias:\t1\nXft.dpi:\t144\n", 1.5},
      {"200 %, no line end", "Xft.dpi: 192", 2.0},
      {"a fraction", "Xft.dpi:\t132.5\n", 132.5 / 96},
      {"by a wild card, as Xlib matches it", "*dpi: 120\n", 1.25},
      {"by class", "Xft.Dpi: 144\n", 1.5},
      {"a NUL after it", std::string("Xft.dpi: 144\n\0Xft.dpi: 192\n", 27), 1.5},
      {"not a number", "Xft.dpi: large\n", std::nullopt},
      {"a number and more", "Xft.dpi: 144dpi\n", std::nullopt},
      {"zero", "Xft.dpi: 0\n", std::nullopt},
      {"negative", "Xft.dpi: -144\n", std::nullopt},
      {"infinite", "Xft.dpi: inf\n", std::nullopt},
      {"not there", "Xcursor.size: 24\n", std::nullopt},
      {"no resources", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scaleOf(resourceScale(c.resources)), c.want);
  }
}

TEST(DesktopScale, TheSettingsManagerWinsWhenItStatesOne) {
  const XSettings stating = integers({{"Xft/DPI", 147456}});
  const XSettings silent = integers({{"Net/CursorBlink", 1}});
  const std::string resources = "Xft.dpi: 192\n";
  struct Case {
    const char* name;
    // Null means that no settings manager runs, which is not the same as one that runs but says
    // nothing about the scale.
    const XSettings* settings;
    std::string resources;
    std::optional<double> want;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a manager stating a scale", &stating, resources, 1.5, {}},
      {"a manager stating none", &silent, resources, 2.0, {}},
      {"no manager", nullptr, resources, 2.0, {}},
      {"nothing stated", nullptr, "", std::nullopt, {}},
      {"a resolution of 1 dpi", nullptr, "Xft.dpi: 1\n", std::nullopt,
       {"ferrowind: the desktop's scale 0.010416666666666666 (Xft.dpi 1) is outside 0.25 to 16: "
        "ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With 1 dpi the scale is 1 / 96, about 0.0104 and below 0.25, so it is dropped and the line
    // tells why.
    const DesktopScale got = desktopScaleOf(c.settings, c.resources);
    EXPECT_EQ(got.Scale, c.want);
    EXPECT_EQ(got.Lines, c.lines);
  }
  // A manager's unusable scale leaves the word to the resources.
  const XSettings huge = integers({{"Gdk/WindowScalingFactor", 64}});
  // 64 is above 16, so the resources' 192 / 96 = 2 is taken, yet the refusal is still reported.
  const DesktopScale got = desktopScaleOf(&huge, resources);
  EXPECT_EQ(got.Scale, 2.0);
  EXPECT_EQ(got.Lines, std::vector<std::string>{"ferrowind: the desktop's scale 64 "
                                                "(Gdk/WindowScalingFactor 64) is outside 0.25 "
                                                "to 16: ignored"});
}

}  // namespace
}  // namespace ferrowind
