// The developer's engine switches: the command line's words, and the Flutter tool's
// environment variables.
#include "src/startup/engine_switches.h"

#include <gtest/gtest.h>

#include <map>

namespace ferrowind {
namespace {

using Words = std::vector<std::string>;

// Spaces and tabs both separate switches within one argument, and runs of them yield no empty
// words.
TEST(CommandLine, SwitchesAreSplitAndKeptInOrder) {
  const struct {
    const char* name;
    Words arguments;
    Words switches;
  } cases[] = {
      {"none", {}, {}},
      {"one each", {"--a", "--b=1"}, {"--a", "--b=1"}},
      // A custom device passes the tool's ${engineOptions} as one argument.
      {"several in one", {" --vm-service-port=0\t--start-paused  --route=/x "},
       {"--vm-service-port=0", "--start-paused", "--route=/x"}},
      {"empty and blank arguments", {"", "   ", "--a", "\t"}, {"--a"}},
      {"a value keeps its dashes and equals signs", {"--dart-flags=--x=1"}, {"--dart-flags=--x=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = parseCommandLine(c.arguments);
    // Stops here on a refusal, before the result is dereferenced, and prints its reason.
    ASSERT_TRUE(request) << request.error().text();
    EXPECT_FALSE(request->help);
    EXPECT_EQ(request->switches, c.switches);
  }
}

// The word "oops" is refused alone below, yet passes here beside --help.
TEST(CommandLine, HelpWinsAndAnythingElseIsRefused) {
  auto help = parseCommandLine({"--a", "--help", "oops"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
  EXPECT_TRUE(commandLineUsage("ferrowind").starts_with("usage: ferrowind [SWITCH...]\n"));

  // These lack the two dashes, have no name after them, or hold a character that a name may not.
  // "--a b" splits into a good switch and the bad word "b".
  for (const char* bad : {"oops", "-v", "--", "--=1", "---x", "--a b", "--na!me"}) {
    SCOPED_TRACE(bad);
    // A good switch before the bad word does not save the line: the whole request fails.
    auto request = parseCommandLine({"--fine", bad});
    ASSERT_FALSE(request);
    // The word the message must quote. For "--a b" the last space is at 3, so the text from 4 is
    // "b"; without a space, npos + 1 wraps to 0 and keeps the whole word.
    const std::string first(std::string_view(bad).substr(std::string_view(bad).rfind(' ') + 1));
    EXPECT_EQ(request.error().text(), "not an engine switch: \"" + first +
                                          "\" (switches are --name or --name=value; see --help)");
  }
}

// Variables are numbered from 1 up to the count, and a gap does not end the reading: with a count
// of 3 and number 1 unset, number 3 is still used.
TEST(EnvironmentSwitches, TheToolsVariables) {
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    Words switches;
    // The exact lines reported; an empty list means that nothing may be said, as for a count of 0.
    Words notes;
  } cases[] = {
      {"unset", {}, {}, {}},
      {"names get their dashes",
       {{"FLUTTER_ENGINE_SWITCHES", "3"},
        {"FLUTTER_ENGINE_SWITCH_1", "enable-dart-profiling=true"},
        {"FLUTTER_ENGINE_SWITCH_2", "--start-paused"},
        {"FLUTTER_ENGINE_SWITCH_3", "vm-service-port=0"}},
       {"--enable-dart-profiling=true", "--start-paused", "--vm-service-port=0"},
       {}},
      {"missing and empty ones are skipped",
       {{"FLUTTER_ENGINE_SWITCHES", "3"},
        {"FLUTTER_ENGINE_SWITCH_2", ""},
        {"FLUTTER_ENGINE_SWITCH_3", "x"}},
       {"--x"},
       {"ferrowind: FLUTTER_ENGINE_SWITCH_1 is not set: skipped",
        "ferrowind: FLUTTER_ENGINE_SWITCH_2 is empty: skipped"}},
      {"a count that is no number",
       {{"FLUTTER_ENGINE_SWITCHES", "1x"}, {"FLUTTER_ENGINE_SWITCH_1", "a"}},
       {},
       {"ferrowind: FLUTTER_ENGINE_SWITCHES=\"1x\" is no number of switches: none are read "
        "from the environment"}},
      {"a negative count",
       {{"FLUTTER_ENGINE_SWITCHES", "-1"}},
       {},
       {"ferrowind: FLUTTER_ENGINE_SWITCHES=\"-1\" is no number of switches: none are read "
        "from the environment"}},
      {"zero", {{"FLUTTER_ENGINE_SWITCHES", "0"}, {"FLUTTER_ENGINE_SWITCH_1", "a"}}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Words notes;
    const Words switches = environmentSwitches(
        [&](const char* name) -> const char* {
          // Null for an unset variable but "" for an empty one, which lets the two notes differ.
          auto it = c.env.find(name);
          return it == c.env.end() ? nullptr : it->second.c_str();
        },
        [&](const std::string& line) { notes.push_back(line); });
    EXPECT_EQ(switches, c.switches);
    EXPECT_EQ(notes, c.notes);
  }
}

// The count asks for 60 and each numbered variable is set, so only the limit can shorten the
// result.
TEST(EnvironmentSwitches, AtMostFiftyAreRead) {
  Words notes;
  const Words switches = environmentSwitches(
      [](const char* name) -> const char* {
        // Static, so the returned pointer stays valid after the lambda ends.
        static const std::string count = "60";
        return std::string_view(name) == "FLUTTER_ENGINE_SWITCHES" ? count.c_str() : "s";
      },
      [&](const std::string& line) { notes.push_back(line); });
  EXPECT_EQ(switches, Words(maxEnvironmentSwitches, "--s"));
  // The note spells out 50, so a change of maxEnvironmentSwitches needs a change here too.
  EXPECT_EQ(notes, Words{"ferrowind: FLUTTER_ENGINE_SWITCHES=60: only the first 50 are read"});
}

}  // namespace
}  // namespace ferrowind
