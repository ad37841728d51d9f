#include "src/window/largest_window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>

namespace ferrowind {
namespace {

// Main thread writes once; read anywhere.
std::atomic<int> bound{kLargestWindowBeforeGL};
bool learnt = false;  // main thread only

}  // namespace

int largestWindowSideFor(int maxViewportWidth, int maxViewportHeight, int maxRenderbufferSize) {
  // Mesa's software renderer rounds the frame up to whole tiles and counts its bytes in 32
  // bits: a 32767x32766 window (4 bytes a pixel, rounded to 32768x32768) wraps to nothing and
  // libxcb aborts the process when the frame is presented, while 32000x32000 still works. A
  // side of at most 16384 keeps a frame at 1 GiB, far from that; GLs that report more than
  // 16384 are held there too, as a larger frame could not be presented safely.
  int side = kLargestXWindow;
  for (const int limit : {maxViewportWidth, maxViewportHeight, maxRenderbufferSize}) {
    if (limit > 0) side = std::min(side, limit);
  }
  return std::min(side, kLargestWindowBeforeGL);
}

int largestWindowSide() { return bound.load(std::memory_order_relaxed); }

void learnGLWindowBound() {
  if (learnt) return;
  learnt = true;
  using getIntegerv = void (*)(unsigned, int*);
  const auto get = reinterpret_cast<getIntegerv>(glfwGetProcAddress("glGetIntegerv"));
  if (get == nullptr) return;
  constexpr unsigned kMaxViewportDims = 0x0D3A, kMaxRenderbufferSize = 0x84E8;
  int viewport[2] = {0, 0}, renderbuffer = 0;
  get(kMaxViewportDims, viewport);
  get(kMaxRenderbufferSize, &renderbuffer);
  bound.store(largestWindowSideFor(viewport[0], viewport[1], renderbuffer),
              std::memory_order_relaxed);
}

}  // namespace ferrowind
