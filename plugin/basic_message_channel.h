// BasicMessageChannel: one channel name with one message codec. It sends plain values to the
// application and, once a handler is set, answers each incoming value with the handler's
// reply. Without a handler incoming messages are ignored: not decoded, not answered.
//
// Ownership: as with MethodChannel, the channel registers itself with the messenger on
// construction and shares its state with that registration; the codec is not owned and must
// outlive it. Movable, not copyable; a moved-from channel may only be destroyed or assigned.
//
// Thread safety: `Send` may be called from any thread. Handlers run on the main thread, one
// message at a time. The handler is normally set once during start-up; a lock guards it all
// the same, so setting it later from another thread is safe.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "internal/errors/failure.h"
#include "plugin/binary_messenger.h"
#include "plugin/channel_value.h"
#include "plugin/message_codec.h"

namespace ferrowind::plugin {

class BasicMessageHandler {
 public:
  virtual ~BasicMessageHandler() = default;
  virtual internal::Expected<ChannelValue> HandleMessage(const ChannelValue& message) = 0;
};

// The function form of a handler.
using BasicMessageHandlerFn = std::function<internal::Expected<ChannelValue>(const ChannelValue& message)>;

// A BasicMessageHandler that calls its function.
class BasicMessageHandlerFunc final : public BasicMessageHandler {
 public:
  explicit BasicMessageHandlerFunc(BasicMessageHandlerFn fn) : fn(std::move(fn)) {}
  internal::Expected<ChannelValue> HandleMessage(const ChannelValue& message) override { return fn(message); }

 private:
  const BasicMessageHandlerFn fn;
};

class BasicMessageChannel {
 public:
  // Makes the channel without a handler and registers it with `messenger` under
  // `channelName`. `messenger` and `codec` must outlive the registration.
  BasicMessageChannel(BinaryMessenger& messenger, std::string channelName, const MessageCodec& codec);
  BasicMessageChannel(const BasicMessageChannel&) = delete;
  BasicMessageChannel& operator=(const BasicMessageChannel&) = delete;
  BasicMessageChannel(BasicMessageChannel&&) noexcept = default;
  BasicMessageChannel& operator=(BasicMessageChannel&&) noexcept = default;
  ~BasicMessageChannel();

  // Sends one value to the application; no reply is awaited. Errors: "failed to encode
  // outgoing message: ..." and "failed to send outgoing message: ...".
  internal::Expected<void> Send(const ChannelValue& message) const;

  // Sets the handler, replacing the earlier one; null (or an empty function) clears it.
  // Errors of the handler and of decoding or encoding go to the messenger's log; the message
  // then gets an empty reply, as it does while no handler is set.
  void Handle(std::shared_ptr<BasicMessageHandler> handler);
  void HandleFunc(BasicMessageHandlerFn fn);

  struct State;  // shared with the messenger's registration

 private:
  std::shared_ptr<State> state;
};

BasicMessageChannel NewBasicMessageChannel(BinaryMessenger& messenger, std::string channelName,
                                           const MessageCodec& codec);

}  // namespace ferrowind::plugin
