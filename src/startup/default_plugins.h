// The built-in plugins every application gets behind its own (navigation, platform, text
// input, lifecycle, key events, accessibility, keyboard state, mouse cursor, dropped files),
// as process-wide
// records that the run
// sequence and the window callbacks also reach directly. Each plugin lives in its own file.
//
// The navigation, platform, text input, lifecycle and accessibility records are never
// destroyed: handler tasks that reach them may still run while the process exits.
//
// Thread safety: every field is written on the main thread during start-up (the run
// sequence and InitPlugin / InitPluginGLFW) and only read afterwards; each plugin's header
// says which of its operations other threads may use.
#pragma once

#include "src/services/accessibility.h"
#include "src/keyboard/key_events.h"
#include "src/keyboard/keyboard_state.h"
#include "src/services/lifecycle.h"
#include "src/window/file_drop.h"
#include "src/window/mouse_cursor.h"
#include "src/services/navigation.h"
#include "src/services/platform.h"
#include "src/startup/plugin_interfaces.h"
#include "src/textinput/textinput.h"

namespace ferrowind {

extern navigationPlugin& defaultNavigationPlugin;
extern platformPlugin& defaultPlatformPlugin;
extern textinputPlugin& defaultTextinputPlugin;
extern lifecyclePlugin& defaultLifecyclePlugin;
extern keyeventPlugin defaultKeyeventsPlugin;
extern accessibilityPlugin& defaultAccessibilityPlugin;
// Channels that current frameworks await beyond the classic set.
extern keyboardStatePlugin defaultKeyboardStatePlugin;
extern mouseCursorPlugin defaultMouseCursorPlugin;
extern fileDropPlugin defaultFileDropPlugin;

}  // namespace ferrowind
