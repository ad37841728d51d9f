/*
 * Creates the process-wide plugin records: five are heap objects bound to references, so no
 * destructor runs for them at exit, while the other four are ordinary globals.
 */
#include "src/startup/default_plugins.h"

namespace ferrowind {

navigationPlugin& defaultNavigationPlugin = *new navigationPlugin();
platformPlugin& defaultPlatformPlugin = *new platformPlugin();
textinputPlugin& defaultTextinputPlugin = *new textinputPlugin();
lifecyclePlugin& defaultLifecyclePlugin = *new lifecyclePlugin();
keyeventPlugin defaultKeyeventsPlugin;
accessibilityPlugin& defaultAccessibilityPlugin = *new accessibilityPlugin();
keyboardStatePlugin defaultKeyboardStatePlugin;
mouseCursorPlugin defaultMouseCursorPlugin;
fileDropPlugin defaultFileDropPlugin;

}  // namespace ferrowind
