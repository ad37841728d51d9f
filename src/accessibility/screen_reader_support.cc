#include "src/accessibility/screen_reader_support.h"

#include <cstdlib>

#include "internal/logline/log_line.h"
#include "src/accessibility/atk_bus.h"

namespace ferrowind::accessibility {

ScreenReaderSupport::ScreenReaderSupport(embedder::FlutterEngine& engine,
                                         std::string applicationName,
                                         std::function<WindowPlacement()> placement)
    : engine(engine), applicationName(std::move(applicationName)), placement(std::move(placement)) {}

ScreenReaderSupport::~ScreenReaderSupport() {
  watcher.reset();
  onBridgeListening(nullptr);
  if (tree) {
    leaveBus();
    tree.reset();
  }
}

void ScreenReaderSupport::Start() {
  auto parsed = parseOverride(std::getenv("FERROWIND_ACCESSIBILITY"));
  if (parsed) {
    override = *parsed;
  } else {
    // override keeps None here, so a bad value leaves the decision to the bus.
    internal::logLine("ferrowind: " + parsed.error().text());
  }
  // With the answer fixed, the bus has nothing to say.
  if (override == Override::None) {
    watcher = BusStatusWatcher::Start([this](const BusStatus&) { decide(); });
  }
  decide();
}

void ScreenReaderSupport::decide() {
  // Without a watcher a default status is passed, both fields false: On and Off ignore it, None
  // then gives false.
  setEnabled(semanticsWanted(override, watcher ? watcher->Status() : BusStatus{}));
}

void ScreenReaderSupport::setEnabled(bool on) {
  if (on == enabled) return;
  if (on && !tree) {
    tree = std::make_unique<AccessibleTree>(
        applicationName,
        AccessibleTree::Hooks{
            .placement = placement,
            .dispatch =
                [this](int32_t id, FlutterSemanticsAction action, internal::Bytes data) {
                  // A reader may still act on a node after semantics went off: the engine
                  // no longer holds that tree.
                  if (!enabled) return;
                  if (embedder::Result r =
                          engine.DispatchSemanticsAction(static_cast<uint64_t>(id), action, data);
                      r != kSuccess) {
                    internal::logLine("ferrowind: semantics action " +
                                      std::to_string(static_cast<uint32_t>(action)) +
                                      " for node " + std::to_string(id) +
                                      " returned result code " + std::to_string(r));
                  }
                }});
    tree->SetWindowTitle(windowTitle);
    tree->SetWindowActive(windowFocused);
    onBridgeListening([this] {
      if (enabled && tree) tree->RepeatActivation();
    });
    if (auto exposed = exposeOnBus(tree->Application()); !exposed) {
      internal::logLine("ferrowind: " + exposed.error().text());
    }
  }
  enabled = on;
  if (enabledChanged) enabledChanged(on);
  if (!on && tree) tree->Clear();
  if (embedder::Result r = engine.UpdateSemanticsEnabled(on); r != kSuccess) {
    internal::logLine("ferrowind: engine.UpdateSemanticsEnabled() returned result code " +
                      std::to_string(r));
  }
}

void ScreenReaderSupport::OnNode(embedder::SemanticsNode node) {
  // Records that arrive after semantics went off belong to a tree nobody reads.
  if (enabled && tree) tree->Update(std::move(node));
}

void ScreenReaderSupport::OnCustomAction(embedder::SemanticsCustomAction action) {
  if (enabled && tree) tree->UpdateCustomAction(std::move(action));
}

void ScreenReaderSupport::EngineRestarted() {
  if (tree) tree->Clear();
}

void ScreenReaderSupport::WindowTitleChanged(const std::string& title) {
  windowTitle = title;
  if (tree) tree->SetWindowTitle(title);
}

void ScreenReaderSupport::WindowFocusChanged(bool focused) {
  windowFocused = focused;
  if (tree) tree->SetWindowActive(focused);
}

void ScreenReaderSupport::TextEdited(const std::string& text, int32_t selectionBase,
                                     int32_t selectionExtent) {
  if (enabled && tree) tree->FocusedTextEdited(text, selectionBase, selectionExtent);
}

void ScreenReaderSupport::Announce(const std::string& text) {
  if (enabled && tree) tree->Announce(text);
}

}  // namespace ferrowind::accessibility
