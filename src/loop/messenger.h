// messenger: the host's single point of exchange of raw platform messages with the
// application. It delivers every platform message from the engine to the handler registered
// for its channel, gives that handler a response sender for the reply, and lets host code
// send messages, with or without waiting for the application's reply.
//
// Replies never reach the engine from inside a handler's call: each one is posted, without
// waiting, to `engineTasker`, which the main loop drains once per turn, and goes out there
// on the main thread.
//
// Thread safety: `handlePlatformMessage` is called by the engine on the main thread, one
// message at a time, and runs handlers there. `Send` and `SetChannelHandler` may be called
// from any thread, also from inside a handler. `SendWithReply` must not be called on the main
// thread (the reply is delivered there, so it would wait for ever); after the engine's
// shutdown it fails without asking the engine. `engineTasker().ExecuteTasks()` is for the
// main loop only. `channelsLock` guards
// `channels` and is held for one lookup or change, never while a handler runs.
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

  // The engine's platform-message callback. Main thread.
  void handlePlatformMessage(std::shared_ptr<embedder::PlatformMessage> message);

  // The queue through which replies reach the main thread; the main loop drains it.
  internal::Tasker& engineTasker() { return *engineTasker_; }

 private:
  const std::shared_ptr<embedder::FlutterEngine> engine;
  std::map<std::string, plugin::ChannelHandlerFunc> channels;  // guarded by channelsLock
  std::shared_mutex channelsLock;
  // Shared with the response senders, which may post a reply after the messenger is gone.
  const std::shared_ptr<internal::Tasker> engineTasker_;
};

// A messenger for `engine` with no handlers and a new Tasker that calls `wake`. Shared: the
// host keeps its messenger until the process ends, since channels and handler threads hold
// on to it.
std::shared_ptr<messenger> newMessenger(std::shared_ptr<embedder::FlutterEngine> engine,
                                        std::function<void()> wake = {});

}  // namespace ferrowind
