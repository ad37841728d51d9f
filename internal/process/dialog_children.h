// DialogChildren: the running commands that show a dialog for the host (the file choosers)
// while a handler waits for their answer. A dialog belongs to the host's window, so it must
// not outlive it: once the main loop has stopped, EndAll ends every dialog still running
// (SIGTERM, and SIGKILL for one still there after a grace) and waits until each has been
// reaped by the handler that waits for it. Those handlers then see a command ended by a
// signal, which is how a cancelled dialog ends, and answer as for a cancel. Commands that
// are not dialogs (a launched browser) are never registered here and are left alone.
//
// A dialog that would start after EndAll has begun is not started, or, when it slipped in
// while EndAll ran, is killed at once.
//
// Registration and signalling happen under one lock, and a child leaves the set in the same
// locked step that reaps it, so a signal never reaches a process id that has been reaped
// (and perhaps reused by another program).
//
// Thread safety: every operation may be called from any thread. `lock` guards `running` and
// `ending`.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace ferrowind::internal::process {

class DialogChildren {
 public:
  // How long a dialog may take to end after SIGTERM before it gets SIGKILL.
  static constexpr std::chrono::milliseconds kGrace{500};

  DialogChildren() = default;
  DialogChildren(const DialogChildren&) = delete;
  DialogChildren& operator=(const DialogChildren&) = delete;

  // The dialogs of the host process. Never destroyed: handler threads may still reap their
  // dialogs while the process exits.
  static DialogChildren& Instance();

  // False once EndAll has begun: a dialog must not be started any more.
  bool Accepting();

  // Registers the started dialog `pid`. When EndAll has begun, the dialog is killed at once
  // (it is still registered, and reaped through Reap as usual).
  void Add(pid_t pid);

  // Reaps `pid`, which has ended (waitid with WNOWAIT said so), and unregisters it in the
  // same step; `status` receives waitpid's status. Returns 0 or an errno value.
  int Reap(pid_t pid, int& status);

  // Ends every registered dialog and waits until all have been reaped: SIGTERM first, then,
  // after `grace`, SIGKILL for those still registered. A dialog whose waiter cannot reap it
  // within a further `grace` (its waiter is stuck) is given up on. Called once, from the
  // main thread after the main loop has stopped; later dialogs are refused.
  void EndAll(std::chrono::milliseconds grace = kGrace);

 private:
  std::mutex lock;
  std::condition_variable reaped;  // a dialog left `running`
  std::set<pid_t> running;         // guarded by lock
  bool ending = false;             // guarded by lock
};

}  // namespace ferrowind::internal::process
