#include "internal/process/command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/process/child_reaper.h"
#include "internal/process/dialog_children.h"
#include "internal/process/look_path.h"

extern char** environ;

namespace ferrowind::internal::process {
namespace {

std::string reason(int error) { return std::strerror(error); }

// posix_spawn's attribute and file-action objects, released on every way out.
class spawnSetup {
 public:
  spawnSetup() {
    attrOk = ::posix_spawnattr_init(&attr) == 0;
    actionsOk = ::posix_spawn_file_actions_init(&actions) == 0;
  }
  ~spawnSetup() {
    if (attrOk) ::posix_spawnattr_destroy(&attr);
    if (actionsOk) ::posix_spawn_file_actions_destroy(&actions);
  }
  spawnSetup(const spawnSetup&) = delete;
  spawnSetup& operator=(const spawnSetup&) = delete;

  // The command starts with no blocked signals and default dispositions, whatever the
  // spawning thread has blocked or the host has chosen to ignore; standard input is empty
  // and standard output is `outputFd`, or /dev/null for -1. Returns 0 or an errno value.
  int prepare(int outputFd) {
    if (!attrOk || !actionsOk) return ENOMEM;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    int r = ::posix_spawnattr_setsigmask(&attr, &none);
    if (r == 0) r = ::posix_spawnattr_setsigdefault(&attr, &all);
    if (r == 0)
      r = ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (r == 0)
      r = ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (r == 0) {
      r = outputFd >= 0 ? ::posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO)
                        : ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                                             O_WRONLY, 0);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors the host opened without close-on-exec stay out of the command too
    // (after the dup2 above, which still needs the pipe's end).
    if (r == 0) r = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    return r;
  }

  // Starts the command; returns 0 or an errno value.
  int spawn(pid_t& pid, const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The path holds a "/" (LookPath made it so), so no second search happens here.
    return ::posix_spawnp(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  }

 private:
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  bool attrOk = false;
  bool actionsOk = false;
};

// Waits for `pid`, retrying when a signal interrupts; returns 0 or an errno value.
int waitFor(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Waits for the dialog `pid` to end, then reaps it through `dialogs`, which may signal it
// until that moment; returns 0 or an errno value.
int waitForDialog(DialogChildren& dialogs, pid_t pid, int& status) {
  siginfo_t info;
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) break;  // reaping below fails the same way and reports it
  }
  return dialogs.Reap(pid, status);
}

}  // namespace

Expected<void> Start(const std::string& name, const std::vector<std::string>& args) {
  auto path = LookPath(name);
  if (!path) return Fail(path.error());
  spawnSetup setup;
  pid_t pid;
  int r = setup.prepare(-1);
  if (r == 0) r = setup.spawn(pid, *path, args);
  if (r != 0) return Fail("start " + *path + ": " + reason(r));
  ChildReaper::Instance().Adopt(pid);
  return {};
}

Expected<Exit> Output(const std::string& path, const std::vector<std::string>& args,
                      DialogChildren* dialogs) {
  // Not shown once the host is ending: answered like a dialog that a signal ended.
  if (dialogs != nullptr && !dialogs->Accepting()) return Exit{.status = -1};
  // Close-on-exec on both ends: a command started at the same time by another thread must
  // not inherit the write end, or this read would wait for that command to end as well.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Fail("start " + path + ": " + reason(errno));
  spawnSetup setup;
  pid_t pid;
  int r = setup.prepare(pipeFds[1]);
  if (r == 0) r = setup.spawn(pid, path, args);
  ::close(pipeFds[1]);
  if (r != 0) {
    ::close(pipeFds[0]);
    return Fail("start " + path + ": " + reason(r));
  }
  if (dialogs != nullptr) dialogs->Add(pid);

  Exit exit;
  int readError = 0;
  char buf[4096];
  while (true) {
    ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n > 0) {
      exit.output.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      readError = errno;
      break;
    }
  }
  ::close(pipeFds[0]);

  // Waited for even after a read error, so that the command never lingers as a zombie.
  int status = 0;
  int w = dialogs != nullptr ? waitForDialog(*dialogs, pid, status) : waitFor(pid, status);
  if (w != 0) return Fail("wait for " + path + ": " + reason(w));
  if (readError != 0) return Fail("read output of " + path + ": " + reason(readError));
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exit;
}

}  // namespace ferrowind::internal::process
