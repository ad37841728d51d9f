/*
 * Checks how the user's configuration directory is chosen, or which error is given when it can't
 * be. The two rule functions take the environment values as arguments, so both platforms' rules
 * are tested on any build. Only the last test goes through the real process environment, where the
 * build platform decides which rule applies.
 */
#include "internal/configdir/config_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace ferrowind::internal {
namespace {

// What each platform's rule gives for its environment; an empty `want` means the rule fails
// with `failure`.
struct Case {
  const char* name;
  std::string xdgConfigHome;  // ignored by the macOS rule
  std::string home;
  std::string want;
  std::string failure;
};

// An empty string stands for an unset variable. A relative value such as "cfg" counts as unusable
// and falls through to HOME, which gives /home/u/.config.
TEST(UserConfigDir, XdgRule) {
  const Case cases[] = {
      {"absolute XDG_CONFIG_HOME wins", "/x/cfg", "/home/u", "/x/cfg", ""},
      {"absolute XDG_CONFIG_HOME without HOME", "/x/cfg", "", "/x/cfg", ""},
      {"unset XDG_CONFIG_HOME", "", "/home/u", "/home/u/.config", ""},
      {"relative XDG_CONFIG_HOME is ignored", "cfg", "/home/u", "/home/u/.config", ""},
      {"neither usable", "cfg", "", "", "neither $XDG_CONFIG_HOME nor $HOME are defined"},
      {"neither set", "", "", "", "neither $XDG_CONFIG_HOME nor $HOME are defined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = userConfigDirXdg(c.xdgConfigHome, c.home);
    if (c.want.empty()) {
      // The streamed value is evaluated only if the assertion fails, which is exactly when dir
      // holds one.
      ASSERT_FALSE(dir.has_value()) << *dir;
      EXPECT_EQ(dir.error().text(), c.failure);
    } else {
      ASSERT_TRUE(dir.has_value()) << dir.error().text();
      EXPECT_EQ(*dir, c.want);
    }
  }
}

TEST(UserConfigDir, DarwinRule) {
  EXPECT_EQ(userConfigDirDarwin("/Users/u").value(), "/Users/u/Library/Application Support");
  auto missing = userConfigDirDarwin("");
  ASSERT_FALSE(missing.has_value());
  // This rule has its own message, naming only HOME, since no other variable could have helped.
  EXPECT_EQ(missing.error().text(), "$HOME is not defined");
}

// The process-wide entry reads the environment with the build platform's rule.
TEST(UserConfigDir, ReadsTheEnvironment) {
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
#if defined(__APPLE__)
  EXPECT_EQ(UserConfigDir().value(), "/home/u/Library/Application Support");
#else
  EXPECT_EQ(UserConfigDir().value(), "/x/cfg");
  ::unsetenv("XDG_CONFIG_HOME");
  // With XDG_CONFIG_HOME gone the same call gives another answer, so the environment must be read
  // again on each call and not cached.
  EXPECT_EQ(UserConfigDir().value(), "/home/u/.config");
#endif
  ::unsetenv("HOME");
  // HOME stays unset for whatever runs later in this process.
  EXPECT_FALSE(UserConfigDir().has_value());
}

}  // namespace
}  // namespace ferrowind::internal
