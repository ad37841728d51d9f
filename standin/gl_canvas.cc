/*
 * Paints a frame with clears and blits alone, so it needs no shaders or vertex data. Load must
 * succeed first, otherwise the drawing calls return without effect. Begin then records the
 * framebuffer and height that FillRect and DrawImage use to flip top-left coordinates into
 * OpenGL's. Drawing takes effect in call order, with later rectangles and images covering earlier
 * ones.
 */
#include "standin/gl_canvas.h"

#include <algorithm>

namespace ferrowind::standin {
namespace {
// OpenGL's own enumerant values, written out because no OpenGL header is included.
constexpr unsigned kColorBufferBit = 0x00004000;
constexpr unsigned kScissorTest = 0x0C11;
constexpr unsigned kFramebuffer = 0x8D40;
constexpr unsigned kReadFramebuffer = 0x8CA8;
constexpr unsigned kDrawFramebuffer = 0x8CA9;
constexpr unsigned kColorAttachment0 = 0x8CE0;
constexpr unsigned kTexture2D = 0x0DE1;
constexpr unsigned kTextureMinFilter = 0x2801;
constexpr unsigned kNearest = 0x2600;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kRgba8 = 0x8058;
constexpr unsigned kUnsignedByte = 0x1401;
}  // namespace

bool GlCanvas::Load(const Resolver& resolve) {
  // The first attempt is final: after a failure, a later call returns false again even with
  // another resolver.
  if (tried_) return loaded_;
  tried_ = true;
  viewport_ = reinterpret_cast<Viewport>(resolve("glViewport"));
  scissor_ = reinterpret_cast<Viewport>(resolve("glScissor"));
  enable_ = reinterpret_cast<Enable>(resolve("glEnable"));
  disable_ = reinterpret_cast<Enable>(resolve("glDisable"));
  clear_color_ = reinterpret_cast<ClearColor>(resolve("glClearColor"));
  clear_ = reinterpret_cast<Clear>(resolve("glClear"));
  bind_framebuffer_ = reinterpret_cast<BindFramebuffer>(resolve("glBindFramebuffer"));
  gen_textures_ = reinterpret_cast<Gen>(resolve("glGenTextures"));
  gen_framebuffers_ = reinterpret_cast<Gen>(resolve("glGenFramebuffers"));
  bind_texture_ = reinterpret_cast<BindTexture>(resolve("glBindTexture"));
  tex_image_2d_ = reinterpret_cast<TexImage2D>(resolve("glTexImage2D"));
  tex_parameteri_ = reinterpret_cast<TexParameteri>(resolve("glTexParameteri"));
  framebuffer_texture_2d_ =
      reinterpret_cast<FramebufferTexture2D>(resolve("glFramebufferTexture2D"));
  blit_framebuffer_ = reinterpret_cast<BlitFramebuffer>(resolve("glBlitFramebuffer"));
  // All or nothing, so the drawing methods test this one flag instead of each pointer.
  loaded_ = viewport_ && scissor_ && enable_ && disable_ && clear_color_ && clear_ &&
            bind_framebuffer_ && gen_textures_ && gen_framebuffers_ && bind_texture_ &&
            tex_image_2d_ && tex_parameteri_ && framebuffer_texture_2d_ && blit_framebuffer_;
  return loaded_;
}

void GlCanvas::Begin(uint32_t fbo, int width, int height, Rgb background) {
  if (!loaded_) return;
  height_ = height;
  fbo_ = fbo;
  bind_framebuffer_(kFramebuffer, fbo);
  viewport_(0, 0, width, height);
  // The scissor test also limits clears, so a rectangle left enabled would keep the background
  // from covering the whole frame.
  disable_(kScissorTest);
  clear_color_(background.r, background.g, background.b, 1.0f);
  clear_(kColorBufferBit);
}

// The scissor box confines the clear to the rectangle. In a frame 600 high, y = 10 and h = 50 give
// a lower edge of 600 - 10 - 50 = 540. The test is switched off again because it would also clip
// the blit in DrawImage.
void GlCanvas::FillRect(int x, int y, int w, int h, Rgb colour) {
  if (!loaded_ || w <= 0 || h <= 0) return;
  enable_(kScissorTest);
  // OpenGL's window origin is the bottom-left corner.
  scissor_(x, height_ - y - h, w, h);
  clear_color_(colour.r, colour.g, colour.b, 1.0f);
  clear_(kColorBufferBit);
  disable_(kScissorTest);
}

// Uploads the pixels to a texture, attaches that to a framebuffer for reading and blits it into
// the frame. `rgba` must hold width * height * 4 bytes, since the upload reads that many. In a
// frame 600 high, an image 17 high at y = 20 goes from row 580 down to 563, which turns it
// upright.
void GlCanvas::DrawImage(int x, int y, const Image& image) {
  if (!loaded_ || image.width <= 0 || image.height <= 0) return;
  // Zero is never a generated texture name, so it marks that nothing has been created yet.
  if (image_texture_ == 0) {
    gen_textures_(1, &image_texture_);
    gen_framebuffers_(1, &image_fbo_);
  }
  bind_texture_(kTexture2D, image_texture_);
  // The default minifying filter expects mipmaps, but only level 0 is uploaded; with nearest
  // filtering that level is enough for a complete texture.
  tex_parameteri_(kTexture2D, kTextureMinFilter, static_cast<int>(kNearest));
  tex_image_2d_(kTexture2D, 0, static_cast<int>(kRgba8), image.width, image.height, 0, kRgba,
                kUnsignedByte, image.rgba.data());
  bind_texture_(kTexture2D, 0);
  bind_framebuffer_(kReadFramebuffer, image_fbo_);
  framebuffer_texture_2d_(kReadFramebuffer, kColorAttachment0, kTexture2D, image_texture_, 0);
  // Read and draw targets are bound separately here, so the blit has the image as its source and
  // the frame as its destination.
  bind_framebuffer_(kDrawFramebuffer, fbo_);
  // The image's first row is its top; the frame's origin is its bottom-left corner, so the
  // destination rectangle runs downwards.
  blit_framebuffer_(0, 0, image.width, image.height, x, height_ - y, x + image.width,
                    height_ - y - image.height, kColorBufferBit, kNearest);
  // Binds both targets, so the image's framebuffer does not stay bound for reading.
  bind_framebuffer_(kFramebuffer, fbo_);
}

// Nothing is queued up during a frame, so there is nothing to flush here.
void GlCanvas::End() {}

}  // namespace ferrowind::standin
