/*
 * Builds closures that hold their settings by value and write them into a config only when called.
 * The override from the environment instead edits a config at once, so it has to run after the
 * options, or a later TextEditingBindings would replace its choice.
 */
#include "src/option.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "internal/logline/log_line.h"

namespace ferrowind {

Option OptionVMArguments(std::vector<std::string> arguments) {
  // Copies the captured list instead of moving it, so the option can be applied more than once;
  // {"a", "b"} becomes {"", "a", "b"}.
  return [arguments = std::move(arguments)](config& c) {
    std::vector<std::string> args;
    args.reserve(arguments.size() + 1);
    args.emplace_back();
    args.insert(args.end(), arguments.begin(), arguments.end());
    c.vmArguments = std::move(args);
  };
}

Option WindowInitialDimensions(int64_t width, int64_t height) {
  if (width < 1) {
    internal::logLine("ferrowind: invalid initial value for width, must be 1 or greater.");
    std::exit(1);
  }
  if (height < 1) {
    internal::logLine("ferrowind: invalid initial value for height, must be 1 or greater.");
    std::exit(1);
  }
  return [width, height](config& c) {
    c.windowInitialDimensions.width = width;
    c.windowInitialDimensions.height = height;
  };
}

Option WindowIcon(IconProvider provider) {
  return [provider = std::move(provider)](config& c) { c.windowIconProvider = provider; };
}

Option AddPlugin(Plugin* plugin) {
  return [plugin](config& c) { c.plugins.push_back(plugin); };
}

Option TextEditingBindings(TextEditingBindingSet bindings) {
  return [bindings](config& c) { c.textEditingBindings = bindings; };
}

void applyKeyBindingsOverride(config& c, const char* value) {
  // Null is tested first because the second test reads through the pointer.
  if (value == nullptr || *value == '\0') return;
  const std::string name(value);
  if (name == "mac") {
    c.textEditingBindings = TextEditingBindingSet::Mac;
  } else if (name == "linux") {
    c.textEditingBindings = TextEditingBindingSet::Linux;
  } else {
    internal::logLine("ferrowind: FERROWIND_KEY_BINDINGS must be mac or linux, not \"" + name +
                      "\"");
  }
}

}  // namespace ferrowind
