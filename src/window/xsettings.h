// The XSETTINGS wire format: the settings a desktop's settings manager publishes in the
// _XSETTINGS_SETTINGS property of the window that owns the _XSETTINGS_S<screen> selection.
//
// The bytes come from another program, so `parseXSettings` trusts none of them: every length
// is checked against what is left, a count never reserves memory, and anything malformed is
// an error naming what and where, never a crash or a partial result (half a property could
// pair one setting's new value with another's stale one).
//
// Layout: byte order (0 least significant byte first, 1 most), 3 unused, CARD32 serial,
// CARD32 count, then per setting: CARD8 type (0 integer, 1 string, 2 colour), 1 unused,
// CARD16 name length, the name, padding to 4, CARD32 serial of its last change, and the value:
// INT32; or CARD32 length, the bytes, padding to 4; or CARD16 red, blue, green, alpha. Bytes
// after the last setting are ignored.
//
// Thread safety: pure functions on values; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind {

struct XSettingColor {
  uint16_t red = 0, green = 0, blue = 0, alpha = 0;
  friend bool operator==(const XSettingColor&, const XSettingColor&) = default;
};

struct XSetting {
  std::variant<int32_t, std::string, XSettingColor> value;
  uint32_t lastChangeSerial = 0;
  friend bool operator==(const XSetting&, const XSetting&) = default;
};

struct XSettings {
  uint32_t serial = 0;
  std::map<std::string, XSetting, std::less<>> entries;
  friend bool operator==(const XSettings&, const XSettings&) = default;

  // The integer setting `name`; none when it is absent or of another type.
  std::optional<int32_t> Integer(std::string_view name) const;
};

// The settings in `bytes`. Errors: "malformed XSETTINGS data: " and the reason, with the
// offset where it was found ("setting 3 runs past the end at byte 40", "duplicate setting
// Xft/DPI", "unknown setting type 7 at byte 12", "unknown byte order 2").
internal::Expected<XSettings> parseXSettings(std::span<const uint8_t> bytes);

// `settings` in the wire format, in either byte order. Names longer than 65535 bytes cannot
// be written and are left out.
std::vector<uint8_t> encodeXSettings(const XSettings& settings, bool mostSignificantFirst);

}  // namespace ferrowind
