// The window icon beside the executable: found, missing, not a PNG, or a PNG whose header
// claims an absurd size.
#include "cmd/icon_provider.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace ferrowind::cmd {
namespace {

namespace fs = std::filesystem;

// Calls the encoder twice: with no buffer it only reports the size needed, then it writes into a
// buffer of that size. `rgba` must hold w * h * 4 bytes; a row stride of 0 means tightly packed
// rows.
std::vector<uint8_t> encodePNG(int w, int h, const std::vector<uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

class IconBeside : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("icon-test-" + std::to_string(getpid()));
    fs::create_directories(dir / "assets");
    // Nothing is created at this path; it only tells the code under test which directory to look
    // in.
    exe = (dir / "ferrowind").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  // Opening the stream truncates an earlier icon, so a test can write several in turn.
  void writeIcon(const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / "assets" / "icon.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  fs::path dir;
  std::string exe;
};

TEST_F(IconBeside, DecodesRGBA) {
  // Red, half-transparent green, blue and a nearly transparent pixel, row by row. The last one, 1,
  // 2, 3 with alpha 4, would not survive premultiplied alpha, so equality shows that the colours
  // stay straight.
  std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4};
  writeIcon(encodePNG(2, 2, pixels));
  auto images = iconBeside(exe);
  ASSERT_TRUE(images.has_value()) << images.error().text();
  ASSERT_EQ(images->size(), 1u);
  EXPECT_EQ((*images)[0].Width, 2);
  EXPECT_EQ((*images)[0].Height, 2);
  EXPECT_EQ((*images)[0].Pix, pixels);
}

TEST_F(IconBeside, MissingFile) {
  auto images = iconBeside(exe);
  ASSERT_FALSE(images.has_value());
  EXPECT_EQ(images.error().text(), "failed to open assets/icon.png: open " + dir.string() +
                                       "/assets/icon.png: No such file or directory");
}

TEST_F(IconBeside, RefusesWhatIsNotAUsablePNG) {
  std::vector<uint8_t> huge = encodePNG(1, 1, {1, 2, 3, 4});
  // Claim 100000 x 100000 pixels in the header, with a valid checksum.
  auto put32 = [&](size_t at, uint32_t v) {
    // PNG integers are big-endian: 100000 is 0x000186A0 and is stored as 00 01 86 A0.
    for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  // The signature takes 8 bytes, the chunk length 4 and the chunk type 4, so the width starts at
  // 16 and the height at 20.
  put32(16, 100000);
  put32(20, 100000);
  // The checksum covers the 4 type bytes and 13 header bytes, 17 in all from offset 12, and is
  // stored right after them at 29. Without it the decoder could reject the file for its checksum
  // and the size would never be tested.
  put32(29, static_cast<uint32_t>(crc32(0, huge.data() + 12, 17)));

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* errorPrefix;
  };
  const Case cases[] = {
      {"jpeg",
       {0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F'},
       "failed to decode image: png: "},
      {"empty", {}, "failed to decode image: png: "},
      {"truncated", std::vector<uint8_t>(huge.begin(), huge.begin() + 20),
       "failed to decode image: png: "},
      {"huge", huge,
       "failed to decode image: png: image of 100000x100000 pixels is not a usable icon"},
  };
  for (const auto& tc : cases) {
    writeIcon(tc.bytes);
    auto images = iconBeside(exe);
    ASSERT_FALSE(images.has_value()) << tc.name;
    EXPECT_TRUE(images.error().text().starts_with(tc.errorPrefix))
        << tc.name << ": " << images.error().text();
  }
}

}  // namespace
}  // namespace ferrowind::cmd
