// ChildReaper: collects the exit of child processes that nobody waits for (a launched URL
// handler), so that none is left as a zombie, without touching any other child.
//
// Only the processes handed to Adopt are ever waited for, each by its own id: there is no
// process-wide SIGCHLD disposition and no wait for "any child", so a caller that starts a
// command and waits for it keeps that command's exit status to itself.
//
// One thread serves a reaper. On Linux it sleeps in poll(2) on a pidfd per adopted child
// and wakes exactly when one ends; where pidfds are unavailable it looks at its children
// every `kPollInterval` while it has any, and sleeps untouched while it has none. The
// process-wide reaper's thread starts with the first adoption and is detached: it holds no
// resource that must be released before the process exits.
//
// Thread safety: Adopt and Pending may be called from any thread; `lock` guards the list of
// children and the thread's start.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ferrowind::internal::process {

class ChildReaper {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{100};

  // usePidfd false forces the polling way (also used where pidfds exist, by the tests).
  explicit ChildReaper(bool usePidfd = true);
  // Only for reapers whose children have all been collected (tests); the process-wide one
  // is never destroyed.
  ~ChildReaper();
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;

  // The reaper of the process.
  static ChildReaper& Instance();

  // Takes over `pid`, a child of this process that has been started and will not be waited
  // for by anyone else; it is collected as soon as it ends.
  void Adopt(pid_t pid);

  // Number of adopted children not collected yet.
  size_t Pending();

 private:
  struct child {
    pid_t pid;
    int pidfd;  // -1 when the child is watched by polling
  };

  void run();
  // Makes the thread look at its children again (interrupts its poll).
  void wake();

  const bool usePidfd;
  std::mutex lock;
  std::condition_variable changed;    // a child was adopted or the reaper is stopping
  std::vector<child> children;        // guarded by lock
  bool stopping = false;              // guarded by lock
  std::thread thread;                 // started under lock by the first Adopt
  int wakeRead = -1, wakeWrite = -1;  // self-pipe that interrupts poll(2); set once
};

}  // namespace ferrowind::internal::process
