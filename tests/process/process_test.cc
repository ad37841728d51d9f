// Real child processes: real executables found on a real PATH, real exit statuses and
// signals, the kernel's view of zombies in /proc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "internal/process/child_reaper.h"
#include "internal/process/command.h"
#include "internal/process/dialog_children.h"
#include "internal/process/look_path.h"

extern char** environ;

namespace ferrowind::internal::process {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string that
    // ends in them.
    std::string pattern = (fs::temp_directory_path() / "process-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// The temporary stream is closed at the end of its statement, so the text is on file before the
// mode changes. This order also allows files that their owner may not write.
void writeFile(const fs::path& p, const std::string& text, fs::perms perms) {
  std::ofstream(p) << text;
  fs::permissions(p, perms);
}

// The children of this process that are zombies, read from /proc.
std::vector<pid_t> zombieChildren() {
  std::vector<pid_t> zombies;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // An entry without a readable stat line, such as a process that has ended since the listing,
    // is passed over.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold blanks, so read after the last ")".
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    // For "12 (sh) Z 7 ..." the scan starts after the bracket and gives state Z and parent 7.
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2) continue;
    if (ppid == ::getpid() && state == 'Z') zombies.push_back(std::stoi(entry.path().filename()));
  }
  return zombies;
}

// Returns as soon as the condition holds. Otherwise it sleeps 200 times for 25 ms, about 5
// seconds, and looks one last time.
template <class Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 200; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return pred();
}

// Starts a program found on PATH without the code under test, so nothing waits for the child
// unless the caller does or has it adopted. The argv entries point into `args`, which must outlive
// the call, and end with the null pointer that exec needs. The result stays -1 if the start fails.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

// Runs in `dir` until the end of the scope.
class WorkingDirectory {
 public:
  // The working directory belongs to the whole process, so other threads see the change too.
  explicit WorkingDirectory(const fs::path& dir) : previous(fs::current_path()) {
    fs::current_path(dir);
  }
  ~WorkingDirectory() { fs::current_path(previous); }

 private:
  fs::path previous;
};

