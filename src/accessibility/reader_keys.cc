#include "src/accessibility/reader_keys.h"

// Before Xlib, whose macros (FocusIn, ...) would clash with the input method's names.
#include "src/keyboard/x11_key_event.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

#include <memory>

#include "internal/logline/log_line.h"
#include "src/accessibility/atk_bus.h"
#include "src/accessibility/key_event_record.h"
#include "src/accessibility/x_server_time.h"

// GLFW's X11 native access, declared here rather than through glfw3native.h, which would pull
// in the RandR and Xinerama headers for this one function.
extern "C" Display* glfwGetX11Display(void);

namespace ferrowind::accessibility {
namespace {

// The server's time, on a connection opened with the first key offered; 0 when there is
// none (said once).
uint32_t serverTime(Display* display) {
  static std::unique_ptr<XServerClock> clock;
  static bool tried = false;
  if (!tried && display != nullptr) {
    tried = true;
    if (auto opened = XServerClock::Open(DisplayString(display))) {
      clock = std::move(*opened);
    } else {
      internal::logLine("ferrowind: key events for screen readers carry no time: " +
                        opened.error().text());
    }
  }
  if (!clock) return 0;
  return clock->Now().value_or(0);
}

}  // namespace

bool offerKeyToScreenReader(int scancode, int action, int modifiers) {
  if (!keyListenersRegistered()) return false;
  if (action != GLFW_PRESS && action != GLFW_REPEAT && action != GLFW_RELEASE) return false;
  Display* display = glfwGetX11Display();
  const bool release = action == GLFW_RELEASE;
  const bool xKeycode = scancode >= 8 && scancode <= 255;
  const xKeyEvent x = xKeyEventOf(display, xKeycode ? scancode : 0, modifiers, release);
  return offerKeyToListeners({.release = release,
                              .state = x.state & ~xKeyEvent::releaseBit,
                              .keysym = x.keysym,
                              .keycode = static_cast<uint16_t>(xKeycode ? scancode : 0),
                              .time = serverTime(display)});
}

}  // namespace ferrowind::accessibility
