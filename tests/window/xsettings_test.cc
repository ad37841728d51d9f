// The XSETTINGS wire format: what a settings manager writes reads back as written, in either
// byte order, and bytes that are not such a property give an error rather than a crash or
// half a reading.
#include "src/window/xsettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ferrowind {
namespace {

using Bytes = std::vector<uint8_t>;

XSettings sample() {
  XSettings s;
  s.serial = 7;
  s.entries["Xft/DPI"] = XSetting{int32_t{147456}, 3};
  s.entries["Gdk/WindowScalingFactor"] = XSetting{int32_t{-2}, 0};
  s.entries["Net/ThemeName"] = XSetting{std::string("Adwaita"), 1};
  s.entries["Net/Empty"] = XSetting{std::string(), 1};
  s.entries["Gtk/Colour"] = XSetting{XSettingColor{.red = 1, .green = 2, .blue = 3, .alpha = 4}, 9};
  return s;
}

TEST(XSettingsFormat, ReadsBackWhatWasWrittenInEitherByteOrder) {
  for (const bool msbFirst : {false, true}) {
    SCOPED_TRACE(msbFirst);
    const Bytes bytes = encodeXSettings(sample(), msbFirst);
    EXPECT_EQ(bytes.size() % 4, 0u);
    const auto parsed = parseXSettings(bytes);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
    EXPECT_EQ(*parsed, sample());
  }
}

TEST(XSettingsFormat, ReadsAPropertyWrittenByHand) {
  // Most significant byte first: serial 5, two settings; a colour is red, blue, green, alpha.
  const Bytes bytes = {
      1, 0, 0, 0,  0, 0, 0, 5,  0, 0, 0, 2,
      0, 0, 0, 7,  'X', 'f', 't', '/', 'D', 'P', 'I', 0,  0, 0, 0, 1,  0, 2, 0x40, 0,
      2, 0, 0, 1,  'c', 0, 0, 0,  0, 0, 0, 0,  0, 1, 0, 2, 0, 3, 0, 4,
      0xde, 0xad,  // bytes after the last setting are not read
  };
  const auto parsed = parseXSettings(bytes);
  ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
  EXPECT_EQ(parsed->serial, 5u);
  EXPECT_EQ(parsed->Integer("Xft/DPI"), 147456);
  EXPECT_EQ(parsed->entries.at("Xft/DPI").lastChangeSerial, 1u);
  EXPECT_EQ(std::get<XSettingColor>(parsed->entries.at("c").value),
            (XSettingColor{.red = 1, .green = 3, .blue = 2, .alpha = 4}));
  EXPECT_EQ(parsed->Integer("c"), std::nullopt);  // not an integer
  EXPECT_EQ(parsed->Integer("Gdk/WindowScalingFactor"), std::nullopt);
}

TEST(XSettingsFormat, MalformedBytesAreAnError) {
  const Bytes header = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};  // LSB first, one setting
  auto with = [&header](Bytes tail) {
    Bytes b = header;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
  };
  const Case cases[] = {
      {"nothing", {}, "a header of 12 bytes, but 0 bytes"},
      {"a short header", {0, 0, 0, 0, 1, 0, 0, 0}, "a header of 12 bytes, but 8 bytes"},
      {"an unknown byte order", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "unknown byte order 2"},
      {"a count with no setting", header, "setting 0 runs past the end at byte 12"},
      {"a name past the end", with({0, 0, 9, 0, 'a', 'b', 'c', 'd'}),
       "setting 0 runs past the end at byte 12"},
      {"no value", with({0, 0, 1, 0, 'a', 0, 0, 0, 0, 0, 0, 0}),
       "setting 0 runs past the end at byte 12"},
      // A length whose padding would wrap around must not pass the bounds check.
      {"a string length near 2^32",
       with({1, 0, 1, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 'x', 'y', 'z', 0}),
       "setting 0 runs past the end at byte 12"},
      {"half a colour", with({2, 0, 1, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0}),
       "setting 0 runs past the end at byte 12"},
      {"an unknown type", with({3, 0, 1, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}),
       "unknown setting type 3 at byte 12"},
      {"a count beyond the settings",
       {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 1, 0, 'a', 0, 0, 0, 0, 0, 0, 0,
        1, 0, 0, 0},
       "setting 1 runs past the end at byte 28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseXSettings(c.bytes);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().text(), "malformed XSETTINGS data: " + c.error);
  }
}

TEST(XSettingsFormat, ADuplicateNameMakesTheWholePropertyAnError) {
  const Bytes one = {0, 0, 1, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  Bytes bytes = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
  bytes.insert(bytes.end(), one.begin(), one.end());
  bytes.insert(bytes.end(), one.begin(), one.end());
  const auto parsed = parseXSettings(bytes);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().text(), "malformed XSETTINGS data: duplicate setting a");
}

}  // namespace
}  // namespace ferrowind
