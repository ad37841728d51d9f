#include "src/services/lifecycle_states.h"

namespace ferrowind {

std::optional<std::string> lifecycleStates::Shown(bool isFocused) {
  if (closed || shown) return std::nullopt;
  shown = true;
  focused = isFocused;
  // A current framework has no state at all until the first one arrives: the window is up,
  // so the application is running, whether or not the focus has come yet.
  last = "AppLifecycleState.resumed";
  return last;
}

std::optional<std::string> lifecycleStates::Focused(bool isFocused) {
  focused = isFocused;
  return next();
}

std::optional<std::string> lifecycleStates::Iconified(bool isIconified) {
  iconified = isIconified;
  return next();
}

std::optional<std::string> lifecycleStates::Closed() {
  if (closed) return std::nullopt;
  closed = true;
  last = "AppLifecycleState.detached";
  return last;
}

std::optional<std::string> lifecycleStates::next() {
  if (!shown || closed) return std::nullopt;
  const char* state = iconified ? "AppLifecycleState.paused"
                      : focused ? "AppLifecycleState.resumed"
                                : "AppLifecycleState.inactive";
  if (last == state) return std::nullopt;
  last = state;
  return last;
}

}  // namespace ferrowind
