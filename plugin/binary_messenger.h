// BinaryMessenger and ResponseSender: the byte-level interfaces between platform-channel
// code and the engine. Channel types and codecs are built on them; the host's messenger is
// their one implementation.
//
// Thread safety: `Send`, `SendWithReplyCallback` and `SetChannelHandler` may be called from
// any thread, also from inside a channel handler. `SendWithReply` blocks until the
// application has answered, and the answer is delivered on the main thread, so it must never
// be called on the main thread; main-thread code that needs the answer uses
// `SendWithReplyCallback`.
// A ResponseSender may be used from any thread, any time after its handler was called.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "internal/bytes.h"
#include "internal/errors/failure.h"

namespace ferrowind::plugin {

// Answers the one incoming message it was made for. Only the first `Send` reaches the
// application: the engine's reply handle is used up by it, later calls are dropped.
class ResponseSender {
 public:
  virtual ~ResponseSender() = default;
  // Returns at once; the reply goes out later on the main thread.
  virtual void Send(internal::Bytes reply) = 0;
};

// Called for every message on one channel, on the thread that delivers platform messages
// (the main thread), one message at a time. It should return promptly; it answers through
// `responseSender`, at once or later from any thread. A returned error (or an exception) is
// logged by the messenger, which then answers empty on the handler's behalf unless the
// handler had answered already: no message is left waiting for a handler that failed.
using ChannelHandlerFunc = std::function<internal::Expected<void>(
    const internal::Bytes& message, std::shared_ptr<ResponseSender> responseSender)>;

class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // Sends `message` on `channel` without asking for a reply. Any thread.
  virtual internal::Expected<void> Send(const std::string& channel,
                                        const internal::Bytes& message) = 0;

  // Sends `message` and blocks until the application's reply arrives; there is no time-out.
  // Never on the main thread, and not after the engine has been shut down.
  virtual internal::Expected<internal::Bytes> SendWithReply(const std::string& channel,
                                                            const internal::Bytes& message) = 0;

  // Sends `message` and returns at once; `onReply` later receives the application's reply on
  // the main thread (empty when the application has no handler). It is never called when
  // the send fails, nor when the engine stops before answering. Any thread.
  virtual internal::Expected<void> SendWithReplyCallback(
      const std::string& channel, const internal::Bytes& message,
      std::function<void(internal::Bytes reply)> onReply) = 0;

  // Registers `handler` for `channel`, replacing any earlier one; a null handler removes the
  // channel's entry. Any thread.
  virtual void SetChannelHandler(const std::string& channel, ChannelHandlerFunc handler) = 0;
};

}  // namespace ferrowind::plugin
