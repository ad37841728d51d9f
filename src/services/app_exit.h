// appExitGate: lets an application that has said it is ready ("System.initializationComplete")
// veto the closing of its window, as current frameworks expect for unsaved work. The host
// asks with "System.requestAppExit" {"type":"cancelable"} on "flutter/platform" and closes
// only when the answer allows it; there is no time limit, since the application may be
// showing a dialog of its own. While a question is outstanding, a further request to close
// joins it instead of asking again.
//
// An application that never says it is ready is never asked: its window closes as it always
// did.
//
// Thread safety: main thread only (the synchronous handler that marks readiness, the window's
// close callback, the reply delivery and jobs handed over through the platform handler's
// queue). No field needs a lock.
#pragma once

#include <functional>
#include <vector>

#include "internal/bytes.h"

namespace ferrowind {

namespace plugin {
class BinaryMessenger;
}

// Whether the application's answer to "System.requestAppExit" lets the window close. Only
// an explicit {"response":"cancel"} keeps it: an empty reply (no handler), an error
// envelope, and an answer this host cannot read all close it, so that a broken application
// can never make its window impossible to close.
bool exitAnswerAllowsExit(const internal::Bytes& reply);

class appExitGate {
 public:
  // `messenger` must outlive the gate; null until InitPlugin has run.
  void setMessenger(plugin::BinaryMessenger* m) { messenger = m; }

  // The application sent "System.initializationComplete".
  void markReady() { ready_ = true; }
  // A hot restart: the restarted application has not said it is ready yet.
  void forgetReady() { ready_ = false; }
  bool ready() const { return ready_; }
  bool pending() const { return !waiting.empty(); }

  // Asks the application whether it may exit and calls `decided` with the answer once it has
  // come, or joins the question already outstanding. When the question cannot be sent, or
  // the gate has been released, `decided(true)` runs at once.
  void ask(std::function<void(bool exit)> decided);

  // The main loop has ended: nobody will answer any more. Every waiter is told exit, and
  // later questions are answered the same way at once.
  void release();

 private:
  void decide(bool exit);

  plugin::BinaryMessenger* messenger = nullptr;
  bool ready_ = false;
  bool released = false;
  // Waiters of the outstanding question, in the order they asked; empty when none is out.
  std::vector<std::function<void(bool)>> waiting;
};

}  // namespace ferrowind
