#include "standin/demo_app.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "embedder/embedder_api.h"

namespace ferrowind::standin {
namespace {
constexpr Rgb kBackground{0.11f, 0.13f, 0.17f};
constexpr std::array<Rgb, 4> kPalette{{
    {0.25f, 0.60f, 0.95f},
    {0.95f, 0.45f, 0.25f},
    {0.35f, 0.85f, 0.45f},
    {0.90f, 0.80f, 0.25f},
}};
}  // namespace

void DemoApp::Main(EngineLink& engine) {
  engine_ = &engine;
  Frame();
}

internal::Bytes DemoApp::OnMessage(const HostMessage&) { return {}; }

void DemoApp::OnReply(int, const internal::Bytes&) {}

void DemoApp::OnMetrics(const WindowMetrics&) {
  // The host sends window metrics once its channels are ready, so the application names its
  // window then, as a real one does once it is up.
  if (!named_window_) {
    named_window_ = true;
    static constexpr std::string_view kTitle =
        R"({"method":"SystemChrome.setApplicationSwitcherDescription",)"
        R"("args":{"label":"Ferrowind demo","primaryColor":4282549748}})";
    engine_->Send("flutter/platform", internal::Bytes(kTitle.begin(), kTitle.end()));
  }
  Frame();
}

void DemoApp::OnPointer(const PointerSample& p) {
  switch (p.phase) {
    case kAdd:
      state_.inside = true;
      break;
    case kRemove:
      state_.inside = false;
      break;
    case kDown:
      if (!state_.pressed) ++state_.clicks;
      state_.pressed = true;
      break;
    case kUp:
      state_.pressed = false;
      break;
    default:
      break;
  }
  if (p.phase != kRemove) state_.inside = true;
  state_.pressed = state_.pressed && p.buttons != 0;
  state_.x = p.x;
  state_.y = p.y;
  Frame();
}

void DemoApp::Frame() {
  engine_->PostFrame([state = state_](GlCanvas& canvas, uint32_t fbo, int width, int height) {
    Paint(canvas, fbo, width, height, state);
  });
}

void DemoApp::Paint(GlCanvas& canvas, uint32_t fbo, int width, int height, const State& s) {
  canvas.Begin(fbo, width, height, kBackground);
  const Rgb colour = kPalette[static_cast<size_t>(s.clicks) % kPalette.size()];
  // A strip along the top grows with the clicks, so a click shows even without motion.
  canvas.FillRect(0, 0, std::min(width, 16 + 24 * (s.clicks % 40)), 8, colour);
  if (s.inside && s.x >= 0 && s.y >= 0) {
    const int px = static_cast<int>(s.x);
    const int py = static_cast<int>(s.y);
    const int half = s.pressed ? 28 : 20;
    canvas.FillRect(px - half, py - half, 2 * half, 2 * half, colour);
    canvas.FillRect(0, py, width, 1, {0.8f, 0.8f, 0.8f});
    canvas.FillRect(px, 0, 1, height, {0.8f, 0.8f, 0.8f});
  }
  canvas.End();
}

}  // namespace ferrowind::standin
