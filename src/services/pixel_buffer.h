// PixelBuffer: the host's one type of picture, 8-bit non-premultiplied RGBA pixels (red,
// green, blue, alpha), `Width` pixels per row, rows one after another with no padding. It
// carries the frames of external textures and the images of the window icon, and
// `holdsPixels` is the one check that a buffer really holds the pixels its size claims,
// made before OpenGL or GLFW read it.
//
// Thread safety: a plain value; `holdsPixels` reads only its argument.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace ferrowind {

struct PixelBuffer {
  std::vector<uint8_t> Pix;  // at least Width x Height x 4 bytes
  int64_t Width = 0;
  int64_t Height = 0;
};

// A picture of the window icon, as its provider hands it over.
using Image = PixelBuffer;

// True when both sides are between 1 and 2^31-1 (OpenGL and GLFW take 32-bit sizes) and
// `Pix` holds at least Width x Height x 4 bytes; a shorter buffer would be read past its end.
inline bool holdsPixels(const PixelBuffer& buffer) {
  constexpr int64_t kMaxSide = std::numeric_limits<int32_t>::max();
  const int64_t w = buffer.Width, h = buffer.Height;
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
         buffer.Pix.size() / 4 / static_cast<uint64_t>(w) >= static_cast<uint64_t>(h);
}

}  // namespace ferrowind
