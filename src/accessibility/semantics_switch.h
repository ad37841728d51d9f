// When the host asks the engine for semantics: while an assistive technology runs (the
// session bus's accessibility status says the bus is enabled or a screen reader is), or
// always / never when FERROWIND_ACCESSIBILITY says "on" / "off".
//
// Thread safety: pure functions.
#pragma once

#include "internal/errors/failure.h"

namespace ferrowind::accessibility {

enum class Override { None, On, Off };

// FERROWIND_ACCESSIBILITY's value: "on", "off", or unset / empty for no override. Any
// other value is an error naming the allowed ones.
internal::Expected<Override> parseOverride(const char* value);

// The two properties of the accessibility bus's status object.
struct BusStatus {
  bool isEnabled = false;
  bool screenReaderEnabled = false;
  friend bool operator==(const BusStatus&, const BusStatus&) = default;
};

bool semanticsWanted(Override override, const BusStatus& status);

}  // namespace ferrowind::accessibility
