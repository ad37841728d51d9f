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

#include "src/startup/config.h"

namespace ferrowind {

using Option = std::function<void(config&)>;

// Replaces vmArguments (used in ahead-of-time bundles only) with an empty first entry (the
// place of a program name) followed by `arguments`.
Option OptionVMArguments(std::vector<std::string> arguments);

// Replaces engineSwitches: the engine switches given on the command line (parseCommandLine).
Option EngineSwitches(std::vector<std::string> switches);

// Validated here, when the option is created: a width or height below 1 prints the reason
// and ends the process with status 1 (the width is tested first).
Option WindowInitialDimensions(int64_t width, int64_t height);

Option WindowIcon(IconProvider provider);

// Decorated (the default), undecorated, full-screen, maximised, or undecorated and
// maximised. A value outside these five is not refused here: the run then fails with
// "invalid window mode flutter.windowMode" before any window is made.
Option WindowMode(windowMode mode);

// Places the window's top-left corner at (xpos, ypos) in screen coordinates before it is
// shown. An xpos of 0 leaves the placement to the window system, whatever ypos says.
// Validated here: a coordinate outside the 32-bit range GLFW takes prints the reason and
// ends the process with status 1.
Option WindowInitialLocation(int64_t xpos, int64_t ypos);

// Size limits of the main window in screen coordinates. Validated here: every value must lie
// between 1 and 2147483647 and each minimum must not exceed its maximum, else the reason is
// printed and the process ends with status 1.
Option WindowDimensionLimits(int64_t minWidth, int64_t minHeight, int64_t maxWidth,
                             int64_t maxHeight);

// The window floats above other windows.
Option WindowAlwaysOnTop(bool enabled);

// The window's framebuffer has an alpha channel the window system composes with what lies
// behind it.
Option WindowTransparent(bool enabled);

// Forces the physical pixels per logical pixel sent to the application; 0 computes it from
// the monitor. Validated here: a negative, infinite or NaN ratio prints the reason and ends
// the process with status 1.
Option ForcePixelRatio(double ratio);

// Factor applied to scroll-wheel offsets (100 by default; negative reverses the direction).
// Validated here: an infinite or NaN factor prints the reason and ends the process with
// status 1.
Option ScrollAmount(double amount);

// GLFW key codes of the cut, copy, paste and select-all shortcuts of text editing, pressed
// with the shortcut modifier. Validated here: a code outside GLFW's printable and function
// keys (32 to 348) prints the reason and ends the process with status 1.
Option KeyboardLayout(KeyboardShortcuts layout);

// `plugin` is not owned and must live until the process ends.
Option AddPlugin(Plugin* plugin);

Option TextEditingBindings(TextEditingBindingSet bindings);

// The main window is created hidden and first appears when the application shows it.
Option WindowStartHidden(bool hidden);

// The application's id (for example "com.example.my_app"): the X window class, and the GLib
// application made the default one, whose id the pure-Dart path and preference plugins use
// to name their directories. Validated here: an id GLib refuses prints the reason and ends
// the process with status 1.
Option ApplicationID(std::string id);

// The value of FERROWIND_KEY_BINDINGS laid over the configured set: "mac" or "linux" replace
// it; null or empty keep it; anything else keeps it and prints why.
void applyKeyBindingsOverride(config& c, const char* value);

}  // namespace ferrowind
