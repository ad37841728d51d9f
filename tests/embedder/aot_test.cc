// Ahead-of-time start: the probe host runs as a child process with a chosen argv[0],
// working directory and environment, because a missing library ends the process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_bundle.h"

namespace ferrowind::embedder {
namespace {

using testsupport::TempBundle;

struct ProbeRun {
  int exitStatus = -1;
  std::string out;
};

// Runs the probe with argv[0] = `argv0` in `cwd`, ahead-of-time mode on.
ProbeRun runProbe(const TempBundle& bundle, const std::string& argv0, const std::string& cwd,
                  const std::vector<std::string>& vm = {}) {
  const std::string outPath = (bundle.dir / "probe.out").string();
  std::vector<std::string> args = {argv0, bundle.assets(), bundle.icu()};
  args.insert(args.end(), vm.begin(), vm.end());
  std::vector<std::string> env = {"STANDIN_ENGINE_AOT=1",
                                  "STANDIN_ENGINE_TRANSCRIPT=" + bundle.transcript(),
                                  "STANDIN_ENGINE_SCENARIO=" + bundle.writeScenario("")};
  std::vector<char*> argvp, envp;
  for (auto& a : args) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ProbeRun run;
  if (posix_spawn(&pid, EMBEDDER_RUN_PROBE, &actions, nullptr, argvp.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outPath);
  run.out.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

class AotTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(bundle.dir / "bin"); }
  std::string library() const { return (bundle.dir / "bin" / "libapp.so").string(); }
  void writeLibrary() const { std::ofstream(library()) << "elf"; }
  std::vector<std::string> argvOfRun() const {
    auto runs = bundle.events("run");
    return runs.empty() ? std::vector<std::string>{} : runs.at(0)["argv"].get<std::vector<std::string>>();
  }
  TempBundle bundle;
};

TEST_F(AotTest, LibraryBesideRelativeArgv0IsResolvedAgainstTheWorkingDirectory) {
  writeLibrary();
  ProbeRun run = runProbe(bundle, "bin/probe", bundle.dir.string(), {"", "--x"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "result=0\n");
  EXPECT_EQ(argvOfRun(), (std::vector<std::string>{"ferrowind", "--x", "--aot-shared-library-name=" + library()}));
}

// The host's own arguments first (leading empty ones dropped, later ones kept), the
// developer's switches last, so that theirs win.
TEST_F(AotTest, VmArgumentsAndTheLibraryComeBeforeTheSwitches) {
  writeLibrary();
  ProbeRun run = runProbe(bundle, "bin/probe", bundle.dir.string(),
                          {"", "--disable-observatory", "", "+--vm-service-port=0", "+--x"});
  EXPECT_EQ(run.out, "result=0\n");
  EXPECT_EQ(argvOfRun(), (std::vector<std::string>{"ferrowind", "--disable-observatory", "",
                                                   "--aot-shared-library-name=" + library(),
                                                   "--vm-service-port=0", "--x"}));
}

TEST_F(AotTest, MissingLibraryEndsTheProcessWithStatusOne) {
  ProbeRun run = runProbe(bundle, "./bin/../bin/probe", bundle.dir.string());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "Failed to find AOT snapshot file in " + library() + ": stat " + library() +
                         ": No such file or directory");
  EXPECT_TRUE(bundle.events("run").empty());  // the engine was never started
}

TEST_F(AotTest, PresentButUnreadableLibraryStillStarts) {
  writeLibrary();
  ASSERT_EQ(chmod(library().c_str(), 0), 0);
  ProbeRun run = runProbe(bundle, (bundle.dir / "bin" / "probe").string(), "/");
  EXPECT_EQ(run.out, "result=0\n");
  EXPECT_EQ(argvOfRun(), (std::vector<std::string>{"ferrowind", "--aot-shared-library-name=" + library()}));
}

TEST_F(AotTest, StatusErrorOtherThanMissingIsLeftToTheEngine) {
  // argv[0]'s directory is a regular file: examining libapp.so fails with "not a directory".
  std::ofstream(bundle.dir / "plain") << "x";
  ProbeRun run = runProbe(bundle, "plain/probe", bundle.dir.string());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "result=2\n");  // the engine judged it: no such library
  const std::string path = (bundle.dir / "plain" / "libapp.so").string();
  EXPECT_EQ(argvOfRun(), (std::vector<std::string>{"ferrowind", "--aot-shared-library-name=" + path}));
}

}  // namespace
}  // namespace ferrowind::embedder
