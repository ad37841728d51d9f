#include "src/textinput/input_method_session.h"

#include <cstdlib>

#include "internal/logline/log_line.h"
#include "src/keyboard/x11_key_event.h"

// GLFW's X11 native access, declared here rather than through glfw3native.h, which would pull
// in the RandR and Xinerama headers for this one function.
extern "C" Display* glfwGetX11Display(void);

namespace ferrowind {

inputMethodSession::inputMethodSession(textinputPlugin& plugin) : plugin(plugin) {
  ibus = ibusInputMethod::Connect(plugin, whyNot);
  if (ibus) setenv("XMODIFIERS", "@im=none", 1);
}

inputMethodSession::~inputMethodSession() { plugin.useInputMethod(nullptr, {}); }

void inputMethodSession::Attach() {
  if (!ibus) {
    internal::logLine("ferrowind: no input method (" + whyNot +
                      "): text input without composing text");
    return;
  }
  plugin.useInputMethod(ibus.get(), [](int scancode, int modifiers, bool release) {
    return xKeyEventOf(glfwGetX11Display(), scancode, modifiers, release);
  });
}

}  // namespace ferrowind
