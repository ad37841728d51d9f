// The host's X error handler on real X connections (inside a private virtual display): an
// error of the host's display is logged and the process goes on, one of another display
// reaches the handler installed before, and installing again over a newer handler (GDK's)
// keeps both rules.
#include "src/startup/x_error_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/channels/test_support.h"

#include <X11/Xlib.h>

namespace ferrowind {
namespace {

using channels_test::StdoutCapture;

int defaultHandlerCalls = 0;
int newerHandlerCalls = 0;
int countDefault(Display*, XErrorEvent*) { return ++defaultHandlerCalls, 0; }
int countNewer(Display*, XErrorEvent*) { return ++newerHandlerCalls, 0; }

// A request that fails: mapping a window that does not exist (BadWindow).
void provokeError(Display* display) {
  XMapWindow(display, 0x3fffffff);
  XSync(display, False);
}

TEST(XErrorHandler, HostErrorsAreLoggedOthersPassedOn) {
  Display* host = XOpenDisplay(nullptr);
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(other, nullptr);
  XSetErrorHandler(countDefault);  // stands for Xlib's, which would end the process
  installXErrorHandler(host);

  {
    StdoutCapture out;
    provokeError(host);
    provokeError(other);
    std::fflush(stdout);
    EXPECT_EQ(out.Count("ferrowind: X error on the host's display, going on: BadWindow"), 1u)
        << out.Text();
    EXPECT_EQ(out.Count("ferrowind: X error"), 1u) << out.Text();
  }
  EXPECT_EQ(defaultHandlerCalls, 1);

  // A toolkit starting later puts its own handler on top; installing again restores ours
  // over it, and the toolkit's now gets the other displays' errors.
  XSetErrorHandler(countNewer);
  installXErrorHandler(host);
  {
    StdoutCapture out;
    provokeError(host);
    provokeError(other);
    std::fflush(stdout);
    EXPECT_EQ(out.Count("ferrowind: X error on the host's display, going on: BadWindow"), 1u)
        << out.Text();
  }
  EXPECT_EQ(newerHandlerCalls, 1);
  EXPECT_EQ(defaultHandlerCalls, 1);
  // Installing twice in a row must not make the handler its own previous one (a loop).
  installXErrorHandler(host);
  provokeError(other);
  EXPECT_EQ(newerHandlerCalls, 2);
  XCloseDisplay(other);
  XCloseDisplay(host);
}

}  // namespace
}  // namespace ferrowind
