// The entry point's option list, how options combine, and the start-time validation of the
// initial window size.
#include "cmd/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "src/startup/application.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind {
namespace {

// A plugin with a type name of the test's choosing, so that its place in the configuration can be
// recognised. Its InitPlugin reports success without touching the messenger.
class NamedPlugin : public Plugin {
 public:
  explicit NamedPlugin(std::string name) : name(std::move(name)) {}
  std::string TypeName() const override { return name; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger&) override { return {}; }

 private:
  std::string name;
};

// Keeps the order of c.plugins, which the tests below compare as well as the names.
std::vector<std::string> typeNames(const config& c) {
  std::vector<std::string> names;
  for (Plugin* p : c.plugins) names.push_back(p->TypeName());
  return names;
}

// Starts from the entry point's own option list and adds two more at the end. Options are applied
// in order, so one appended here would win over an earlier one for the same field.
TEST(EntryOptions, FinalConfigurationOfTheApplication) {
  std::vector<Option> opts = cmd::options();
  opts.push_back(
      OptionVMArguments(cmd::splitVMArguments("--disable-dart-asserts;--disable-observatory")));
  // The provider returns an empty image list without error; the test checks only that a provider
  // is set and does not look at its images.
  opts.push_back(
      WindowIcon([] { return internal::Expected<std::vector<Image>>(std::vector<Image>{}); }));
  auto app = NewApplication(std::move(opts));
  // A reference into the application, valid only as long as app lives.
  const config& c = app->config;

  // The order is part of the check. The eight plugins added by options come first, followed by the
  // nine "*flutter." ones that NewApplication appends. A plugin added to either group must be
  // entered here at its place.
  EXPECT_EQ(typeNames(c), (std::vector<std::string>{
                              "*file_picker.FilePickerPlugin",
                              "*image_picker.ImagePickerPlugin",
                              "*shared_preferences.SharedPreferencesPlugin",
                              "*url_launcher.UrlLauncherPlugin",
                              "*window_manager.WindowManagerPlugin",
                              "*screen_retriever.ScreenRetrieverPlugin",
                              "*file_selector_linux.FileSelectorApiPlugin",
                              "*url_launcher_linux.UrlLauncherApiPlugin",
                              "*flutter.navigationPlugin",
                              "*flutter.platformPlugin",
                              "*flutter.textinputPlugin",
                              "*flutter.lifecyclePlugin",
                              "*flutter.keyeventPlugin",
                              "*flutter.accessibilityPlugin",
                              "*flutter.keyboardStatePlugin",
                              "*flutter.mouseCursorPlugin",
                              "*flutter.fileDropPlugin",
                          }));
  // This size comes from cmd::options(); the default record has a width of 800.
  EXPECT_EQ(c.windowInitialDimensions.width, 1366);
  EXPECT_EQ(c.windowInitialDimensions.height, 768);
  // Two pieces give three entries, because the option puts an empty string in front where a
  // program's name would stand.
  EXPECT_EQ(c.vmArguments,
            (std::vector<std::string>{"", "--disable-dart-asserts", "--disable-observatory"}));
  EXPECT_TRUE(static_cast<bool>(c.windowIconProvider));
  // Everything else keeps its default.
  EXPECT_EQ(c.windowInitialLocation.xpos, 0);
  EXPECT_EQ(c.windowDimensionLimits.minWidth, 0);
  EXPECT_EQ(c.windowMode, windowMode::Decorated);
  EXPECT_EQ(c.forcePixelRatio, 0.0);
  EXPECT_FALSE(c.windowStartHidden);
  // The tool's default form, from the executable's name.
  EXPECT_EQ(c.applicationID, "com.example.host_startup_test");
  EXPECT_EQ(c.scrollAmount, 100.0);
  // GLFW's codes for letter keys equal the ASCII capitals: 88 is X, 67 is C, 86 is V and 65 is A.
  EXPECT_EQ(c.keyboardLayout.Cut, 88);
  EXPECT_EQ(c.keyboardLayout.Copy, 67);
  EXPECT_EQ(c.keyboardLayout.Paste, 86);
  EXPECT_EQ(c.keyboardLayout.SelectAll, 65);
#ifndef __APPLE__
  // The variable overrides the configured set, so the default can be checked only where the
  // variable is absent.
  if (std::getenv("FERROWIND_KEY_BINDINGS") == nullptr) {
    EXPECT_EQ(c.textEditingBindings, TextEditingBindingSet::Linux);
  }
#endif
  EXPECT_TRUE(c.flutterAssetsPath.empty());
  EXPECT_TRUE(c.icuDataPath.empty());
}

TEST(EntryOptions, PreferencesRecordNamesItsStore) {
  std::vector<Option> opts;
  cmd::importSharedPreferencesPlugin(opts);
  config c = defaultApplicationConfig;
  // An option is a callable that edits the record it is given. Running the options directly,
  // without NewApplication, leaves out the host's own plugins, which is why exactly one is
  // expected.
  for (auto& o : opts) o(c);
  ASSERT_EQ(c.plugins.size(), 1u);
  EXPECT_EQ(c.plugins[0]->TypeName(), "*shared_preferences.SharedPreferencesPlugin");
}

// A repeated option replaces the whole value: the second size wins, and the arguments end as ""
// and "z" with nothing left of "x" and "y". AddPlugin is the exception and appends.
TEST(Options, LaterOptionsOverrideAndPluginsAccumulate) {
  // Only the addresses of these objects go into the options. They are declared before app and
  // therefore destroyed after it, so the pointers in its configuration stay valid.
  NamedPlugin a("*test.A"), b("*test.B");
  auto app = NewApplication({
      WindowInitialDimensions(10, 20),
      OptionVMArguments({"x", "y"}),
      AddPlugin(&a),
      WindowInitialDimensions(30, 40),
      OptionVMArguments({"z"}),
      AddPlugin(&b),
  });
  const config& c = app->config;
  EXPECT_EQ(c.windowInitialDimensions.width, 30);
  EXPECT_EQ(c.windowInitialDimensions.height, 40);
  EXPECT_EQ(c.vmArguments, (std::vector<std::string>{"", "z"}));
  auto names = typeNames(c);
  // The two plugins added here plus the nine of the host. The assertion also guards the indexing
  // below, and the count must change whenever the host's own list does.
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names[0], "*test.A");
  EXPECT_EQ(names[1], "*test.B");
  EXPECT_EQ(names[2], "*flutter.navigationPlugin");
  // The default record itself is never changed by building an application.
  EXPECT_EQ(defaultApplicationConfig.windowInitialDimensions.width, 800);
  EXPECT_TRUE(defaultApplicationConfig.plugins.empty());
}

