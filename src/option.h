// Option: one change to the host configuration, created first and applied later, in list
// order, by NewApplication. A later option overrides what an earlier one set, except
// AddPlugin, which accumulates.
//
// Thread safety: options are created and applied on the main thread during start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/config.h"

namespace ferrowind {

using Option = std::function<void(config&)>;

// Replaces vmArguments with an empty first entry (the place of a program name) followed by
// `arguments`.
Option OptionVMArguments(std::vector<std::string> arguments);

// Validated here, when the option is created: a width or height below 1 prints the reason
// and ends the process with status 1 (the width is tested first).
Option WindowInitialDimensions(int64_t width, int64_t height);

Option WindowIcon(IconProvider provider);

// `plugin` is not owned and must live until the process ends.
Option AddPlugin(Plugin* plugin);

Option TextEditingBindings(TextEditingBindingSet bindings);

// The value of FERROWIND_KEY_BINDINGS laid over the configured set: "mac" or "linux" replace
// it; null or empty keep it; anything else keeps it and prints why.
void applyKeyBindingsOverride(config& c, const char* value);

}  // namespace ferrowind
