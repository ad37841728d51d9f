// mouseCursorPlugin: serves "activateSystemCursor" on "flutter/mousecursor", with which the
// application changes the pointer's shape as it moves over its widgets (an I-beam over text,
// a hand over links, a resize arrow on a splitter). Arguments: {"device": int, "kind": text};
// the answer is null.
//
// Each kind is loaded from the user's cursor theme by its conventional name (older X names
// after it), so that the pointer looks like every other program's on that desktop; a kind
// the theme lacks gets the nearest GLFW standard cursor, then the arrow. A kind's cursor is
// made the first time the application asks for it and kept for the rest of the run; the
// GLFW standard cursors are made once, when the plugin gets the main window. GLFW frees
// them all when it terminates.
//
// Thread safety: InitPlugin and InitPluginGLFW run once on the main thread during start-up;
// the handler is synchronous, so it runs on the main thread inside the engine's task and may
// call GLFW. `cursors` is written by InitPluginGLFW, `themeCursors` by the handler, both on
// the main thread only.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plugin/method_channel.h"
#include "src/startup/plugin_interfaces.h"

struct GLFWcursor;

namespace ferrowind {

// The nearest GLFW standard cursor shape for a framework cursor kind; none for "none", which
// hides the pointer. Kinds without a near standard shape get the arrow.
std::optional<int> cursorShapeFor(std::string_view kind);

// The names under which cursor themes keep a framework cursor kind, the conventional name
// first; empty for kinds no theme has.
std::span<const char* const> themeCursorNames(std::string_view kind);

class mouseCursorPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*flutter.mouseCursorPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;
  // The window's default pointer, shown: the restarted application has asked for none yet.
  void engineRestarted() override;

 private:
  internal::Expected<plugin::ChannelValue> handleActivateSystemCursor(
      const plugin::ChannelValue& arguments);
  // The cursor for `kind`: from the theme, else the nearest standard one. Main thread.
  GLFWcursor* cursorFor(const std::string& kind);

  plugin::BinaryMessenger* messenger = nullptr;
  GLFWwindow* window = nullptr;
  std::map<int, GLFWcursor*> cursors;  // shape -> cursor; null where GLFW could not make one
  // kind -> the theme's cursor, null when the theme has none: each kind is looked up once.
  std::map<std::string, GLFWcursor*> themeCursors;
  std::optional<plugin::MethodChannel> channel;
};

}  // namespace ferrowind
