// ScreenReaderSupport: the host's side of accessibility. It decides when the engine is
// asked for semantics (an assistive technology on the session bus, or the
// FERROWIND_ACCESSIBILITY override), keeps the tree the engine sends as accessible objects
// on the accessibility bus, sends the actions readers ask for back to the engine, and
// passes the application's announcements on.
//
// Semantics cost nothing while no reader runs: the engine is not asked for them, no tree
// is kept and the bridge to the accessibility bus is not started; only the bus status is
// watched. Once started the bridge stays (leaving and rejoining the bus is not reliable
// within one process); turning semantics off empties the tree. When the bridge starts
// listening (a reader arrived, or the bridge has just registered) while the window has the
// keyboard focus, the window's activation and the focused widget are told again: the
// window was focused before anybody listened.
//
// Thread safety: main thread only: the engine's semantics callbacks, the channel handler
// that announces, and GLib's default main context (the bus) all run there. Create it
// before the engine starts (the engine's semantics fields lead to it) and destroy it after
// the engine has been shut down.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "embedder/embedder.h"
#include "src/accessibility/accessible_tree.h"
#include "src/accessibility/bus_status.h"
#include "src/accessibility/semantics_switch.h"

namespace ferrowind::accessibility {

class ScreenReaderSupport {
 public:
  // `engine` must outlive this object; `placement` tells where the window is (main thread).
  ScreenReaderSupport(embedder::FlutterEngine& engine, std::string applicationName,
                      std::function<WindowPlacement()> placement);
  ~ScreenReaderSupport();
  ScreenReaderSupport(const ScreenReaderSupport&) = delete;
  ScreenReaderSupport& operator=(const ScreenReaderSupport&) = delete;

  // After the engine has started: reads FERROWIND_ACCESSIBILITY (a bad value is printed
  // and ignored), starts watching the bus and turns semantics on if they are wanted.
  void Start();

  // The engine's semantics records (see FlutterEngine::SemanticsNodeUpdate).
  void OnNode(embedder::SemanticsNode node);
  // The engine's custom-action records (see FlutterEngine::SemanticsCustomActionUpdate).
  void OnCustomAction(embedder::SemanticsCustomAction action);
  // Speaks `text` through the screen reader; nothing while semantics are off.
  void Announce(const std::string& text);
  // The window's title and keyboard focus, kept while semantics are off too, so that the
  // window is named and its state right when a reader arrives.
  void WindowTitleChanged(const std::string& title);
  void WindowFocusChanged(bool focused);
  // The host changed the attached text field's text or selection (typing, an input method,
  // the application's own "TextInput.setEditingState"); offsets in UTF-16 units. Readers
  // hear it as the focused field's change, before the next key reaches them.
  void TextEdited(const std::string& text, int32_t selectionBase, int32_t selectionExtent);

  bool Enabled() const { return enabled; }

  // A hot restart: the restarted application sends its tree anew, so the accessible objects
  // of the old one go (the application and window objects stay, as the window does).
  void EngineRestarted();

  // Told each time semantics go on or off (a reader arrived or left). Unset: nobody listens.
  // Set on the main thread before Start.
  std::function<void(bool enabled)> enabledChanged;

 private:
  void decide();
  void setEnabled(bool on);

  embedder::FlutterEngine& engine;
  const std::string applicationName;
  const std::function<WindowPlacement()> placement;
  Override override = Override::None;
  std::unique_ptr<BusStatusWatcher> watcher;
  std::unique_ptr<AccessibleTree> tree;  // made when semantics are first turned on
  bool enabled = false;
  std::string windowTitle;
  bool windowFocused = false;
};

}  // namespace ferrowind::accessibility
