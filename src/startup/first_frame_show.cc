#include "src/startup/first_frame_show.h"

#include <glib.h>

#include <utility>

namespace ferrowind {

// Main thread only, but for the copies of the shared pointer that the engine's callback hands
// to GLib (which only take and drop references).
struct firstFrameShow::state {
  std::function<void()> show;
  std::chrono::milliseconds wait{0};
  bool shown = false;
  bool gone = false;  // the owner was destroyed: nothing may be shown any more
  guint timeout = 0;  // the GLib source of the fallback, 0 when none

  void showOnce() {
    if (shown || gone) return;
    shown = true;
    if (timeout != 0) {
      g_source_remove(timeout);
      timeout = 0;
    }
    show();
  }
};

namespace {

// The engine's callback after the next frame: its user data is a heap copy of the state's
// shared pointer, freed here.
void onFirstFrame(void* userData) {
  auto* held = static_cast<std::shared_ptr<firstFrameShow::state>*>(userData);
  // Runs at once on the main thread, which owns the default context; anywhere else it is
  // queued for the main thread.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::shared_ptr<firstFrameShow::state>*>(data))->showOnce();
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::shared_ptr<firstFrameShow::state>*>(data); });
}

}  // namespace

firstFrameShow::firstFrameShow(std::function<void()> show, std::chrono::milliseconds wait)
    : s(std::make_shared<state>()) {
  s->show = std::move(show);
  s->wait = wait;
}

firstFrameShow::~firstFrameShow() {
  s->gone = true;
  if (s->timeout != 0) g_source_remove(s->timeout);
  s->timeout = 0;
}

void firstFrameShow::Arm(embedder::FlutterEngine& engine) {
  auto* held = new std::shared_ptr<state>(s);
  if (engine.SetNextFrameCallback(onFirstFrame, held) != kSuccess) {
    delete held;
    s->showOnce();
    return;
  }
  s->timeout = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(s->wait.count()),
      [](gpointer data) -> gboolean {
        auto* st = static_cast<state*>(data);
        st->timeout = 0;  // removed by returning G_SOURCE_REMOVE
        st->showOnce();
        return G_SOURCE_REMOVE;
      },
      s.get(), nullptr);
}

}  // namespace ferrowind
