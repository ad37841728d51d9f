// SemanticsNode and SemanticsCustomAction: the host's own copies of the engine's semantics
// records, made by the entry points before the engine's record goes away, so that the
// accessibility code never reads engine memory after a callback has returned.
//
// `FromEngine` reads an engine record only up to the engine's `struct_size`: the tooltip of
// engines that do not send one stays empty. The records of whole updates (`FromEngine2`)
// are read the same way; their flags come from the current flags record where the engine
// gives one, else from the older bits.
//
// Thread safety: plain values; no thread rules of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "embedder/embedder_api.h"

namespace ferrowind::embedder {

// The id of the record that ends a batch, for nodes and custom actions alike.
inline constexpr int32_t SemanticsBatchEnd = -1;

struct SemanticsRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const SemanticsRect&, const SemanticsRect&) = default;
};

// Row-major 3x3: scaleX, skewX, transX, skewY, scaleY, transY, pers0, pers1, pers2.
using SemanticsTransform = std::array<double, 9>;
inline constexpr SemanticsTransform IdentityTransform{1, 0, 0, 0, 1, 0, 0, 0, 1};

struct SemanticsNode {
  int32_t id = 0;
  uint32_t flags = 0;    // FlutterSemanticsFlag bits
  uint32_t actions = 0;  // FlutterSemanticsAction bits
  int32_t textSelectionBase = -1, textSelectionExtent = -1;
  double scrollPosition = 0, scrollExtentMax = 0, scrollExtentMin = 0;
  std::string label, hint, value, increasedValue, decreasedValue, tooltip;
  int32_t textDirection = 0;
  SemanticsRect rect;                             // in the node's own coordinates
  SemanticsTransform transform = IdentityTransform;  // node to parent
  std::vector<int32_t> children;                  // traversal order
  std::vector<int32_t> customActions;
  int32_t headingLevel = 0;  // 0: not a heading; 1 is the highest rank
  std::string identifier;    // for test tools; never spoken

  bool Has(uint32_t flag) const { return (flags & flag) != 0; }
  bool Offers(uint32_t action) const { return (actions & action) != 0; }
  friend bool operator==(const SemanticsNode&, const SemanticsNode&) = default;

  static SemanticsNode FromEngine(const FlutterSemanticsNode& node);
  static SemanticsNode FromEngine2(const FlutterSemanticsNode2& node);
};

// The older flag bits that a current flags record stands for, read as far as its
// struct_size goes.
uint32_t flagBitsOf(const FlutterSemanticsFlags& flags);

struct SemanticsCustomAction {
  int32_t id = 0;
  uint32_t overrideAction = 0;
  std::string label, hint;

  static SemanticsCustomAction FromEngine(const FlutterSemanticsCustomAction& action);
  static SemanticsCustomAction FromEngine2(const FlutterSemanticsCustomAction2& action);
};

}  // namespace ferrowind::embedder
