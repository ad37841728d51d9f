#include <GLFW/glfw3.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "src/loop/window_event_wait.h"

// Last: Xlib defines macros (None, Bool, Success) that would rewrite names in the headers above.
#include <X11/Xlib.h>

// GLFW's X11 connection. Declared here rather than through glfw3native.h, which also pulls in
// the headers of every X extension GLFW uses.
extern "C" Display* glfwGetX11Display(void);

namespace ferrowind {

namespace {

// A time-out in seconds as ppoll's interval; negative and NaN wait not at all, and a year
// stands for anything longer (the loop's own longest wait is an hour).
timespec intervalOf(double seconds) {
  constexpr double longest = 365.0 * 24 * 3600;
  if (!(seconds > 0)) return timespec{0, 0};
  seconds = std::fmin(seconds, longest);
  const double whole = std::floor(seconds);
  long nanos = static_cast<long>((seconds - whole) * 1e9);
  if (nanos > 999'999'999) nanos = 999'999'999;
  return timespec{static_cast<time_t>(whole), nanos};
}

class x11EventWait final : public windowEventWait {
 public:
  x11EventWait(Display* display, int wakeFd) : display(display), wakeFd(wakeFd) {}
  ~x11EventWait() override { ::close(wakeFd); }
  x11EventWait(const x11EventWait&) = delete;
  x11EventWait& operator=(const x11EventWait&) = delete;

  void Wait(std::optional<double> timeoutSeconds) override {
    // Sends what Xlib has buffered (a request made since GLFW last flushed would otherwise
    // wait as long as the loop sleeps) and reads what the server has sent. Events Xlib already
    // holds never show on the socket again, so they must be seen here, not by ppoll.
    bool windowEvents = XPending(display) > 0;
    if (!windowEvents) {
      pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
      timespec interval{};
      if (timeoutSeconds) interval = intervalOf(*timeoutSeconds);
      if (::ppoll(fds, 2, timeoutSeconds ? &interval : nullptr, nullptr) <= 0) {
        return;  // time-out, or a signal: the loop turns and comes back
      }
      // A hang-up or an error on the connection goes to GLFW too, whose Xlib reports it.
      windowEvents = fds[0].revents != 0;
      if (fds[1].revents != 0) {
        uint64_t count;
        [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
      }
    }
    // Skipped on a turn that only a wake-up began: GLFW would find nothing to do, at the cost
    // of several system calls.
    if (windowEvents) glfwPollEvents();
  }

  void Wake() override {
    const uint64_t one = 1;
    // Fails only when the counter is at its maximum, when a wake-up is pending anyway.
    while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }

 private:
  Display* const display;  // GLFW's; used on the main thread only
  const int wakeFd;        // an eventfd, non-blocking; written by any thread, read by Wait
};

}  // namespace

internal::Expected<std::unique_ptr<windowEventWait>> newX11EventWait() {
  Display* display = glfwGetX11Display();
  if (display == nullptr) {
    return internal::Wrapped("cannot make the main loop's wake-up",
                             internal::Failure("GLFW has no X connection"));
  }
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    return internal::Wrapped("cannot make the main loop's wake-up",
                             internal::Failure(std::strerror(errno)));
  }
  return std::make_unique<x11EventWait>(display, wakeFd);
}

}  // namespace ferrowind
