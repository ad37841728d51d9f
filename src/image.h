// Image: a decoded picture as 8-bit non-premultiplied RGBA pixels, row after row with no
// padding; what the window-icon provider hands to the run sequence.
//
// Thread safety: a plain value.
#pragma once

#include <cstdint>
#include <vector>

namespace ferrowind {

struct Image {
  int width = 0;
  int height = 0;
  // width * height * 4 bytes: red, green, blue, alpha.
  std::vector<uint8_t> pixels;
};

}  // namespace ferrowind
