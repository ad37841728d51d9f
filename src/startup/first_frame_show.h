// firstFrameShow: the main window appears with the application's first frame in it, not as a
// blank window before it. The engine's callback after the next frame shows it; when no frame
// has come within `kFirstFrameWait` (an application stuck in its start-up, or one that never
// draws) it is shown anyway, by a timeout on GLib's default context, which bounds the main
// loop's wait: the loop wakes for it once, it does not poll. Whichever comes first calls
// `show`; the other then does nothing.
//
// Thread safety: constructed, armed and destroyed on the main thread (which owns GLib's default
// context). The engine's callback may come on any thread: off the main thread it is handed
// to GLib's context, which runs it on the main thread. Destroy it only after the engine has
// been shut down: the engine holds its address until then.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "embedder/embedder.h"

namespace ferrowind {

class firstFrameShow {
 public:
  static constexpr std::chrono::milliseconds kFirstFrameWait{2000};

  // `show` shows the window and tells whoever needs to know; `wait` is how long a frame may
  // take. Main thread.
  explicit firstFrameShow(std::function<void()> show,
                          std::chrono::milliseconds wait = kFirstFrameWait);
  ~firstFrameShow();
  firstFrameShow(const firstFrameShow&) = delete;
  firstFrameShow& operator=(const firstFrameShow&) = delete;

  // Asks the engine for the callback after its next frame and starts the timeout. When the
  // engine refuses the callback, the window is shown at once. Main thread, once, after the
  // engine has started.
  void Arm(embedder::FlutterEngine& engine);

  // Shared with the engine's callback, which may outlive the owner's use of it.
  struct state;

 private:
  const std::shared_ptr<state> s;
};

}  // namespace ferrowind
