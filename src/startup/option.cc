#include "src/startup/option.h"

#include <GLFW/glfw3.h>
#include <gio/gio.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "internal/logline/log_line.h"

namespace ferrowind {
namespace {

// Options are checked when they are created, during start-up, before any window exists: a
// value that cannot work ends the process with its reason, as an invalid initial size does.
[[noreturn]] void invalidOption(const std::string& reason) {
  // The reason is logged first because exit does not return; it also skips the destructors of the
  // callers' local objects.
  internal::logLine("ferrowind: " + reason);
  std::exit(1);
}

// Compares in 64 bits, before any narrowing: 2147483648 is refused here, while a cast to int would
// have changed its value first.
bool fitsInt(int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

Option OptionVMArguments(std::vector<std::string> arguments) {
  return [arguments = std::move(arguments)](config& c) {
    // The list is built afresh from the captured one, which stays intact, so the option can be
    // applied again. Two arguments give three entries, and an empty list still gives one.
    std::vector<std::string> args;
    args.reserve(arguments.size() + 1);
    args.emplace_back();
    args.insert(args.end(), arguments.begin(), arguments.end());
    c.vmArguments = std::move(args);
  };
}

Option EngineSwitches(std::vector<std::string> switches) {
  return [switches = std::move(switches)](config& c) { c.engineSwitches = switches; };
}

Option WindowInitialDimensions(int64_t width, int64_t height) {
  if (width < 1) invalidOption("invalid initial value for width, must be 1 or greater.");
  if (height < 1) invalidOption("invalid initial value for height, must be 1 or greater.");
  return [width, height](config& c) {
    c.windowInitialDimensions.width = width;
    c.windowInitialDimensions.height = height;
  };
}

Option WindowIcon(IconProvider provider) {
  return [provider = std::move(provider)](config& c) { c.windowIconProvider = provider; };
}

// Appends on each application, so a pointer added twice is listed twice and initPlugins
// initialises it twice.
Option AddPlugin(Plugin* plugin) {
  return [plugin](config& c) { c.plugins.push_back(plugin); };
}

Option TextEditingBindings(TextEditingBindingSet bindings) {
  return [bindings](config& c) { c.textEditingBindings = bindings; };
}

Option WindowStartHidden(bool hidden) {
  return [hidden](config& c) { c.windowStartHidden = hidden; };
}

Option ApplicationID(std::string id) {
  if (!g_application_id_is_valid(id.c_str())) {
    invalidOption("invalid application id \"" + id + "\", must be a valid GLib application id.");
  }
  return [id = std::move(id)](config& c) { c.applicationID = id; };
}

void applyKeyBindingsOverride(config& c, const char* value) {
  // Null is tested before the first character is read, since an unset environment variable reads
  // as null.
  if (value == nullptr || *value == '\0') return;
  const std::string name(value);
  if (name == "mac") {
    c.textEditingBindings = TextEditingBindingSet::Mac;
  } else if (name == "linux") {
    c.textEditingBindings = TextEditingBindingSet::Linux;
  } else {
    // The match is exact and case-sensitive, so "Mac" ends here and the configured set stays.
    internal::logLine("ferrowind: FERROWIND_KEY_BINDINGS must be mac or linux, not \"" + name +
                      "\"");
  }
}

Option WindowMode(windowMode mode) {
  return [mode](config& c) { c.windowMode = mode; };
}

Option WindowInitialLocation(int64_t xpos, int64_t ypos) {
  // Negative coordinates pass, as a monitor can lie left of or above the primary one.
  if (!fitsInt(xpos) || !fitsInt(ypos)) {
    invalidOption("invalid initial window location " + std::to_string(xpos) + ", " +
                  std::to_string(ypos) + ", must fit in a 32-bit integer.");
  }
  return [xpos, ypos](config& c) {
    c.windowInitialLocation.xpos = xpos;
    c.windowInitialLocation.ypos = ypos;
  };
}

Option WindowDimensionLimits(int64_t minWidth, int64_t minHeight, int64_t maxWidth,
                             int64_t maxHeight) {
  const int64_t top = std::numeric_limits<int>::max();
  // Testing the minimums from below and the maximums from above is enough, because the order test
  // that follows bounds the rest. With widths 800 to 600 this is true, and 800 > 600 then refuses
  // them. Equal limits pass.
  const bool inRange = minWidth >= 1 && minHeight >= 1 && maxWidth <= top && maxHeight <= top;
  if (!inRange || minWidth > maxWidth || minHeight > maxHeight) {
    invalidOption("invalid window dimension limits " + std::to_string(minWidth) + " x " +
                  std::to_string(minHeight) + " to " + std::to_string(maxWidth) + " x " +
                  std::to_string(maxHeight) +
                  ", each must be 1 or greater and each minimum at most its maximum.");
  }
  return [=](config& c) {
    c.windowDimensionLimits = {
        .minWidth = minWidth, .minHeight = minHeight, .maxWidth = maxWidth, .maxHeight = maxHeight};
  };
}

Option WindowAlwaysOnTop(bool enabled) {
  return [enabled](config& c) { c.windowAlwaysOnTop = enabled; };
}

Option WindowTransparent(bool enabled) {
  return [enabled](config& c) { c.windowTransparent = enabled; };
}

Option ForcePixelRatio(double ratio) {
  // The finite test is needed beside the sign test: NaN < 0 is false, so NaN would otherwise get
  // through.
  if (!std::isfinite(ratio) || ratio < 0) {
    invalidOption("invalid forced pixel ratio " + std::to_string(ratio) +
                  ", must be 0 (computed) or greater.");
  }
  return [ratio](config& c) { c.forcePixelRatio = ratio; };
}

Option ScrollAmount(double amount) {
  if (!std::isfinite(amount)) {
    invalidOption("invalid scroll amount " + std::to_string(amount) + ", must be a finite number.");
  }
  return [amount](config& c) { c.scrollAmount = amount; };
}

Option KeyboardLayout(KeyboardShortcuts layout) {
  const std::pair<const char*, int64_t> keys[] = {{"Cut", layout.Cut},
                                                  {"Copy", layout.Copy},
                                                  {"Paste", layout.Paste},
                                                  {"SelectAll", layout.SelectAll}};
  for (const auto& [name, key] : keys) {
    // Stops at the first bad key in the order above. GLFW_KEY_UNKNOWN, which is -1, and a key of 0
    // are both refused.
    if (key < GLFW_KEY_SPACE || key > GLFW_KEY_LAST) {
      invalidOption("invalid keyboard layout key " + std::string(name) + " " + std::to_string(key) +
                    ", must be a GLFW key code from 32 to 348.");
    }
  }
  return [layout](config& c) { c.keyboardLayout = layout; };
}

}  // namespace ferrowind
