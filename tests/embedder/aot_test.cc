// Ahead-of-time start: the probe host runs as a child process with a chosen argv[0],
// working directory and environment, because a missing library ends the process.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_bundle.h"

namespace ferrowind::embedder {
namespace {

using testsupport::TempBundle;

// An exitStatus of -1 means that the probe could not be spawned or was ended by a signal; out
// holds standard output only.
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
  // This list replaces the child's whole environment, so nothing set for the test process reaches
  // the probe.
  std::vector<std::string> env = {"STANDIN_ENGINE_AOT=1",
                                  "STANDIN_ENGINE_TRANSCRIPT=" + bundle.transcript(),
                                  "STANDIN_ENGINE_SCENARIO=" + bundle.writeScenario("")};
  // The pointers refer to the strings' own buffers, so args and env must not change from here
  // until the spawn. Both arrays need a closing null pointer.
  std::vector<char*> argvp, envp;
  for (auto& a : args) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added: the directory changes first, so a relative outPath would
  // be opened below cwd.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ProbeRun run;
  // The program to run is given separately from argv[0], which is why argv0 may name a file that
  // does not exist. posix_spawn returns an error number directly, with 0 for success.
  if (posix_spawn(&pid, EMBEDDER_RUN_PROBE, &actions, nullptr, argvp.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read only after waitpid, when the child can write no more.
  std::ifstream in(outPath);
  run.out.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

class AotTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(bundle.dir / "bin"); }
  std::string library() const { return (bundle.dir / "bin" / "libapp.so").string(); }
  // The ELF magic is all the stand-in looks at.
  void writeLibrary() const { std::ofstream(library()) << "\x7f" "ELF"; }
  // The line the host ends with when the engine refuses the library as AOT data.
  std::string refused(const std::string& path) const {
    return "Failed to find AOT snapshot file in " + path +
           ": engine.CreateAOTData() returned result code 2";
  }
  std::vector<std::string> argvOfRun() const {
    auto runs = bundle.events("run");
    return runs.empty() ? std::vector<std::string>{} : runs.at(0)["argv"].get<std::vector<std::string>>();
  }
  TempBundle bundle;
};

TEST_F(AotTest, LibraryBesideRelativeArgv0GoesAsAotDataCollectedAfterShutdown) {
  writeLibrary();
  ProbeRun run = runProbe(bundle, "bin/probe", bundle.dir.string(), {"", "--x"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "result=0\n");
  // The engine takes the data, and no switch besides.
  EXPECT_EQ(argvOfRun(), (std::vector<std::string>{"ferrowind", "--x"}));
  const auto events = bundle.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back()["event"], "aot_data_collected");
  EXPECT_EQ(events.back()["elf_path"], library());
  EXPECT_EQ(events[events.size() - 2]["event"], "task_stats");
}

// The "./bin/../bin" detour must be gone from the printed path, and the message ends without a
// newline.
TEST_F(AotTest, MissingLibraryEndsTheProcessWithStatusOne) {
  ProbeRun run = runProbe(bundle, "./bin/../bin/probe", bundle.dir.string());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, "Failed to find AOT snapshot file in " + library() + ": stat " + library() +
                         ": No such file or directory");
  EXPECT_TRUE(bundle.events("run").empty());  // the engine was never started
}

TEST_F(AotTest, LibraryTheEngineRefusesEndsTheProcessLikeAMissingOne) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // makes the library; returns its path
    std::string argv0;                     // run from the bundle directory
  };
  const std::string probe = (bundle.dir / "bin" / "probe").string();
  const Case cases[] = {
      {"not an ELF file",
       [this] {
         std::ofstream(library()) << "text";
         return library();
       },
       probe},
      {"unreadable",
       [this] {
         writeLibrary();
         EXPECT_EQ(chmod(library().c_str(), 0), 0);
         return library();
       },
       probe},
      // argv[0]'s directory is a regular file: examining libapp.so fails with "not a
      // directory", which is the engine's to judge.
      {"under a plain file",
       [this] {
         std::ofstream(bundle.dir / "plain") << "x";
         return (bundle.dir / "plain" / "libapp.so").string();
       },
       "plain/probe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root reads any file: the unreadable case says nothing there.
    if (std::string(c.name) == "unreadable" && geteuid() == 0) continue;
    const std::string path = c.prepare();
    ProbeRun run = runProbe(bundle, c.argv0, bundle.dir.string());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, refused(path));
    EXPECT_TRUE(argvOfRun().empty());  // the engine was never started
    std::filesystem::remove(library());
  }
}

}  // namespace
}  // namespace ferrowind::embedder