TEST(LookPath, FindsExecutableFilesInPathOrder) {
  TempDir tmp;
  fs::create_directories(tmp.path / "a");
  fs::create_directories(tmp.path / "b");
  // A directory usually carries execute bits as well, so a lookup that tests the mode alone would
  // stop here.
  fs::create_directories(tmp.path / "a" / "dir-named-cmd");
  const auto exec = fs::perms::owner_all;
  writeFile(tmp.path / "a" / "plain", "data", fs::perms::owner_read | fs::perms::owner_write);
  writeFile(tmp.path / "b" / "plain", "#!/bin/sh\n", exec);
  writeFile(tmp.path / "a" / "first", "#!/bin/sh\n", exec);
  writeFile(tmp.path / "b" / "first", "#!/bin/sh\n", exec);
  writeFile(tmp.path / "b" / "dir-named-cmd", "#!/bin/sh\n", exec);
  // Planted in the working directory, where nothing may be run from by name.
  writeFile(tmp.path / "here", "#!/bin/sh\n", exec);
  writeFile(tmp.path / "first", "#!/bin/sh\n", exec);
  // Declared after `tmp`, so the old working directory is restored before the temporary one is
  // removed.
  WorkingDirectory inTmp(tmp.path);
  const std::string a = (tmp.path / "a").string(), b = (tmp.path / "b").string();
  const std::string path = a + ":" + b;

  // The relative entries would succeed if they were followed: from here "." holds `first` and "a"
  // holds `a/first`. Expecting `b/first` therefore shows that they were skipped.
  struct Case {
    const char* name;
    std::string searchPath;
    std::string command;
    std::string expected;  // empty: not found
  } cases[] = {
      {"first directory wins", path, "first", a + "/first"},
      {"a file without execute permission is passed over", path, "plain", b + "/plain"},
      {"a directory is passed over", path, "dir-named-cmd", b + "/dir-named-cmd"},
      {"a name with a slash is only checked", path, b + "/first", b + "/first"},
      {"missing everywhere", path, "nowhere", ""},
      {"empty name", path, "", ""},
      {"an empty entry (::) is not the working directory", a + "::" + b, "here", ""},
      {"nor a leading or trailing empty entry", ":" + a + ":", "here", ""},
      {"\".\" is skipped", ".:" + b, "first", b + "/first"},
      {"a relative directory is skipped", "a:" + b, "first", b + "/first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = LookPath(c.command, c.searchPath);
    if (c.expected.empty()) {
      ASSERT_FALSE(found) << *found;
      EXPECT_EQ(found.error().text(), "command \"" + c.command + "\" not found on PATH");
    } else {
      ASSERT_TRUE(found) << found.error().text();
      EXPECT_EQ(*found, c.expected);
    }
  }
  // A name with a slash is not searched for, so the executable `b/plain` is no substitute and the
  // error differs from "not found on PATH".
  auto notExecutable = LookPath(a + "/plain", path);
  ASSERT_FALSE(notExecutable);
  EXPECT_EQ(notExecutable.error().text(), "command \"" + a + "/plain\" is not an executable file");
}

TEST(Output, ArgumentsOutputAndExitStatus) {
  const std::string awkward = "a b;c \"d\" 'e' $HOME `x` \\ -f";
  // In the first case "sh" becomes $0, so "$@" is the awkward text and an empty string. Each is
  // printed with a bar after it, hence the two bars at the end. A signal gives status -1 and keeps
  // the output written before it. With an open standard input, `cat` would not return.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string output;
    int status;
  } cases[] = {
      {"each argument is one argv entry, untouched",
       {"-c", "printf '%s|' \"$@\"", "sh", awkward, ""},
       awkward + "||",
       0},
      {"exit status", {"-c", "printf out; exit 3"}, "out", 3},
      {"ended by a signal", {"-c", "printf partial; kill -KILL $$"}, "partial", -1},
      {"standard input is empty", {"-c", "cat; printf end"}, "end", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto exit = Output("/bin/sh", c.args);
    ASSERT_TRUE(exit) << exit.error().text();
    EXPECT_EQ(exit->output, c.output);
    EXPECT_EQ(exit->status, c.status);
    EXPECT_EQ(exit->Success(), c.status == 0);
  }
}

TEST(Output, StartFailureIsAnError) {
  TempDir tmp;
  writeFile(tmp.path / "data", "not a program", fs::perms::owner_read);
  auto exit = Output((tmp.path / "data").string(), {});
  ASSERT_FALSE(exit);
  EXPECT_EQ(exit.error().text(), "start " + (tmp.path / "data").string() + ": Permission denied");
  // A failed start must not leave a dead child behind either.
  EXPECT_EQ(zombieChildren(), std::vector<pid_t>());
}

TEST(Output, HostDescriptorsDoNotReachTheCommand) {
  int leaky = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  // Descriptors 0 to 2 are in the expected listing anyway, so only a higher one can show a leak.
  ASSERT_GE(leaky, 3);
  auto exit = Output("/bin/sh", {"-c", "ls /proc/$$/fd"});
  ::close(leaky);
  ASSERT_TRUE(exit) << exit.error().text();
  EXPECT_EQ(exit->output, "0\n1\n2\n") << "fd " << leaky << " was open in the test";
}

TEST(Start, MissingCommandIsTheLookupError) {
  auto started = Start("no-such-command-anywhere", {});
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().text(), "command \"no-such-command-anywhere\" not found on PATH");
}

// Commands nobody waits for are collected, and collecting them never takes the exit status
// of a command that someone does wait for.
TEST(Start, ReapsItsChildrenWithoutStealingOthersStatus) {
  std::atomic<bool> wrongStatus = false;
  std::vector<std::thread> waiters;
  // These threads run 40 commands while 20 unwatched ones start below. A reaper that waited for
  // just any child could take a status 7 away from its `Output` call.
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      for (int j = 0; j < 10; ++j) {
        auto exit = Output("/bin/sh", {"-c", "exit 7"});
        if (!exit || exit->status != 7) wrongStatus = true;
      }
    });
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(Start("true", {}));
  for (std::thread& t : waiters) t.join();
  EXPECT_FALSE(wrongStatus);
  // Collection happens in the background, so the count may take a while to reach zero. The zombie
  // check is only meaningful after that and after the joins.
  EXPECT_TRUE(eventually([] { return ChildReaper::Instance().Pending() == 0; }));
  EXPECT_EQ(zombieChildren(), std::vector<pid_t>());
}

