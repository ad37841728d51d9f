// Which native plugins a bundle names, how each is entered, and which the host skips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/startup/native_plugin_list.h"

namespace ferrowind {
namespace {

// A line that cannot be used is skipped and named; the others still load. Library paths
// stay inside the bundle by their text alone.
TEST(NativePluginListTest, PluginsListLines) {
  auto list = parsePluginsList(
      "# the bundle's plugins\n"
      "lib/libaudio_plugin.so   AudioplayersLinuxPlugin\n"
      "\n"
      "   \t\n"
      "lib/libonly_a_file.so\n"
      "lib/liby.so Y extra\n"
      "/opt/plugins/libtray_plugin.so\tTrayManagerPlugin\n"
      "lib/../../elsewhere/libz_plugin.so Z\n"
      "../libz_plugin.so Z\n"
      "lib/..\n"
      "lib/..x/lib..._plugin.so Dots\n"
      "lib/sub/libtray_plugin.so\tTrayManagerPlugin\n",
      "/app");
  // Entries keep the order of the list, with the bundle's directory put in front. Only a whole
  // path part equal to ".." is refused: "..x" and "lib..._plugin.so" merely contain dots and pass,
  // as does a subdirectory of lib.
  EXPECT_EQ(list.entries, (std::vector<nativePluginEntry>{
                              {"/app/lib/libaudio_plugin.so", "AudioplayersLinuxPlugin"},
                              {"/app/lib/..x/lib..._plugin.so", "Dots"},
                              {"/app/lib/sub/libtray_plugin.so", "TrayManagerPlugin"}}));
  EXPECT_EQ(list.skipped,
            (std::vector<std::string>{
                "plugins.list line 5: expected a library file and a plugin class name",
                "plugins.list line 6: expected a library file and a plugin class name",
                "plugins.list line 7: the library path /opt/plugins/libtray_plugin.so is "
                "absolute; it must lie inside the bundle",
                "plugins.list line 8: the library path lib/../../elsewhere/libz_plugin.so has a "
                "\"..\" part; it must lie inside the bundle",
                "plugins.list line 9: the library path ../libz_plugin.so has a \"..\" part; it "
                "must lie inside the bundle",
                "plugins.list line 10: expected a library file and a plugin class name"}));
}

TEST(NativePluginListTest, FindsTheListOrElseThePluginLibrariesOfLib) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const fs::path dir =
      fs::temp_directory_path() / ("native-plugin-list-" + std::to_string(getpid()));
  // A directory whose name ends like a plugin library's; it must not turn up among the entries.
  fs::create_directories(dir / "lib" / "sub_plugin.so");
  // libb is created before liba, yet the result below is sorted by name. The other two do not
  // count as plugins: one lacks the "_plugin.so" ending, the other has ".1" after it.
  for (const char* name : {"libb_plugin.so", "liba_plugin.so", "libflutter_linux_gtk.so",
                           "libc_plugin.so.1"}) {
    // One byte of text is no loadable library, so the search has to succeed without loading the
    // files.
    std::ofstream(dir / "lib" / name) << "x";
  }
  auto found = findNativePlugins(dir.string());
  ASSERT_TRUE(found);
  // A search of lib cannot tell the class, so it stays empty. registrationFunction then has to
  // choose from the exported names alone.
  EXPECT_EQ(found->entries, (std::vector<nativePluginEntry>{{(dir / "lib/liba_plugin.so").string(), ""},
                                                    {(dir / "lib/libb_plugin.so").string(), ""}}));

  // The list replaces the search of lib instead of adding to it: liba_plugin.so is still there but
  // is no longer returned.
  std::ofstream(dir / "plugins.list") << "lib/libb_plugin.so BPlugin\n";
  found = findNativePlugins(dir.string());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->entries,
            (std::vector<nativePluginEntry>{{(dir / "lib/libb_plugin.so").string(), "BPlugin"}}));
  fs::remove_all(dir);

  // A bundle that does not exist is no error; the result holds a value with no entries.
  auto none = findNativePlugins("/nonexistent-bundle");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->entries.empty());
}

// The class name in snake case plus "_register_with_registrar" is tried first. If it is not
// exported, a single function with that ending is taken, and several or none are an error. With a_
// and b_ exported, class "A" finds its function, while "APlugin" looks for
// a_plugin_register_with_registrar, misses, and faces two candidates.
TEST(NativePluginListTest, RegistrationFunction) {
  const std::vector<std::string> exported = {"helper",
                                             "url_launcher_plugin_register_with_registrar"};
  struct row {
    std::vector<std::string> exported;
    std::string pluginClass;
    std::string want;  // the function, or the error text
    bool found;
  };
  const row rows[] = {
      {exported, "UrlLauncherPlugin", "url_launcher_plugin_register_with_registrar", true},
      // The class's name does not give the function: the one exported is used.
      {exported, "SomethingElse", "url_launcher_plugin_register_with_registrar", true},
      {exported, "", "url_launcher_plugin_register_with_registrar", true},
      {{"a_register_with_registrar", "b_register_with_registrar"}, "APlugin",
       "several registration functions (a_register_with_registrar, b_register_with_registrar)",
       false},
      {{"a_register_with_registrar", "b_register_with_registrar"}, "A",
       "a_register_with_registrar", true},
      {{"helper"}, "HelperPlugin", "no *_register_with_registrar function", false},
  };
  for (const row& r : rows) {
    auto got = registrationFunction(r.exported, r.pluginClass);
    ASSERT_EQ(got.has_value(), r.found) << r.pluginClass;
    // An error's text is compared through the same field as a function's name; the assertion
    // before has already settled which of the two it is.
    EXPECT_EQ(got ? *got : got.error().text(), r.want) << r.pluginClass;
  }
}

TEST(NativePluginListTest, SnakeCaseAndTheClassesTheHostServes) {
  EXPECT_EQ(snakeCase("UrlLauncherPlugin"), "url_launcher_plugin");
  EXPECT_EQ(snakeCase("ScreenRetrieverLinuxPlugin"), "screen_retriever_linux_plugin");

  // A class name is enough by itself; the function's name is consulted only when the class is
  // empty.
  EXPECT_EQ(servedByHost("WindowManagerPlugin", ""), "WindowManagerPlugin");
  // Without a class, the function's name leads to it: the part before "_register_with_registrar",
  // here desktop_drop_plugin, corresponds to DesktopDropPlugin.
  EXPECT_EQ(servedByHost("", "desktop_drop_plugin_register_with_registrar"), "DesktopDropPlugin");
  EXPECT_EQ(servedByHost("", "file_selector_plugin_register_with_registrar"),
            "FileSelectorPlugin");
  EXPECT_EQ(servedByHost("", "screen_retriever_linux_plugin_register_with_registrar"),
            "ScreenRetrieverLinuxPlugin");
  // A listed class decides alone: a served function under another class is loaded.
  EXPECT_EQ(servedByHost("MyLauncherPlugin", "url_launcher_plugin_register_with_registrar"),
            std::nullopt);
  // No value means that the host has no implementation of its own, so the plugin's library is not
  // skipped.
  EXPECT_EQ(servedByHost("", "audioplayers_linux_plugin_register_with_registrar"), std::nullopt);
}

}  // namespace
}  // namespace ferrowind