// The variable's value is passed in as an argument, so the cases need not alter the process
// environment. Null and empty both leave the configured set alone. The comparison minds letter
// case: "Linux" is refused with a message, and Mac stays.
TEST(Options, KeyBindingsEnvironmentOverridesTheConfiguredSet) {
  struct Case {
    const char* value;  // null: unset
    TextEditingBindingSet configured, want;
    const char* printed;
  };
  const Case cases[] = {
      {nullptr, TextEditingBindingSet::Mac, TextEditingBindingSet::Mac, ""},
      {"", TextEditingBindingSet::Linux, TextEditingBindingSet::Linux, ""},
      {"mac", TextEditingBindingSet::Linux, TextEditingBindingSet::Mac, ""},
      {"linux", TextEditingBindingSet::Mac, TextEditingBindingSet::Linux, ""},
      {"Linux", TextEditingBindingSet::Mac, TextEditingBindingSet::Mac,
       "ferrowind: FERROWIND_KEY_BINDINGS must be mac or linux, not \"Linux\"\n"},
  };
  for (const auto& tc : cases) {
    // Each case works on a fresh copy, so neither an earlier case nor the shared default record is
    // affected.
    config c = defaultApplicationConfig;
    TextEditingBindings(tc.configured)(c);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    applyKeyBindingsOverride(c, tc.value);
    // Both streams are joined, so the cases that expect no text prove silence on standard output
    // and standard error alike.
    const std::string printed =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.textEditingBindings, tc.want) << (tc.value ? tc.value : "(unset)");
    EXPECT_EQ(printed, tc.printed);
  }
}

