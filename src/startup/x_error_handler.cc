#include "src/startup/x_error_handler.h"

#include <fmt/format.h>

#include <atomic>

#include "internal/logline/log_line.h"

// Last: Xlib defines macros (None, Bool, Success) that would rewrite names in the headers above.
#include <X11/Xlib.h>

extern "C" Display* glfwGetX11Display(void);

namespace ferrowind {
namespace {

std::atomic<Display*> hostDisplay{nullptr};
// The handler that was in force before ours; written on the main thread before ours is put in
// force, so the handler always sees a complete value.
std::atomic<XErrorHandler> previousHandler{nullptr};

int onXError(Display* display, XErrorEvent* event) {
  if (display != hostDisplay.load()) {
    XErrorHandler previous = previousHandler.load();
    return previous != nullptr ? previous(display, event) : 0;
  }
  // Xlib forbids requests inside the handler: the text comes from its local database.
  char text[256] = "";
  XGetErrorText(display, event->error_code, text, sizeof text);
  internal::logLine(fmt::format(
      "ferrowind: X error on the host's display, going on: {} (request {}.{}, resource 0x{:x})",
      text, static_cast<unsigned>(event->request_code), static_cast<unsigned>(event->minor_code),
      event->resourceid));
  return 0;
}

}  // namespace

void installXErrorHandler(Display* display) {
  if (display == nullptr) return;
  hostDisplay.store(display);
  // Xlib tells what a handler replaces only when it is set: for the instant between the two
  // stores, an error of another display would be ignored rather than passed on.
  XErrorHandler before = XSetErrorHandler(onXError);
  if (before != onXError) previousHandler.store(before);
}

void installXErrorHandlerForGLFW() { installXErrorHandler(glfwGetX11Display()); }

}  // namespace ferrowind
