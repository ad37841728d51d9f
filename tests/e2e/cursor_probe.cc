// Prints the pointer image that the X server shows right now, as one line
// "WIDTH HEIGHT OPAQUE CHECKSUM": OPAQUE counts pixels with any alpha, CHECKSUM folds every
// pixel, so two different shapes print different lines and a hidden pointer prints OPAQUE 0.
// The end-to-end tests use it to see the cursor an application asked for as a user would.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cursor_probe: cannot open the display\n");
    return 2;
  }
  int eventBase = 0;
  int errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "cursor_probe: the display has no XFIXES extension\n");
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) {
    std::fprintf(stderr, "cursor_probe: no cursor image\n");
    return 2;
  }
  uint64_t opaque = 0;
  uint64_t checksum = 1469598103934665603ull;  // FNV-1a offset basis
  const size_t pixels = size_t(image->width) * image->height;
  for (size_t i = 0; i < pixels; ++i) {
    // Each element holds one 32-bit ARGB pixel, whatever the width of long.
    const auto pixel = static_cast<uint32_t>(image->pixels[i]);
    if ((pixel >> 24) != 0) ++opaque;
    checksum = (checksum ^ pixel) * 1099511628211ull;
  }
  std::printf("%u %u %llu %llx\n", unsigned(image->width), unsigned(image->height),
              static_cast<unsigned long long>(opaque), static_cast<unsigned long long>(checksum));
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