// The number of pieces is the number of semicolons plus one: ";;" gives three empty pieces, and an
// empty setting gives one. Empty pieces at the start or end are kept as well.
TEST(VMArguments, SplitKeepsEmptyPieces) {
  struct Case {
    const char* setting;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"--disable-dart-asserts;--disable-observatory",
       {"--disable-dart-asserts", "--disable-observatory"}},
      {"", {""}},
      {";;", {"", "", ""}},
      {"a;", {"a", ""}},
      {";a", {"", "a"}},
      {"--one", {"--one"}},
  };
  for (const auto& tc : cases) {
    EXPECT_EQ(cmd::splitVMArguments(tc.setting), tc.pieces) << "setting \"" << tc.setting << "\"";
  }
  // An empty setting still gives the program-name place plus one empty argument.
  config c = defaultApplicationConfig;
  OptionVMArguments(cmd::splitVMArguments(""))(c);
  EXPECT_EQ(c.vmArguments, (std::vector<std::string>{"", ""}));
}

// The process ends while the option is being made, before it is applied to any configuration.
// Width is checked before height, so 0 x 0 reports only the width.
TEST(WindowInitialDimensionsDeathTest, InvalidSizeEndsTheProcessAtCreation) {
  // In this style Google Test runs the test binary afresh for the child instead of only forking,
  // so threads left by other tests cannot upset it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int64_t width, height;
    const char* message;
  };
  // The messages are regular expressions, hence the escaped full stop.
  const Case cases[] = {
      {0, 768, "ferrowind: invalid initial value for width, must be 1 or greater\\.\n"},
      {1366, 0, "ferrowind: invalid initial value for height, must be 1 or greater\\.\n"},
      {0, 0, "ferrowind: invalid initial value for width, must be 1 or greater\\.\n"},
      {-5, 10, "ferrowind: invalid initial value for width, must be 1 or greater\\.\n"},
  };
  // In the child, standard output is flushed before descriptor 1 is redirected; otherwise text
  // still in the buffer would come out on the stream being matched. The expected end is a normal
  // exit with status 1, not a signal.
  for (const auto& tc : cases) {
    // The message goes to standard output; route it to standard error for the matcher.
    EXPECT_EXIT(
        {
          std::fflush(stdout);
          dup2(2, 1);
          WindowInitialDimensions(tc.width, tc.height);
        },
        testing::ExitedWithCode(1), tc.message)
        << tc.width << " x " << tc.height;
  }
  // One is the smallest size accepted in either direction.
  EXPECT_NO_FATAL_FAILURE(WindowInitialDimensions(1, 1));
}

TEST(Options, WindowAndInputOptionsReachTheirFields) {
  // These codes differ from the defaults and from each other, so a field left unset or swapped
  // with another shows up.
  const KeyboardShortcuts layout{.Cut = 90, .Copy = 70, .Paste = 71, .SelectAll = 72};
  auto app = NewApplication({
      WindowMode(windowMode::UndecoratedMaximized),
      WindowInitialLocation(120, 80),
      WindowDimensionLimits(300, 200, 1000, 900),
      WindowAlwaysOnTop(true),
      WindowTransparent(true),
      ForcePixelRatio(2.5),
      ScrollAmount(-40),
      KeyboardLayout(layout),
  });
  const config& c = app->config;
  EXPECT_EQ(c.windowMode, windowMode::UndecoratedMaximized);
  EXPECT_EQ((std::pair{c.windowInitialLocation.xpos, c.windowInitialLocation.ypos}),
            (std::pair<int64_t, int64_t>{120, 80}));
  // The limits are given as minimum width, minimum height, maximum width, maximum height. Four
  // different numbers reveal a mix-up in that order.
  EXPECT_EQ((std::vector<int64_t>{c.windowDimensionLimits.minWidth,
                                  c.windowDimensionLimits.minHeight,
                                  c.windowDimensionLimits.maxWidth,
                                  c.windowDimensionLimits.maxHeight}),
            (std::vector<int64_t>{300, 200, 1000, 900}));
  EXPECT_TRUE(c.windowAlwaysOnTop);
  EXPECT_TRUE(c.windowTransparent);
  EXPECT_EQ(c.forcePixelRatio, 2.5);
  // A negative amount is kept as given; the option refuses only values that are not finite.
  EXPECT_EQ(c.scrollAmount, -40);
  EXPECT_EQ((std::vector<int64_t>{c.keyboardLayout.Cut, c.keyboardLayout.Copy,
                                  c.keyboardLayout.Paste, c.keyboardLayout.SelectAll}),
            (std::vector<int64_t>{90, 70, 71, 72}));
}

