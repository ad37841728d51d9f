// DemoApp: the small interactive application that the stand-in runs without a scenario. It
// names its window, paints a background, a cross-hair square that follows the pointer and
// changes colour on every click, and a strip that shows how many clicks there were.
//
// Thread safety: an Application; every member runs on the engine's application thread. Each
// frame paints a copy of the state taken when the frame was asked for.
#pragma once

#include <cstdint>

#include "standin/application.h"

namespace ferrowind::standin {

class DemoApp : public Application {
 public:
  void Main(EngineLink& engine) override;
  internal::Bytes OnMessage(const HostMessage& message) override;
  void OnReply(int seq, const internal::Bytes& reply) override;
  void OnMetrics(const WindowMetrics& metrics) override;
  void OnPointer(const PointerSample& pointer) override;

 private:
  struct State {
    double x = -1, y = -1;
    bool inside = false;
    bool pressed = false;
    int clicks = 0;
  };

  void Frame();
  static void Paint(GlCanvas& canvas, uint32_t fbo, int width, int height, const State& state);

  EngineLink* engine_ = nullptr;
  bool named_window_ = false;
  State state_;
};

}  // namespace ferrowind::standin
