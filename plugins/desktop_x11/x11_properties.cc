/*
 * Wraps two Xlib queries so that callers get plain values instead of out-parameters and memory to
 * free.
 */
#include "plugins/desktop_x11/x11_properties.h"

#include <X11/Xlib.h>

namespace ferrowind::desktop_x11 {

std::vector<long> cardinalProperty(Display* display, unsigned long window, unsigned long property,
                                   unsigned long type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  // The length counts 32-bit units: at most 1024 items are read.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      // Xlib stores 32-bit items as longs, 8 bytes each on 64-bit Linux, so an int pointer would
      // misread them.
      const long* items = reinterpret_cast<const long*>(data);
      out.assign(items, items + count);
    }
    XFree(data);
  }
  return out;
}

std::pair<int, int> pointerOnRoot(Display* display) {
  Window root = None, child = None;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
  return {rootX, rootY};
}

}  // namespace ferrowind::desktop_x11