// Values that could only fail later (GLFW refusing them, or wrapping a coordinate around)
// end the process when the option is made, with the reason on standard output.
TEST(OptionsDeathTest, InvalidValuesEndTheProcessAtCreation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Every ordering comparison with NaN is false, so a plain "less than zero" test would let it
  // through. That is why it has cases of its own.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    // Held as a function so that the option is made inside the child process. Making it while the
    // table is filled would end the test itself.
    std::function<void()> make;
    const char* message;
  };
  // The first value, 2147483648, is one more than a signed 32-bit integer holds. 4294967296 cut to
  // 32 bits would become 0, so the range has to be checked at full width. A message may be just a
  // part of the output, because the matcher searches for it anywhere.
  const Case cases[] = {
      {"location beyond 32 bits", [] { WindowInitialLocation(int64_t{1} << 31, 0); },
       "ferrowind: invalid initial window location 2147483648, 0, must fit in a 32-bit "
       "integer\\.\n"},
      {"negative location beyond 32 bits", [] { WindowInitialLocation(10, -(int64_t{1} << 40)); },
       "invalid initial window location 10, -1099511627776"},
      {"limits minimum above maximum", [] { WindowDimensionLimits(500, 100, 400, 800); },
       "ferrowind: invalid window dimension limits 500 x 100 to 400 x 800, each must be 1 or "
       "greater and each minimum at most its maximum\\.\n"},
      {"limits height minimum above maximum", [] { WindowDimensionLimits(100, 900, 400, 800); },
       "invalid window dimension limits 100 x 900 to 400 x 800"},
      {"limits of zero", [] { WindowDimensionLimits(0, 100, 400, 800); },
       "invalid window dimension limits 0 x 100"},
      {"limits beyond 32 bits", [] { WindowDimensionLimits(1, 1, int64_t{1} << 32, 800); },
       "invalid window dimension limits 1 x 1 to 4294967296 x 800"},
      {"negative pixel ratio", [] { ForcePixelRatio(-1); },
       "ferrowind: invalid forced pixel ratio -1\\.000000, must be 0 \\(computed\\) or "
       "greater\\.\n"},
      {"NaN pixel ratio", [nan] { ForcePixelRatio(nan); }, "invalid forced pixel ratio nan"},
      {"infinite scroll amount", [inf] { ScrollAmount(inf); },
       "ferrowind: invalid scroll amount inf, must be a finite number\\.\n"},
      {"NaN scroll amount", [nan] { ScrollAmount(nan); }, "invalid scroll amount nan"},
      {"key below the printable keys",
       [] { KeyboardLayout({.Cut = 88, .Copy = 67, .Paste = 0, .SelectAll = 65}); },
       "ferrowind: invalid keyboard layout key Paste 0, must be a GLFW key code from 32 to "
       "348\\.\n"},
      {"key beyond the last key",
       [] { KeyboardLayout({.Cut = 88, .Copy = 67, .Paste = 86, .SelectAll = 349}); },
       "invalid keyboard layout key SelectAll 349"},
  };
  for (const auto& tc : cases) {
    EXPECT_EXIT(
        {
          std::fflush(stdout);
          dup2(2, 1);
          tc.make();
        },
        testing::ExitedWithCode(1), tc.message)
        << tc.name;
  }
  // The edges of each range are accepted.
  EXPECT_NO_FATAL_FAILURE(WindowInitialLocation(INT32_MAX, INT32_MIN));
  EXPECT_NO_FATAL_FAILURE(WindowDimensionLimits(1, 1, INT32_MAX, INT32_MAX));
  // A minimum equal to its maximum is allowed, which leaves the window a single size.
  EXPECT_NO_FATAL_FAILURE(WindowDimensionLimits(640, 480, 640, 480));
  EXPECT_NO_FATAL_FAILURE(ForcePixelRatio(0));
  // 32 and 348 are the two ends of the accepted key range; 349 is refused above.
  EXPECT_NO_FATAL_FAILURE(KeyboardLayout({.Cut = 32, .Copy = 348, .Paste = 86, .SelectAll = 65}));
}

}  // namespace
}  // namespace ferrowind
