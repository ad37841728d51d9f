/*
 * Loads the window icon from assets/icon.png in the directory of the running executable. The
 * startup path is resolved through symlinks, the file beside the result is read whole into memory,
 * and libpng decodes it to RGBA pixels. A failing step ends the chain, and its error goes back to
 * the caller with a description of the step.
 */
#include "cmd/icon_provider.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "internal/execpath/path.h"

namespace ferrowind::cmd {
namespace {

// Far beyond any window icon; keeps a crafted header from asking for gigabytes.
constexpr png_uint_32 kMaxIconSide = 4096;

internal::Expected<std::vector<uint8_t>> readFile(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return internal::Fail("open " + path + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t buf[1 << 14];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end of the file and on an error; without this check a partly read
  // file would pass as complete.
  if (std::ferror(f.get())) return internal::Fail("read " + path + ": " + std::strerror(errno));
  return bytes;
}

}  // namespace

internal::Expected<Image> decodePNG(const std::vector<uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    std::string reason = image.message;
    png_image_free(&image);
    return internal::Fail("png: " + reason);
  }
  // Only the header has been read here, so the limit applies before the pixel buffer is allocated:
  // at most 4096 x 4096 x 4 bytes, or 64 MiB.
  if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide ||
      image.height > kMaxIconSide) {
    std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
    png_image_free(&image);
    return internal::Fail("png: image of " + size + " pixels is not a usable icon");
  }
  // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
  image.format = PNG_FORMAT_RGBA;
  Image out;
  out.Width = image.width;
  out.Height = image.height;
  out.Pix.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, matching the buffer's size.
  if (!png_image_finish_read(&image, nullptr, out.Pix.data(), 0, nullptr)) {
    std::string reason = image.message;
    png_image_free(&image);
    return internal::Fail("png: " + reason);
  }
  return out;
}

internal::Expected<std::vector<Image>> iconBeside(const std::string& executable) {
  std::string path = internal::DirOf(executable) + "/assets/icon.png";
  auto bytes = readFile(path);
  if (!bytes) return internal::Wrapped("failed to open assets/icon.png", bytes.error());
  auto image = decodePNG(*bytes);
  if (!image) return internal::Wrapped("failed to decode image", image.error());
  std::vector<Image> images;
  images.push_back(std::move(*image));
  return images;
}

internal::Expected<std::vector<Image>> iconProvider() {
  auto start = internal::StartupPath();
  if (!start) return internal::Wrapped("failed to resolve executable path", start.error());
  // If /usr/bin/app links to /opt/app/app, the icon is looked up under /opt/app, not /usr/bin.
  auto resolved = internal::EvalSymlinks(*start);
  if (!resolved) {
    return internal::Wrapped("failed to eval symlinks for executable path", resolved.error());
  }
  return iconBeside(*resolved);
}

}  // namespace ferrowind::cmd
