// messenger: the host's single point of exchange of raw platform messages with the
// application. It delivers every platform message from the engine to the handler registered
// for its channel, gives that handler a response sender for the reply, and lets host code
// send messages, with or without waiting for the application's reply.
//
// The engine takes messages only on its platform thread, the main thread here (debug engines
// log one sent from elsewhere); responses it takes on any thread, yet they too go out on the
// main thread, so that the book of which message has had its one answer is kept in one
// place, and never from inside a handler's call. Messages and replies from other threads are
// posted, without waiting, to `engineTasker`, which the main loop drains once per turn, and
// go out there.
//
// The engine hands every message a reply handle of its own, freed by its one answer: each
// message gets exactly one, an empty reply where nothing else fits (no handler, or still
// unanswered when the engine is about to shut down, see `answerUnanswered`); a later reply
// for it is dropped.
//
// Thread safety: `handlePlatformMessage` is called by the engine on the main thread, one
// message at a time, and runs handlers there. `Send` and `SetChannelHandler` may be called
// from any thread, also from inside a handler. `SendWithReply` must not be called on the main
// thread (the reply is delivered there, so it would wait for ever); after the engine's
// shutdown it fails without asking the engine. `engineTasker().ExecuteTasks()` and
// `answerUnanswered` are for the main thread only. `channelsLock` guards `channels` and is
// held for one lookup or change, never while a handler runs; the reply book has a lock of
// its own (see messenger.cc).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include "embedder/embedder.h"
#include "internal/bytes.h"
#include "internal/errors/failure.h"
#include "internal/tasker/tasker.h"
#include "plugin/binary_messenger.h"

namespace ferrowind {

class messenger final : public plugin::BinaryMessenger {
 public:
  // `engine` is shared with every response sender, which may outlive the messenger. `wake`
  // makes the main loop turn at once when a reply is queued (the host's guarded wake-up);
  // without it a reply waits for the loop's next turn.
  explicit messenger(std::shared_ptr<embedder::FlutterEngine> engine,
                     std::function<void()> wake = {});
  messenger(const messenger&) = delete;
  messenger& operator=(const messenger&) = delete;

  // Error: "failed to send message" when the engine refuses the message (also after shutdown).
  // Off the main thread the message is handed to the main loop and sent there; it then
  // fails only when the replies have already been closed for the shutdown.
  internal::Expected<void> Send(const std::string& channel, const internal::Bytes& message) override;
  // Errors: "failed to create a response handle" (also after the engine's shutdown), "failed
  // to send message".
  internal::Expected<internal::Bytes> SendWithReply(const std::string& channel,
                                                    const internal::Bytes& message) override;
  // Errors as SendWithReply. An unanswered message at the engine's shutdown keeps its small
  // reply record until the process ends.
  internal::Expected<void> SendWithReplyCallback(
      const std::string& channel, const internal::Bytes& message,
      std::function<void(internal::Bytes reply)> onReply) override;
  void SetChannelHandler(const std::string& channel, plugin::ChannelHandlerFunc handler) override;
  // Whether `channel` has a handler now. Any thread.
  bool HasChannelHandler(const std::string& channel) const;

  // The engine's platform-message callback. Main thread.
  void handlePlatformMessage(std::shared_ptr<embedder::PlatformMessage> message);

  // Just before the engine shuts down: sends what the main loop still holds (replies and
  // messages handed over), answers every delivered message still without an answer with an
  // empty reply, and from then on drops replies and refuses messages from other threads.
  // Main thread, once.
  void answerUnanswered();

  // The shared bookkeeping of replies; defined in messenger.cc.
  struct replyBook;

  // The queue through which replies reach the main thread; the main loop drains it.
  internal::Tasker& engineTasker() { return *engineTasker_; }

 private:
  const std::shared_ptr<embedder::FlutterEngine> engine;
  std::map<std::string, plugin::ChannelHandlerFunc> channels;  // guarded by channelsLock
  mutable std::shared_mutex channelsLock;
  // Shared with the response senders, which may post a reply after the messenger is gone.
  const std::shared_ptr<internal::Tasker> engineTasker_;
  const std::shared_ptr<replyBook> replies;  // shared with the response senders

  // Whether the caller is on the engine's platform thread (the main thread), as the engine
  // record's task runner tells; without one, every thread counts as it.
  bool onMainThread() const {
    return !engine->TaskRunnerRunOnCurrentThread || engine->TaskRunnerRunOnCurrentThread();
  }
  // Runs `job` now on the main thread, else hands it to the main loop. False when the
  // replies are closed and it was not run.
  bool onEngineThread(std::function<void()> job);
};

// A messenger for `engine` with no handlers and a new Tasker that calls `wake`. Shared: the
// host keeps its messenger until the process ends, since channels and handler threads hold
// on to it.
std::shared_ptr<messenger> newMessenger(std::shared_ptr<embedder::FlutterEngine> engine,
                                        std::function<void()> wake = {});

}  // namespace ferrowind