// When the host ends, its dialogs end too: SIGTERM, then SIGKILL for one that ignores it,
// each reaped by the caller waiting for it, who sees an end by a signal (a cancel). A command
// that is no dialog runs on, and no dialog starts any more.
TEST(DialogChildren, EndAllEndsTheRunningDialogsOnly) {
  TempDir tmp;
  // Declared before the futures, whose destructors wait for their tasks, so it outlives every
  // command that refers to it.
  DialogChildren dialogs;
  const std::string mark = (tmp.path / "mark-").string();
  // Passing `dialogs` is what makes a command a dialog. `Output` blocks until its command ends, so
  // each one gets a thread.
  auto dialog = [&dialogs](std::string script) {
    return std::async(std::launch::async, [&dialogs, script] {
      return Output("/bin/sh", {"-c", script}, &dialogs);
    });
  };
  // `exec` turns the shell into `sleep` under the same process id, so the signal reaches the
  // sleeper and no grandchild is left over.
  auto obeys = dialog("printf half; : > " + mark + "obeys; exec sleep 60");
  // An ignored signal stays ignored across `exec`, so `sleep` does not react to SIGTERM. The mark
  // is written after the trap is set.
  auto ignores = dialog("trap '' TERM; : > " + mark + "ignores; exec sleep 60");
  auto noDialog = std::async(std::launch::async, [&] {
    return Output("/bin/sh", {"-c", "until [ -e " + mark + "go ]; do sleep 0.05; done; printf ran"});
  });
  // Both marks must exist first, otherwise a dialog might not be running yet or might still lack
  // its trap.
  ASSERT_TRUE(eventually([&] { return fs::exists(mark + "obeys") && fs::exists(mark + "ignores"); }));

  dialogs.EndAll(std::chrono::milliseconds(300));
  for (auto* ended : {&obeys, &ignores}) {
    // Ten seconds is far less than the sleep of 60, so a ready future means that the dialog was
    // ended early.
    ASSERT_EQ(ended->wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto exit = ended->get();
    // Being ended is a normal result with status -1, not an error of `Output`.
    ASSERT_TRUE(exit) << exit.error().text();
    EXPECT_EQ(exit->status, -1);
  }
  EXPECT_EQ(zombieChildren(), std::vector<pid_t>());

  // The mark is made only after `EndAll`, so the loop can finish and print "ran" only if that
  // command was left alone.
  std::ofstream(mark + "go").close();
  auto ran = noDialog.get();
  ASSERT_TRUE(ran) << ran.error().text();
  EXPECT_EQ(ran->status, 0);
  EXPECT_EQ(ran->output, "ran");

  // The refused dialog looks like a cancelled one to its caller, and the absent mark shows that
  // its script did not get to run.
  auto late = Output("/bin/sh", {"-c", ": > " + mark + "late"}, &dialogs);
  ASSERT_TRUE(late) << late.error().text();
  EXPECT_EQ(late->status, -1);
  EXPECT_FALSE(fs::exists(mark + "late"));
}

// Both ways of watching: pidfds and, where there are none, polling.
TEST(ChildReaper, CollectsAdoptedChildrenOnly) {
  for (bool usePidfd : {true, false}) {
    SCOPED_TRACE(usePidfd ? "pidfd" : "polling");
    ChildReaper reaper(usePidfd);
    // `slow` is normally still running when adopted, while `quick` may have ended already. Both
    // must be collected.
    pid_t slow = spawn({"sleep", "0.3"});
    pid_t quick = spawn({"true"});
    pid_t other = spawn({"true"});  // not adopted: stays for its own waiter
    reaper.Adopt(slow);
    reaper.Adopt(quick);
    EXPECT_TRUE(eventually([&] { return reaper.Pending() == 0; }));
    // By now `other` has had the 0.3 seconds of `slow` to end, and it must still be there as the
    // only zombie.
    EXPECT_EQ(zombieChildren(), std::vector<pid_t>{other});
    int status = 0;
    // Succeeds only if the reaper left the status alone. It also clears the zombie, which would
    // otherwise show up in the list of the next round.
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status));
  }
}

}  // namespace
}  // namespace ferrowind::internal::process
