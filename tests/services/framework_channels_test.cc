// The answers a current framework gets on the channels it uses beside the classic ones: the
// settings message sent at start-up and the cursor kinds it asks for.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "src/services/accessibility.h"
#include "src/window/mouse_cursor.h"
#include "src/services/settings.h"

namespace ferrowind {
namespace {

// Feeds fixed inputs to the functions behind announcements, user settings and the mouse cursor,
// and compares each result with the value written beside it. No window, engine or messenger is
// created, and GLFW serves only for its cursor constants. The tests share no state and can run in
// any order; three of them walk a local table of cases. An expected std::nullopt means there is
// nothing to announce, or no shape to show.
TEST(Accessibility, AnnouncementsAreReadFromWellFormedMessagesOnly) {
  using plugin::ChannelMap;
  using plugin::ChannelValue;
  // Values may be maps themselves, so a whole nested message fits in one table row. Keys are
  // wrapped too, because the map is keyed by ChannelValue; a repeated key would keep its last
  // value.
  auto map = [](std::initializer_list<std::pair<const char*, ChannelValue>> entries) {
    ChannelMap m;
    for (const auto& [k, v] : entries) m[ChannelValue(k)] = v;
    return ChannelValue(m);
  };
  struct Case {
    const char* name;
    ChannelValue message;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"announce", map({{"type", "announce"}, {"data", map({{"message", "Saved"}, {"textDirection", 1}})}}),
       "Saved"},
      {"another type", map({{"type", "tooltip"}, {"data", map({{"message", "Saved"}})}}), std::nullopt},
      {"no data", map({{"type", "announce"}}), std::nullopt},
      {"data not a map", map({{"type", "announce"}, {"data", "Saved"}}), std::nullopt},
      {"message not text", map({{"type", "announce"}, {"data", map({{"message", 5}})}}), std::nullopt},
      {"type not text", map({{"type", 1}}), std::nullopt},
      {"not a map", ChannelValue("announce"), std::nullopt},
      {"null", ChannelValue(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(announcementText(c.message), c.text);
  }
}

TEST(Settings, TwentyFourHourClockFollowsTheLocale) {
  struct Case {
    LocaleCodes locale;
    bool twentyFour;
  };
  // en_US and en_GB differ in region alone, so that pair shows that the language is not enough to
  // decide.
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
  // The other two members stay at their defaults, so the expected text also pins those: 1.0 and
  // light. The comparison is by character, so member order and the written form 1.0 both count.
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
  // "none" yields no shape at all, while an empty kind yields the arrow, so a caller can tell a
  // hidden cursor from a fallback.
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
