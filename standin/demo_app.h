// DemoApp: the small interactive application that the stand-in runs without a scenario. It
// paints a background, a cross-hair square that follows the pointer and changes colour on
// every click, and a strip that shows how many clicks there were.
//
// The engine feeds it pointer events and asks it to paint; it owns no threads.
//
// Thread safety: not synchronised. The engine calls OnPointer on its application thread and
// Snapshot under its own lock, and paints the copied state on the render thread.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/gl_canvas.h"

namespace ferrowind::standin {

class DemoApp {
 public:
  struct State {
    double x = -1, y = -1;
    bool inside = false;
    bool pressed = false;
    int clicks = 0;
  };

  // phase: a FlutterPointerPhase value; buttons: the pressed-button bits.
  void OnPointer(int phase, double x, double y, int64_t buttons);
  const State& state() const { return state_; }

  // Paints `state` on a width x height frame.
  static void Paint(GlCanvas& canvas, uint32_t fbo, int width, int height, const State& state);

 private:
  State state_;
};

}  // namespace ferrowind::standin
