// GLibMainContext: GLib's default main context (g_main_context_default()) run by the host's
// main loop, so that everything built on GLib (desktop-bus clients, input methods, the
// accessibility bridge) has its sources dispatched on the main thread, inside the loop's
// turn, without a second loop and without a polling timer.
//
// The main thread acquires the context for the object's lifetime and iterates it in two
// halves around the loop's event wait: `Prepare` before the wait (prepare and query GLib,
// and shorten the wait to GLib's next due timeout), `Dispatch` after it (check and dispatch
// the ready sources). mainLoopTurn makes both calls.
//
// While the main thread sleeps in the window system's wait, a watcher thread sleeps in
// poll() on GLib's poll descriptors (those of the last query) plus an eventfd of its own.
// When one of GLib's descriptors becomes ready, the watcher wakes the main loop through the
// `wake` operation it was given (the host's guarded wakeMainLoop, the one wake-up every
// hand-over uses) and then stops watching GLib's descriptors until the main thread has
// iterated and hands it the next query's set, so that a descriptor left ready does not
// wake the loop again and again. The eventfd tells the watcher that the set changed or that
// it is to stop. Why a watcher rather than a hook: GLib has no public hook that reports new
// work; its poll descriptors are the one surface that covers all of it: its own wake-up
// descriptor (signalled when a source is attached or g_main_context_invoke is called from
// another thread, because the main thread owns the context), and the descriptors of I/O
// sources such as a D-Bus connection. GLFW cannot wait on further descriptors itself.
// Timeouts need no watcher: the main thread's wait ends when the next one is due. When
// GLib has nothing to do, neither thread wakes.
//
// Thread safety: `Open`, `Prepare`, `Dispatch` and the destructor on the main thread only
// (the thread that opened it, which owns the context); `Prepare` and `Dispatch` alternate,
// one wait between them. Code on the main thread may also iterate the context itself
// (g_main_context_iteration), also while a window callback runs during the wait. GLib's own
// operations (g_source_attach, g_idle_add, g_timeout_add, g_main_context_invoke, ...) may
// be used from any thread as GLib allows; their sources run on the main thread. The
// watcher's state is guarded by its own lock, held only to read or replace the watched set.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "internal/errors/failure.h"

namespace ferrowind {

class GLibMainContext {
 public:
  // Acquires GLib's default main context for the calling thread and starts the watcher,
  // which calls `wake` (from the watcher's thread) whenever GLib has work. Main thread.
  // Errors: "cannot acquire GLib's default main context: it is owned by another thread";
  // "cannot start the GLib watcher" wrapping the system's reason.
  static internal::Expected<std::unique_ptr<GLibMainContext>> Open(std::function<void()> wake);

  // Stops and joins the watcher, then releases the context. Sources still attached stay
  // attached, undispatched. Main thread.
  ~GLibMainContext();
  GLibMainContext(const GLibMainContext&) = delete;
  GLibMainContext& operator=(const GLibMainContext&) = delete;

  // Prepares one iteration of GLib right before the event wait and returns the wait's
  // time-out: `timeout` (seconds; none: no time-out), shortened to GLib's next due timeout,
  // or 0 when a source is ready already. Main thread.
  std::optional<double> Prepare(std::optional<double> timeout);

  // After the event wait: dispatches the sources that have become ready since `Prepare`
  // (they run here, on the main thread). Does nothing without a preceding `Prepare`. Main
  // thread.
  void Dispatch();

 private:
  struct state;
  explicit GLibMainContext(std::unique_ptr<state> s);
  const std::unique_ptr<state> s;
};

}  // namespace ferrowind
