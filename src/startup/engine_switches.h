// Engine switches from the developer: the host's command-line arguments and the switches the
// Flutter tool sets in the environment for desktop hosts. Both reach the engine's command line
// after the host's own VM arguments, the environment's first and the arguments last, so that
// what the developer typed wins.
//
// A command-line argument is one switch (`--name` or `--name=value`) or several separated by
// white space: a custom device's run command gets the tool's `${engineOptions}` as one
// argument. Arguments holding only white space are ignored.
//
// The environment: FLUTTER_ENGINE_SWITCHES=N and FLUTTER_ENGINE_SWITCH_1 ... _N, each `name`
// or `name=value`, become `--name[=value]`; at most the first 50 are read.
//
// Thread safety: pure functions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind {

// What the command line asks for.
struct commandLineRequest {
  bool help = false;                  // --help: print `commandLineUsage` and exit 0
  std::vector<std::string> switches;  // in the order given, split
};

// The arguments after the program's name. Error (exit status 2): the first argument word
// that is no switch, for example `not an engine switch: "foo" (switches are --name or
// --name=value; see --help)`.
internal::Expected<commandLineRequest> parseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints, ending in a line break. `program` names the executable.
std::string commandLineUsage(std::string_view program);

// The switches the environment holds; `getenv` reads a variable (null: unset). Each problem
// (a count that is no number, a missing or empty FLUTTER_ENGINE_SWITCH_i, a count above 50)
// is told to `note` as one line, and what can be read is still read.
inline constexpr int maxEnvironmentSwitches = 50;
std::vector<std::string> environmentSwitches(
    const std::function<const char*(const char*)>& getenv,
    const std::function<void(const std::string&)>& note);

}  // namespace ferrowind
