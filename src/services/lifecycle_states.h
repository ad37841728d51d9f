// lifecycleStates: which "AppLifecycleState.*" text the application should hear after each
// change of the main window, the way current frameworks read the states: none before the
// window is first shown; "resumed" once it is; "inactive" while it lacks the keyboard
// focus, "resumed" when it has it again; "paused" while minimised (restoring gives
// "resumed" with the focus, else "inactive"); "detached" once when it closes, after which
// nothing more. The state last sent is never sent again.
//
// Pure: it neither sends nor touches GLFW. Thread safety: none; the host's one instance
// belongs to the main thread.
#pragma once

#include <optional>
#include <string>

namespace ferrowind {

class lifecycleStates {
 public:
  // Each returns the state to send now, or none.
  std::optional<std::string> Shown(bool focused);
  std::optional<std::string> Focused(bool focused);
  std::optional<std::string> Iconified(bool iconified);
  std::optional<std::string> Closed();

 private:
  std::optional<std::string> next();

  bool shown = false;
  bool focused = false;
  bool iconified = false;
  bool closed = false;
  std::optional<std::string> last;  // the state last sent
};

}  // namespace ferrowind
