// Fuzz target: the XSETTINGS wire format, the settings manager's property that any X client
// can write. Whatever parses must write back, in either byte order, to bytes that parse to
// the same settings, and the scale read from them is a finite positive number or none;
// whatever does not parse fails with the format's context on its error.
#include <cmath>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "src/window/desktop_scale.h"
#include "src/window/xsettings.h"

using ferrowind::fuzz::Require;
using ferrowind::fuzz::ShowBytes;
using ferrowind::fuzz::StartsWith;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  auto settings = ferrowind::parseXSettings(input);
  if (!settings) {
    Require(StartsWith(settings.error().text(), "malformed XSETTINGS data: "),
            "a parse error carries the format's context", [&] { return settings.error().text(); });
    return 0;
  }
  for (const bool msbFirst : {false, true}) {
    const auto encoded = ferrowind::encodeXSettings(*settings, msbFirst);
    auto again = ferrowind::parseXSettings(encoded);
    Require(again.has_value(), "written settings parse", [&] {
      return again.error().text() + "\nbytes: " + ShowBytes(encoded);
    });
    Require(*again == *settings, "a round trip keeps the settings",
            [&] { return "input: " + ShowBytes(input) + "\nwritten: " + ShowBytes(encoded); });
  }
  if (const auto stated = ferrowind::xsettingsScale(*settings)) {
    Require(std::isfinite(stated->Scale) && stated->Scale > 0, "a stated scale is positive",
            [&] { return std::to_string(stated->Scale) + " from " + stated->Source; });
  }
  return 0;
}
