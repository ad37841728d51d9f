// What the application prints (Dart's print(), which the engine hands to its log callback),
// as the lines the host writes on standard output: `TAG: MESSAGE`, the form the Flutter
// tool's log readers look for. A message of several lines gets the tag on each, so that no
// line of it reaches the tool without one. The VM service's announcement, should it arrive
// this way, is written unchanged: the tool finds the service by that line.
//
// Thread safety: pure function.
#pragma once

#include <string>
#include <string_view>

namespace ferrowind {

// The text to write for one message, ending in a line break.
std::string printedLines(std::string_view tag, std::string_view message);

}  // namespace ferrowind
