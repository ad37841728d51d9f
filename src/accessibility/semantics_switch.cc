/*
 * Reads the override text and combines the parsed value with the bus status into one yes or no for
 * semantics.
 */
#include "src/accessibility/semantics_switch.h"

#include <string_view>

namespace ferrowind::accessibility {

internal::Expected<Override> parseOverride(const char* value) {
  // A null pointer, as getenv gives for an unset variable, must become text before the string_view
  // is built.
  const std::string_view v = value != nullptr ? value : "";
  if (v.empty()) return Override::None;
  if (v == "on") return Override::On;
  if (v == "off") return Override::Off;
  return internal::Fail("FERROWIND_ACCESSIBILITY must be \"on\" or \"off\", got \"" +
                        std::string(v) + "\"");
}

bool semanticsWanted(Override override, const BusStatus& status) {
  switch (override) {
    case Override::On:
      return true;
    case Override::Off:
      return false;
    case Override::None:
      break;
  }
  return status.isEnabled || status.screenReaderEnabled;
}

}  // namespace ferrowind::accessibility
