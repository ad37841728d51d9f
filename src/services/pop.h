// popBehavior: what the platform handler does when the application asks to leave its last
// route ("SystemNavigator.pop"). Nothing by default; no option of this host changes it, but a
// host that wants the window hidden, iconified or closed sets the platform handler's field
// before the run starts.
//
// Thread safety: a plain value, set before the run and only read afterwards.
#pragma once

namespace ferrowind {

enum popBehavior : int {
  PopBehaviorNone = 0,     // nothing happens
  PopBehaviorHide = 1,     // the main window is hidden
  PopBehaviorIconify = 2,  // the main window is iconified
  PopBehaviorClose = 3,    // the main window is asked to close, which ends the run
};

// The setting's qualified type name, as the error for a value outside the four names it.
inline constexpr const char* popBehaviorTypeName = "flutter.popBehavior";

}  // namespace ferrowind
