// GlCanvas: the few OpenGL 3.3 core calls with which the stand-in paints a frame (clear the
// framebuffer, fill axis-aligned rectangles with scissored clears), loaded through the
// host's procedure resolver.
//
// Thread safety: use it only on the thread whose OpenGL context is current (inside a frame
// task); one canvas belongs to one engine and is guarded by that engine's render lock.
#pragma once

#include <cstdint>
#include <functional>

namespace ferrowind::standin {

struct Rgb {
  float r, g, b;
};

class GlCanvas {
 public:
  using Resolver = std::function<void*(const char* name)>;

  // Resolves the functions once; false (and no drawing) when any of them is missing, as in a
  // test harness without OpenGL.
  bool Load(const Resolver& resolve);
  bool loaded() const { return loaded_; }

  // Binds `fbo`, sets the viewport to width x height and clears it to `background`.
  void Begin(uint32_t fbo, int width, int height, Rgb background);
  // Fills a rectangle given with a top-left origin, as pointer positions are.
  void FillRect(int x, int y, int w, int h, Rgb colour);
  void End();

 private:
  using Viewport = void (*)(int, int, int, int);
  using Enable = void (*)(unsigned);
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  using BindFramebuffer = void (*)(unsigned, unsigned);

  bool tried_ = false;
  bool loaded_ = false;
  int height_ = 0;
  Viewport viewport_ = nullptr;
  Viewport scissor_ = nullptr;
  Enable enable_ = nullptr;
  Enable disable_ = nullptr;
  ClearColor clear_color_ = nullptr;
  Clear clear_ = nullptr;
  BindFramebuffer bind_framebuffer_ = nullptr;
};

}  // namespace ferrowind::standin
