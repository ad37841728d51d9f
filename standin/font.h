// Font: a TrueType font file, rasterised with stb_truetype, that draws one line of text into
// an image for GlCanvas::DrawImage. The demo application draws all its text with it.
//
// Thread safety: a loaded Font is immutable; every const member may be called from any
// thread at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"
#include "standin/gl_canvas.h"

namespace ferrowind::standin {

class Font {
 public:
  // Reads and parses the font file at `path`.
  static internal::Expected<std::shared_ptr<const Font>> Load(const std::string& path);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Width in pixels of the UTF-8 `text` set at `pixel_height`. Bytes that are not UTF-8 are
  // drawn as U+FFFD.
  int Measure(std::string_view text, float pixel_height) const;
  // The height of a line set at `pixel_height`: ascent to descent.
  int LineHeight(float pixel_height) const;
  // The UTF-8 `text` in `ink` on `paper`, one line high and Measure() wide.
  Image Render(std::string_view text, float pixel_height, Rgb ink, Rgb paper) const;

 private:
  struct Info;
  Font(std::vector<unsigned char> data, std::unique_ptr<Info> info);

  const std::vector<unsigned char> data_;  // the file; `info_` points into it
  const std::unique_ptr<Info> info_;
};

}  // namespace ferrowind::standin
