/*
 * Collects engine switches by two independent routes and builds the help text. The command-line
 * route cuts each argument into words and checks them in order, so one bad word fails the whole
 * parse. The environment route reads a count, then that many numbered variables, and reports
 * problems through a callback instead of failing.
 */
#include "src/startup/engine_switches.h"

#include <cctype>
#include <charconv>

namespace ferrowind {
namespace {

constexpr std::string_view kBlanks = " \t\n\r\f\v";

bool nameCharacter(char c) {
  // The cast matters because isalnum is undefined for negative values, which a plain char above
  // 127 can hold.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
}

// `--name` or `--name=value`, the name starting with a letter or digit.
bool isSwitch(std::string_view word) {
  if (!word.starts_with("--")) return false;
  const std::string_view rest = word.substr(2);
  // Without "=", find gives npos and the whole rest is the name. "--route=/settings" yields
  // "route"; the value is not checked.
  const std::string_view name = rest.substr(0, rest.find('='));
  if (name.empty() || std::isalnum(static_cast<unsigned char>(name.front())) == 0) return false;
  for (char c : name) {
    if (!nameCharacter(c)) return false;
  }
  return true;
}

// The views point into the caller's text, which must outlive them. " --a --b" gives "--a" and
// "--b".
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return out;
    text.remove_prefix(start);
    const size_t end = text.find_first_of(kBlanks);
    out.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end);
  }
}

}  // namespace

internal::Expected<commandLineRequest> parseCommandLine(const std::vector<std::string>& arguments) {
  commandLineRequest request;
  for (const std::string& argument : arguments) {
    for (std::string_view word : words(argument)) {
      // Ends parsing at once: words after --help are not checked, but a bad word before it has
      // already failed.
      if (word == "--help") {
        request.help = true;
        return request;
      }
      if (!isSwitch(word)) {
        return internal::Fail("not an engine switch: \"" + std::string(word) +
                              "\" (switches are --name or --name=value; see --help)");
      }
      request.switches.emplace_back(word);
    }
  }
  return request;
}

std::string commandLineUsage(std::string_view program) {
  const std::string p(program);
  return "usage: " + p + " [SWITCH...]\n"
         "\n"
         "Runs the Flutter application of this bundle. Each SWITCH goes to the engine as it is\n"
         "written, --name or --name=value; one argument may hold several, separated by spaces.\n"
         "They come after the switches in FLUTTER_ENGINE_SWITCHES / FLUTTER_ENGINE_SWITCH_1..N,\n"
         "so a switch given here wins. For example:\n"
         "\n"
         "  " + p + " --vm-service-port=8181 --disable-service-auth-codes\n"
         "  " + p + " --start-paused --enable-dart-profiling\n"
         "  " + p + " --route=/settings --verbose-logging\n"
         "\n"
         "  --help   print this text and exit\n";
}

std::vector<std::string> environmentSwitches(
    const std::function<const char*(const char*)>& getenv,
    const std::function<void(const std::string&)>& note) {
  std::vector<std::string> switches;
  const char* countText = getenv("FLUTTER_ENGINE_SWITCHES");
  if (countText == nullptr) return switches;
  const std::string_view text(countText);
  int count = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  // from_chars stops at the first character that is no digit, so "3x" is caught by the end check,
  // an overflowing number by ec, and "-1", which parses, by the sign check.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || count < 0) {
    note("ferrowind: FLUTTER_ENGINE_SWITCHES=\"" + std::string(text) +
         "\" is no number of switches: none are read from the environment");
    return switches;
  }
  if (count > maxEnvironmentSwitches) {
    note("ferrowind: FLUTTER_ENGINE_SWITCHES=" + std::to_string(count) + ": only the first " +
         std::to_string(maxEnvironmentSwitches) + " are read");
    count = maxEnvironmentSwitches;
  }
  // Variables count from 1, and a gap does not end the loop: with a count of 3 and the second
  // unset, the first and third are still returned.
  for (int i = 1; i <= count; ++i) {
    const std::string name = "FLUTTER_ENGINE_SWITCH_" + std::to_string(i);
    const char* value = getenv(name.c_str());
    if (value == nullptr || *value == '\0') {
      note("ferrowind: " + name + (value == nullptr ? " is not set" : " is empty") +
           ": skipped");
      continue;
    }
    const std::string_view v(value);
    // The tool writes names without the dashes; one that has them already keeps them.
    switches.push_back(v.starts_with("--") ? std::string(v) : "--" + std::string(v));
  }
  return switches;
}

}  // namespace ferrowind
