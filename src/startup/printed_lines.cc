#include "src/startup/printed_lines.h"

namespace ferrowind {

std::string printedLines(std::string_view tag, std::string_view message) {
  if (message.starts_with("The Dart VM service is listening on")) {
    std::string line(message);
    if (!line.ends_with('\n')) line.push_back('\n');
    return line;
  }
  // A trailing line break ends the last line; it does not start an empty one.
  if (message.ends_with('\n')) message.remove_suffix(1);
  std::string out;
  out.reserve(message.size() + tag.size() + 3);
  while (true) {
    const size_t end = message.find('\n');
    out.append(tag).append(": ").append(message.substr(0, end)).push_back('\n');
    if (end == std::string_view::npos) return out;
    message.remove_prefix(end + 1);
  }
}

}  // namespace ferrowind
