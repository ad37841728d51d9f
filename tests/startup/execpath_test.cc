// Resolution of the executable's path: the start-up path rules and symbolic links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "internal/execpath/path.h"

namespace ferrowind::internal {
namespace {

TEST(AbsoluteStartupPath, Rules) {
  struct Case {
    const char* path;
    const char* cwd;   // null: the working directory was not available
    const char* want;  // null: an error
    const char* error;
  };
  // "./app" loses its first two characters before it is joined to "/x", giving "/x/app". "../app"
  // is joined as it stands, so "/x/y/../app" keeps its dots: this step does not clean paths.
  const Case cases[] = {
      {"/opt/app/ferrowind", "/x", "/opt/app/ferrowind", nullptr},
      {"./app", "/x", "/x/app", nullptr},
      {"app", "/x", "/x/app", nullptr},
      {"bin/app", "/x", "/x/bin/app", nullptr},
      {"./", "/x", "/x/./", nullptr},  // exactly two characters: not shortened
      {"../app", "/x/y", "/x/y/../app", nullptr},
      {"", "/x", nullptr, "cannot find executable path"},
      {"./app", nullptr, nullptr, "getwd: no such directory"},
      {"/abs", nullptr, "/abs", nullptr},  // an absolute path needs no working directory
  };
  for (const auto& tc : cases) {
    // A null directory becomes a failure value. A relative path must hand that error on unchanged,
    // while an absolute one must ignore it.
    Expected<std::string> cwd =
        tc.cwd ? Expected<std::string>(tc.cwd) : Fail("getwd: no such directory");
    auto got = AbsoluteStartupPath(tc.path, cwd);
    if (tc.want) {
      ASSERT_TRUE(got.has_value()) << tc.path;
      EXPECT_EQ(*got, tc.want) << tc.path;
    } else {
      ASSERT_FALSE(got.has_value()) << tc.path;
      EXPECT_EQ(got.error().text(), tc.error) << tc.path;
    }
  }
}

TEST(ExecPath, ResolvesSymbolicLinks) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's directories.
  fs::path dir = fs::temp_directory_path() / ("execpath-test-" + std::to_string(getpid()));
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real" / "app") << "x";
  // The link is a directory in the middle of the path, so resolving only the last component would
  // not be enough.
  fs::create_symlink(dir / "real", dir / "link");
  auto got = EvalSymlinks((dir / "link" / "app").string());
  ASSERT_TRUE(got.has_value()) << got.error().text();
  // The expected path is made canonical too, since the temporary directory may itself lie behind a
  // link.
  EXPECT_EQ(*got, fs::canonical(dir / "real" / "app").string());

  auto missing = EvalSymlinks((dir / "nothing").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(),
            "lstat " + (dir / "nothing").string() + ": No such file or directory");
  fs::remove_all(dir);
}

TEST(ExecPath, IsThisTestBinary) {
  auto got = ExecPath();
  ASSERT_TRUE(got.has_value()) << got.error().text();
  EXPECT_EQ(*got, std::filesystem::canonical("/proc/self/exe").string());
  // A later change of directory does not change the answer.
  auto before = std::filesystem::current_path();
  std::filesystem::current_path("/");
  // The two fallbacks differ, so two failed calls compare unequal instead of passing as a match.
  EXPECT_EQ(StartupPath().value_or(""), StartupPath().value_or("x"));
  auto again = ExecPath();
  // Restored before the comparison, so later tests do not run in "/".
  std::filesystem::current_path(before);
  EXPECT_EQ(again.value_or(""), *got);
}

TEST(DirOf, Forms) {
  EXPECT_EQ(DirOf("/a/b/c"), "/a/b");
  EXPECT_EQ(DirOf("/c"), "/");
  EXPECT_EQ(DirOf("c"), ".");
}

}  // namespace
}  // namespace ferrowind::internal
