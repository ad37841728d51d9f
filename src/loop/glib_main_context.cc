#include "src/loop/glib_main_context.h"

#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ferrowind {

static_assert(sizeof(GPollFD) == sizeof(pollfd) && offsetof(GPollFD, events) == offsetof(pollfd, events) &&
                  offsetof(GPollFD, revents) == offsetof(pollfd, revents),
              "GLib's poll records are handed to poll() as they are");

struct GLibMainContext::state {
  GMainContext* const context;        // the default context; acquired by the main thread
  const std::function<void()> wake;   // read-only
  const int controlFd;                // eventfd: the watched set changed, or stop

  // Main thread only: the current iteration of GLib, between Prepare and Dispatch.
  std::vector<GPollFD> fds;  // the last query's descriptors; the first `nfds` are valid
  gint nfds = 0;
  gint maxPriority = 0;
  bool prepared = false;

  std::mutex mu;                 // guards the four fields below
  std::vector<pollfd> watched;   // GLib's descriptors for the watcher
  uint64_t generation = 0;       // bumped whenever `watched` or `armed` is set by the main thread
  bool armed = false;            // the watcher polls `watched`; cleared once it has woken the loop
  bool stopping = false;

  std::thread watcher;  // started by Open, joined by the destructor

  state(GMainContext* context, std::function<void()> wake, int controlFd)
      : context(context), wake(std::move(wake)), controlFd(controlFd) {}

  void signalWatcher() const {
    const uint64_t one = 1;
    // The eventfd's counter cannot overflow at one per turn; a failed write could only come
    // from a closed descriptor, which the destructor closes after the join.
    [[maybe_unused]] ssize_t n = ::write(controlFd, &one, sizeof one);
  }

  // Fills `fds` with GLib's descriptors; returns GLib's time-out in milliseconds (-1: none).
  gint query() {
    gint timeoutMs = -1;
    for (;;) {
      nfds = g_main_context_query(context, maxPriority, &timeoutMs, fds.data(),
                                  static_cast<gint>(fds.size()));
      if (static_cast<size_t>(nfds) <= fds.size()) return timeoutMs;
      fds.resize(static_cast<size_t>(nfds));
    }
  }

  // Hands the last query's descriptors to the watcher, waking it only when what it watches
  // changes (a new set, or re-arming after it fired), so a turn with unchanged GLib state
  // costs no system call.
  void arm() {
    bool changed;
    {
      std::lock_guard lock(mu);
      changed = !armed || watched.size() != static_cast<size_t>(nfds) ||
                !std::equal(watched.begin(), watched.end(), fds.begin(),
                            [](const pollfd& w, const GPollFD& g) {
                              return w.fd == g.fd && w.events == static_cast<short>(g.events);
                            });
      if (changed) {
        watched.clear();
        for (gint i = 0; i < nfds; ++i) {
          watched.push_back(pollfd{fds[i].fd, static_cast<short>(fds[i].events), 0});
        }
        armed = true;
        ++generation;
      }
    }
    if (changed) signalWatcher();
  }

  // The watcher thread's body.
  void watch() {
    std::vector<pollfd> set;
    for (;;) {
      uint64_t seen;
      {
        std::lock_guard lock(mu);
        if (stopping) return;
        set.assign(1, pollfd{controlFd, POLLIN, 0});
        if (armed) set.insert(set.end(), watched.begin(), watched.end());
        seen = generation;
      }
      const int ready = ::poll(set.data(), set.size(), -1);
      if (ready < 0 && errno == EINTR) continue;
      if (set[0].revents != 0) {
        uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(controlFd, &count, sizeof count);
        continue;  // look at the new set (or stop)
      }
      // One of GLib's descriptors is ready (or poll failed, which only GLib's iteration on
      // the main thread can sort out). Stop watching until the main thread has iterated,
      // unless it has handed over a new set meanwhile, which is then polled instead.
      {
        std::lock_guard lock(mu);
        if (generation != seen) continue;
        armed = false;
      }
      wake();
    }
  }
};

GLibMainContext::GLibMainContext(std::unique_ptr<state> s) : s(std::move(s)) {}

internal::Expected<std::unique_ptr<GLibMainContext>> GLibMainContext::Open(
    std::function<void()> wake) {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) {
    return internal::Fail(
        "cannot acquire GLib's default main context: it is owned by another thread");
  }
  const int controlFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (controlFd < 0) {
    const int err = errno;
    g_main_context_release(context);
    return internal::Wrapped("cannot start the GLib watcher", internal::Failure(std::strerror(err)));
  }
  auto s = std::make_unique<state>(context, std::move(wake), controlFd);
  try {
    s->watcher = std::thread([raw = s.get()] { raw->watch(); });
  } catch (const std::system_error& e) {
    ::close(controlFd);
    g_main_context_release(context);
    return internal::Wrapped("cannot start the GLib watcher", internal::Failure(e.what()));
  }
  return std::unique_ptr<GLibMainContext>(new GLibMainContext(std::move(s)));
}

GLibMainContext::~GLibMainContext() {
  {
    std::lock_guard lock(s->mu);
    s->stopping = true;
  }
  s->signalWatcher();
  s->watcher.join();
  ::close(s->controlFd);
  g_main_context_release(s->context);
}

std::optional<double> GLibMainContext::Prepare(std::optional<double> timeout) {
  // GLib expects every prepare to be followed by a check; finish an iteration left open.
  if (s->prepared) Dispatch();

  const bool sourceReady = g_main_context_prepare(s->context, &s->maxPriority);
  gint timeoutMs = s->query();
  s->prepared = true;
  s->arm();

  if (sourceReady) timeoutMs = 0;
  if (timeoutMs < 0) return timeout;
  const double glibTimeout = static_cast<double>(timeoutMs) / 1000.0;
  if (!timeout || glibTimeout < *timeout) return glibTimeout;
  return timeout;
}

void GLibMainContext::Dispatch() {
  if (!s->prepared) return;
  s->prepared = false;
  // Asked again: a handler that ran during the wait may have iterated GLib itself (the input
  // method does, to apply a key's commit at once), after which the first answer no longer
  // matches GLib's records.
  s->query();
  // The wait was the window system's, not on GLib's descriptors: find out now which are
  // ready. A failed look leaves them unmarked; the watcher still sees them and wakes the next
  // turn.
  for (gint i = 0; i < s->nfds; ++i) s->fds[i].revents = 0;
  if (s->nfds > 0) ::poll(reinterpret_cast<pollfd*>(s->fds.data()), static_cast<nfds_t>(s->nfds), 0);
  if (g_main_context_check(s->context, s->maxPriority, s->fds.data(), s->nfds)) {
    g_main_context_dispatch(s->context);
  }
}

}  // namespace ferrowind
