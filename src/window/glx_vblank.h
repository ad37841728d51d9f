// The latest vblank of the main window's drawable as GLX_OML_sync_control reports it: UST
// (the time, microseconds of CLOCK_MONOTONIC in Mesa's drivers) and MSC (the vblank count).
// The vsync waiter locks its phase to it when it agrees with the monitor's period.
//
// Thread safety: main thread, with the window's context current (the present callback).
#pragma once

#include <memory>
#include <optional>

#include "src/loop/vblank_phase.h"

struct GLFWwindow;

namespace ferrowind {

class glxVblank {
 public:
  explicit glxVblank(GLFWwindow* window) : window(window) {}

  // None when the context is no GLX one, lacks the extension, or the driver's answer is
  // not on the engine clock (a UST more than a second away from it).
  std::optional<VblankSample> Read();

 private:
  GLFWwindow* const window;
  bool looked = false;           // whether the extension has been looked for
  void* getSyncValues = nullptr;  // glXGetSyncValuesOML, when offered
};

}  // namespace ferrowind
