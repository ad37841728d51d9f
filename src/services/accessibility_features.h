// accessibilityFeatures: the engine's accessibility feature bits, kept as the desktop says:
// accessible navigation while a screen reader runs (semantics are on), high contrast when the
// portal's org.freedesktop.appearance `contrast` is 1, and disabled animations with reduced
// motion when its `reduced-motion` is 1. A key the portal lacks counts as 0. The whole set
// goes to the engine each time it changes, and only to an engine that takes it
// (FlutterEngineUpdateAccessibilityFeatures); the engine starts with none.
//
// `accessibilityFeatureBits` is pure.
//
// Thread safety: main thread only (the screen reader support and the portal's callbacks run
// there); no lock.
#pragma once

#include <cstdint>
#include <optional>

#include "embedder/embedder.h"
#include "src/services/portal_settings.h"

namespace ferrowind {

uint32_t accessibilityFeatureBits(bool screenReader, const portalAppearance& appearance);

class accessibilityFeatures {
 public:
  // `engine` must outlive this object's last call, which must come before its shutdown.
  explicit accessibilityFeatures(embedder::FlutterEngine& engine) : engine(engine) {}

  void ScreenReaderRunning(bool running);
  void PortalChanged(const portalAppearance& appearance);

 private:
  void update();

  embedder::FlutterEngine& engine;
  bool screenReader = false;
  portalAppearance appearance;
  uint32_t sent = 0;  // what the engine has; none at start
};

}  // namespace ferrowind
