#include "standin/gl_canvas.h"

#include <algorithm>

namespace ferrowind::standin {
namespace {
constexpr unsigned kColorBufferBit = 0x00004000;
constexpr unsigned kScissorTest = 0x0C11;
constexpr unsigned kFramebuffer = 0x8D40;
}  // namespace

bool GlCanvas::Load(const Resolver& resolve) {
  if (tried_) return loaded_;
  tried_ = true;
  viewport_ = reinterpret_cast<Viewport>(resolve("glViewport"));
  scissor_ = reinterpret_cast<Viewport>(resolve("glScissor"));
  enable_ = reinterpret_cast<Enable>(resolve("glEnable"));
  disable_ = reinterpret_cast<Enable>(resolve("glDisable"));
  clear_color_ = reinterpret_cast<ClearColor>(resolve("glClearColor"));
  clear_ = reinterpret_cast<Clear>(resolve("glClear"));
  bind_framebuffer_ = reinterpret_cast<BindFramebuffer>(resolve("glBindFramebuffer"));
  loaded_ = viewport_ && scissor_ && enable_ && disable_ && clear_color_ && clear_ &&
            bind_framebuffer_;
  return loaded_;
}

void GlCanvas::Begin(uint32_t fbo, int width, int height, Rgb background) {
  if (!loaded_) return;
  height_ = height;
  bind_framebuffer_(kFramebuffer, fbo);
  viewport_(0, 0, width, height);
  disable_(kScissorTest);
  clear_color_(background.r, background.g, background.b, 1.0f);
  clear_(kColorBufferBit);
}

void GlCanvas::FillRect(int x, int y, int w, int h, Rgb colour) {
  if (!loaded_ || w <= 0 || h <= 0) return;
  enable_(kScissorTest);
  // OpenGL's window origin is the bottom-left corner.
  scissor_(x, height_ - y - h, w, h);
  clear_color_(colour.r, colour.g, colour.b, 1.0f);
  clear_(kColorBufferBit);
  disable_(kScissorTest);
}

void GlCanvas::End() {}

}  // namespace ferrowind::standin
