/*
 * Handlers add and reap dialog processes in one locked set, while EndAll signals what is left and
 * waits for their Reap calls to empty it.
 */
#include "internal/process/dialog_children.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace ferrowind::internal::process {

DialogChildren& DialogChildren::Instance() {
  static DialogChildren* dialogs = new DialogChildren();
  return *dialogs;
}

bool DialogChildren::Accepting() {
  std::lock_guard guard(lock);
  return !ending;
}

void DialogChildren::Add(pid_t pid) {
  std::lock_guard guard(lock);
  running.insert(pid);
  if (ending) ::kill(pid, SIGKILL);
}

int DialogChildren::Reap(pid_t pid, int& status) {
  std::lock_guard guard(lock);
  int error = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  // Done even when waitpid failed, or EndAll would wait out its grace for this pid.
  running.erase(pid);
  reaped.notify_all();
  return error;
}

void DialogChildren::EndAll(std::chrono::milliseconds grace) {
  std::unique_lock guard(lock);
  ending = true;
  for (int signal : {SIGTERM, SIGKILL}) {
    for (pid_t pid : running) ::kill(pid, signal);
    // Waiting releases the lock, which Reap needs to empty the set.
    reaped.wait_for(guard, grace, [this] { return running.empty(); });
  }
}

}  // namespace ferrowind::internal::process
