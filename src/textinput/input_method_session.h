// inputMethodSession: the desktop's input method for one run of the host. It connects before
// GLFW starts, because GLFW opens its own X input method when it starts: while the host talks
// to IBus itself, GLFW's must stay out of it (a desktop's XMODIFIERS=@im=ibus would feed
// every key to the same daemon twice and commit twice), so GLFW is started with
// XMODIFIERS=@im=none. Without IBus nothing changes, and one line on standard output says so.
//
// Thread safety: main thread only; GLib's default main context must be iterated on it.
#pragma once

#include <memory>
#include <string>

#include "src/textinput/ibus_input_method.h"
#include "src/textinput/textinput.h"

struct GLFWwindow;

namespace ferrowind {

class inputMethodSession {
 public:
  // Before glfwInit. Connects to IBus when a daemon runs; sets XMODIFIERS when it does.
  explicit inputMethodSession(textinputPlugin& plugin);
  // Takes the input method away from the plugin, then disconnects.
  ~inputMethodSession();
  inputMethodSession(const inputMethodSession&) = delete;
  inputMethodSession& operator=(const inputMethodSession&) = delete;

  // Once the plugins are initialised and the input callbacks installed: hands the input
  // method to the plugin, or writes the line that there is none.
  void Attach();

 private:
  textinputPlugin& plugin;
  std::unique_ptr<ibusInputMethod> ibus;
  std::string whyNot;
};

}  // namespace ferrowind
