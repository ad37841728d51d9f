/*
 * Turns a font file into pictures of single text lines. Load parses the file once into the state
 * that the other methods read; Measure and LineHeight size a line, and Render calls both for its
 * canvas before it draws. Measure and Render each walk the decoded code points with the same
 * fractional pen position, so a change to advance or kerning in one has to be made in the other,
 * or the text no longer fits its image.
 */
#include "standin/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

// The rasteriser is compiled here and stays private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "internal/utf8/utf8.h"

namespace ferrowind::standin {

// Defined here rather than in the header, so that users of Font do not need the stb_truetype
// types.
struct Font::Info {
  stbtt_fontinfo font;
  int ascent, descent;  // font units
};

// Private, which is why Load creates the object with new rather than std::make_shared. Load has
// already pointed `info` into the buffer of `data`, so the two must stay together.
Font::Font(std::vector<unsigned char> data, std::unique_ptr<Info> info)
    : data_(std::move(data)), info_(std::move(info)) {}

// Defaulted here, where Info is a complete type, because the unique_ptr member cannot delete an
// incomplete one.
Font::~Font() = default;

internal::Expected<std::shared_ptr<const Font>> Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return internal::Fail("cannot read font " + path);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // stb_truetype trusts the file's tables (the demo reads only the font the bundle carries);
  // a file too short for a header is refused before they are read.
  if (data.size() < 12) return internal::Fail("not a TrueType font: " + path);
  auto info = std::make_unique<Info>();
  const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
  // A negative offset means that no font was found at index 0; it is tested first so that it never
  // reaches stbtt_InitFont.
  if (offset < 0 || !stbtt_InitFont(&info->font, data.data(), offset)) {
    return internal::Fail("not a TrueType font: " + path);
  }
  int line_gap = 0;
  stbtt_GetFontVMetrics(&info->font, &info->ascent, &info->descent, &line_gap);
  // The vector's buffer does not move when the vector is moved into the Font.
  return std::shared_ptr<const Font>(new Font(std::move(data), std::move(info)));
}

// Descent is normally negative, so subtracting it adds the part below the baseline. With ascent
// 800, descent -200 and a pixel height of 16.5, the scale is 0.0165 and the height is 16.5 rounded
// up to 17.
int Font::LineHeight(float pixel_height) const {
  const float scale = stbtt_ScaleForPixelHeight(&info_->font, pixel_height);
  return static_cast<int>(std::ceil((info_->ascent - info_->descent) * scale));
}

int Font::Measure(std::string_view utf8, float pixel_height) const {
  const std::u32string text = internal::DecodeUtf8(utf8);
  const float scale = stbtt_ScaleForPixelHeight(&info_->font, pixel_height);
  // The pen stays fractional and is rounded up once at the end. Three advances of 500 units at
  // scale 0.0165 make 24.75, so 25 pixels; rounding each glyph up would give 27.
  float x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(text[i]), &advance, &lsb);
    x += advance * scale;
    // Kerning applies between two neighbours, so the last code point has none.
    if (i + 1 < text.size()) {
      x += scale * stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(text[i]),
                                                 static_cast<int>(text[i + 1]));
    }
  }
  return static_cast<int>(std::ceil(x));
}

Image Font::Render(std::string_view utf8, float pixel_height, Rgb ink, Rgb paper) const {
  const std::u32string text = internal::DecodeUtf8(utf8);
  const float scale = stbtt_ScaleForPixelHeight(&info_->font, pixel_height);
  // Empty text measures 0; the minimum of 1 still yields a valid image, filled with paper.
  const int width = std::max(1, Measure(utf8, pixel_height));
  const int height = std::max(1, LineHeight(pixel_height));
  // Rows count down from the top, so the baseline lies one scaled ascent below row 0: 800 units at
  // 0.0165 give 13.2, hence row 13.
  const int baseline = static_cast<int>(std::round(info_->ascent * scale));
  // Coverage of the whole line; glyphs that overlap (kerning) keep the larger coverage.
  std::vector<unsigned char> coverage(static_cast<size_t>(width) * height, 0);
  std::vector<unsigned char> glyph;
  float x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int cp = static_cast<int>(text[i]);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info_->font, cp, scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // A glyph without an outline, such as a space, has an empty box; it draws nothing but still
    // advances the pen below.
    if (gw > 0 && gh > 0) {
      glyph.assign(static_cast<size_t>(gw) * gh, 0);
      stbtt_MakeCodepointBitmap(&info_->font, glyph.data(), gw, gh, gw, scale, scale, cp);
      // The box is relative to the pen and the baseline, and y0 is negative for parts above the
      // baseline. A pen at 24.75 with x0 of -1 starts at column 24.
      const int left = static_cast<int>(std::round(x)) + x0;
      const int top = baseline + y0;
      for (int gy = 0; gy < gh; ++gy) {
        const int py = top + gy;
        if (py < 0 || py >= height) continue;
        for (int gx = 0; gx < gw; ++gx) {
          const int px = left + gx;
          // A glyph may reach outside its advance, for example left of the first pen position;
          // those pixels are cut off instead of written outside the buffer.
          if (px < 0 || px >= width) continue;
          unsigned char& c = coverage[static_cast<size_t>(py) * width + px];
          c = std::max(c, glyph[static_cast<size_t>(gy) * gw + gx]);
        }
      }
    }
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->font, cp, &advance, &lsb);
    x += advance * scale;
    if (i + 1 < text.size()) {
      x += scale * stbtt_GetCodepointKernAdvance(&info_->font, cp, static_cast<int>(text[i + 1]));
    }
  }
  Image image{width, height, std::vector<uint8_t>(coverage.size() * 4)};
  // Blends linearly from paper to ink, with components from 0 to 1. Paper 1, ink 0 and coverage 51
  // give 255 * (1 - 0.2) = 204.
  auto mix = [](float a, float b, unsigned char c) {
    return static_cast<uint8_t>(std::lround(255.0f * (a + (b - a) * (c / 255.0f))));
  };
  for (size_t i = 0; i < coverage.size(); ++i) {
    image.rgba[4 * i + 0] = mix(paper.r, ink.r, coverage[i]);
    image.rgba[4 * i + 1] = mix(paper.g, ink.g, coverage[i]);
    image.rgba[4 * i + 2] = mix(paper.b, ink.b, coverage[i]);
    image.rgba[4 * i + 3] = 255;
  }
  return image;
}

}  // namespace ferrowind::standin
