/*
 * Merges the screen reader state and the portal's appearance into one bit set for the engine.
 * Either notification stores its input and recomputes the whole set. A set equal to the last one
 * accepted is not sent again.
 */
#include "src/services/accessibility_features.h"

#include <string>

#include "internal/logline/log_line.h"

namespace ferrowind {

uint32_t accessibilityFeatureBits(bool screenReader, const portalAppearance& appearance) {
  uint32_t bits = 0;
  if (screenReader) bits |= kFlutterAccessibilityFeatureAccessibleNavigation;
  if (appearance.contrast == 1u) bits |= kFlutterAccessibilityFeatureHighContrast;
  if (appearance.reducedMotion == 1u) {
    bits |= kFlutterAccessibilityFeatureDisableAnimations | kFlutterAccessibilityFeatureReduceMotion;
  }
  return bits;
}

void accessibilityFeatures::ScreenReaderRunning(bool running) {
  screenReader = running;
  update();
}

void accessibilityFeatures::PortalChanged(const portalAppearance& a) {
  appearance = a;
  update();
}

void accessibilityFeatures::update() {
  const uint32_t bits = accessibilityFeatureBits(screenReader, appearance);
  if (bits == sent || !engine.SupportsAccessibilityFeatures()) return;
  if (embedder::Result r = engine.UpdateAccessibilityFeatures(bits); r != kSuccess) {
    internal::logLine("ferrowind: engine.UpdateAccessibilityFeatures() returned result code " +
                      std::to_string(r));
    return;
  }
  // Reached only on success: after a failure, even a notification that leaves the bits unchanged
  // sends them again.
  sent = bits;
}

}  // namespace ferrowind
