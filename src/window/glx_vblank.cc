#include "src/window/glx_vblank.h"

#include <GLFW/glfw3.h>

#include <cstdint>

#include "embedder/embedder.h"

// GLFW's native access, declared here rather than through glfw3native.h, which would pull in
// GLX's and Xlib's headers: the X display and the window's GLX drawable (an XID).
extern "C" {
struct _XDisplay;
_XDisplay* glfwGetX11Display(void);
unsigned long glfwGetGLXWindow(GLFWwindow* window);
}

namespace ferrowind {
namespace {

// Bool glXGetSyncValuesOML(Display*, GLXDrawable, int64_t* ust, int64_t* msc, int64_t* sbc)
using GetSyncValuesFn = int (*)(_XDisplay*, unsigned long, int64_t*, int64_t*, int64_t*);

constexpr uint64_t MaxClockDistanceNanos = 1'000'000'000;

}  // namespace

std::optional<VblankSample> glxVblank::Read() {
  if (!looked) {
    looked = true;
    if (glfwGetCurrentContext() == window && glfwGetX11Display() != nullptr &&
        glfwExtensionSupported("GLX_OML_sync_control") == GLFW_TRUE) {
      getSyncValues = reinterpret_cast<void*>(glfwGetProcAddress("glXGetSyncValuesOML"));
    }
  }
  if (getSyncValues == nullptr) return std::nullopt;
  const unsigned long drawable = glfwGetGLXWindow(window);
  if (drawable == 0) return std::nullopt;
  int64_t ust = 0, msc = 0, sbc = 0;
  auto fn = reinterpret_cast<GetSyncValuesFn>(getSyncValues);
  if (!fn(glfwGetX11Display(), drawable, &ust, &msc, &sbc) || ust <= 0) return std::nullopt;
  const uint64_t ustNanos = static_cast<uint64_t>(ust) * 1000;
  const uint64_t now = embedder::FlutterEngineGetCurrentTime();
  const uint64_t distance = ustNanos > now ? ustNanos - now : now - ustNanos;
  if (distance > MaxClockDistanceNanos) return std::nullopt;
  return VblankSample{ustNanos, msc};
}

}  // namespace ferrowind
