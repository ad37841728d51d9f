// GlCanvas: the few OpenGL 3.3 core calls with which the stand-in paints a frame (clear the
// framebuffer, fill axis-aligned rectangles with scissored clears, copy images such as
// rendered text with a framebuffer blit), loaded through the host's procedure resolver.
//
// Thread safety: use it only on the thread whose OpenGL context is current (inside a frame
// task); one canvas belongs to one engine and is guarded by that engine's render lock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ferrowind::standin {

struct Rgb {
  float r, g, b;
};

// An opaque picture: rows from the top, 4 bytes (R, G, B, A) a pixel.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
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
  // Copies `image` with its top-left corner at (x, y), clipped to the frame.
  void DrawImage(int x, int y, const Image& image);
  void End();

 private:
  using Viewport = void (*)(int, int, int, int);
  using Enable = void (*)(unsigned);
  using ClearColor = void (*)(float, float, float, float);
  using Clear = void (*)(unsigned);
  using BindFramebuffer = void (*)(unsigned, unsigned);
  using Gen = void (*)(int, unsigned*);
  using BindTexture = void (*)(unsigned, unsigned);
  using TexImage2D = void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
  using TexParameteri = void (*)(unsigned, unsigned, int);
  using FramebufferTexture2D = void (*)(unsigned, unsigned, unsigned, unsigned, int);
  using BlitFramebuffer = void (*)(int, int, int, int, int, int, int, int, unsigned, unsigned);

  bool tried_ = false;
  bool loaded_ = false;
  int height_ = 0;
  uint32_t fbo_ = 0;            // the host's framebuffer of the frame being painted
  unsigned image_texture_ = 0;  // created on the first DrawImage, reused for every image
  unsigned image_fbo_ = 0;
  Viewport viewport_ = nullptr;
  Viewport scissor_ = nullptr;
  Enable enable_ = nullptr;
  Enable disable_ = nullptr;
  ClearColor clear_color_ = nullptr;
  Clear clear_ = nullptr;
  BindFramebuffer bind_framebuffer_ = nullptr;
  Gen gen_textures_ = nullptr;
  Gen gen_framebuffers_ = nullptr;
  BindTexture bind_texture_ = nullptr;
  TexImage2D tex_image_2d_ = nullptr;
  TexParameteri tex_parameteri_ = nullptr;
  FramebufferTexture2D framebuffer_texture_2d_ = nullptr;
  BlitFramebuffer blit_framebuffer_ = nullptr;
};

}  // namespace ferrowind::standin
