#include "internal/process/child_reaper.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ferrowind::internal::process {
namespace {

// A descriptor that becomes readable when the child `pid` ends, or -1 where the kernel (or
// the system) has none.
int openPidfd([[maybe_unused]] pid_t pid) {
#if defined(__linux__) && defined(SYS_pidfd_open)
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

}  // namespace

ChildReaper::ChildReaper(bool usePidfd) : usePidfd(usePidfd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
}

ChildReaper::~ChildReaper() {
  {
    std::lock_guard guard(lock);
    stopping = true;
  }
  wake();
  if (thread.joinable()) thread.join();
  for (const child& c : children) {
    if (c.pidfd >= 0) ::close(c.pidfd);
  }
  if (wakeRead >= 0) ::close(wakeRead);
  if (wakeWrite >= 0) ::close(wakeWrite);
}

ChildReaper& ChildReaper::Instance() {
  // Never destroyed: its thread may still watch a child when the process exits.
  static ChildReaper* reaper = new ChildReaper();
  return *reaper;
}

void ChildReaper::Adopt(pid_t pid) {
  // Without the self-pipe a pidfd could not interrupt the thread's poll; poll instead.
  int pidfd = usePidfd && wakeRead >= 0 ? openPidfd(pid) : -1;
  {
    std::lock_guard guard(lock);
    children.push_back(child{pid, pidfd});
    if (!thread.joinable()) {
      try {
        thread = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        // No thread now; the next adoption tries again and then collects this child too.
      }
    }
  }
  wake();
}

size_t ChildReaper::Pending() {
  std::lock_guard guard(lock);
  return children.size();
}

void ChildReaper::wake() {
  changed.notify_all();
  if (wakeWrite >= 0) {
    [[maybe_unused]] ssize_t n = ::write(wakeWrite, "x", 1);  // full pipe: a wake-up is pending
  }
}

// The reaper's own thread.
void ChildReaper::run() {
  std::vector<pollfd> fds;
  std::unique_lock guard(lock);
  while (!stopping) {
    // Waiting by id never takes the status of a child that someone else waits for.
    std::erase_if(children, [](const child& c) {
      int status;
      pid_t r;
      do {
        r = ::waitpid(c.pid, &status, WNOHANG);
      } while (r < 0 && errno == EINTR);
      if (r == 0) return false;  // still running
      if (c.pidfd >= 0) ::close(c.pidfd);
      return true;  // collected (or, ECHILD, not ours to collect any more)
    });
    if (children.empty()) {
      changed.wait(guard, [this] { return stopping || !children.empty(); });
      continue;
    }
    fds.clear();
    if (wakeRead >= 0) fds.push_back(pollfd{wakeRead, POLLIN, 0});
    bool polling = false;
    for (const child& c : children) {
      if (c.pidfd >= 0) {
        fds.push_back(pollfd{c.pidfd, POLLIN, 0});
      } else {
        polling = true;
      }
    }
    const int timeout = polling ? static_cast<int>(kPollInterval.count()) : -1;
    guard.unlock();
    if (fds.empty()) {
      std::this_thread::sleep_for(kPollInterval);
    } else {
      ::poll(fds.data(), fds.size(), timeout);  // EINTR: simply look again
      if (wakeRead >= 0) {
        char drain[64];
        while (::read(wakeRead, drain, sizeof drain) > 0) {
        }
      }
    }
    guard.lock();
  }
}

}  // namespace ferrowind::internal::process
