// The answers a current framework gets on the channels it uses beside the classic ones: the
// settings message sent at start-up and the cursor kinds it asks for.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "src/window/mouse_cursor.h"
#include "src/services/settings.h"

namespace ferrowind {
namespace {

TEST(Settings, TwentyFourHourClockFollowsTheLocale) {
  struct Case {
    LocaleCodes locale;
    bool twentyFour;
  };
  const Case cases[] = {
      {{"en", "US", "Latn"}, false}, {{"en", "GB", "Latn"}, true}, {{"de", "DE", "Latn"}, true},
      {{"ja", "JP", "Jpan"}, true},  {{"ko", "KR", "Kore"}, false},
      {{"fr", "", "Zzzz"}, true},  // no region, no script: the language's own default
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uses24HourClock(c.locale), c.twentyFour)
        << c.locale.language << "_" << c.locale.script << "_" << c.locale.country;
  }
}

TEST(Settings, MessageHasTheFrameworksMembersInOrder) {
  userSettings s;
  s.alwaysUse24HourFormat = true;
  internal::Bytes bytes = settingsMessage(s);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            R"({"textScaleFactor":1.0,"alwaysUse24HourFormat":true,"platformBrightness":"light"})");
}

TEST(Settings, BrightnessFromTheForcedGtkTheme) {
  EXPECT_EQ(brightnessFromGtkTheme("Adwaita:dark"), "dark");
  EXPECT_EQ(brightnessFromGtkTheme("Adwaita"), "light");
  EXPECT_EQ(brightnessFromGtkTheme("Adwaita-dark"), "light");  // a theme name, not the variant
  EXPECT_EQ(brightnessFromGtkTheme(""), "light");
}

TEST(MouseCursor, KindsFallBackToTheNearestStandardShape) {
  struct Case {
    const char* kind;
    std::optional<int> shape;
  };
  const Case cases[] = {
      {"basic", GLFW_ARROW_CURSOR},
      {"click", GLFW_HAND_CURSOR},
      {"text", GLFW_IBEAM_CURSOR},
      {"precise", GLFW_CROSSHAIR_CURSOR},
      {"resizeLeftRight", GLFW_HRESIZE_CURSOR},
      {"resizeColumn", GLFW_HRESIZE_CURSOR},
      {"resizeUpDown", GLFW_VRESIZE_CURSOR},
      {"resizeRow", GLFW_VRESIZE_CURSOR},
      {"none", std::nullopt},
      // Kinds a theme may lack fall back to the nearest standard shape.
      {"grab", GLFW_HAND_CURSOR},
      {"verticalText", GLFW_IBEAM_CURSOR},
      {"resizeUp", GLFW_VRESIZE_CURSOR},
      {"resizeRight", GLFW_HRESIZE_CURSOR},
      {"wait", GLFW_ARROW_CURSOR},
      {"", GLFW_ARROW_CURSOR},
  };
  for (const Case& c : cases) EXPECT_EQ(cursorShapeFor(c.kind), c.shape) << c.kind;
}

}  // namespace
}  // namespace ferrowind
