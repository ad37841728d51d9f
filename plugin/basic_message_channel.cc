/*
 * Turns incoming bytes into handler calls and outgoing values into bytes for the messenger. The
 * constructor registers a lambda that shares one State with the channel object, so a handler set
 * later is seen by messages that arrive after it. An incoming message passes through the codec,
 * the handler and the codec again before its reply leaves; Send encodes and goes straight to the
 * messenger.
 */
#include "plugin/basic_message_channel.h"

#include <mutex>
#include <utility>

namespace ferrowind::plugin {

struct BasicMessageChannel::State {
  State(BinaryMessenger& messenger, std::string channelName, const MessageCodec& codec)
      : messenger(messenger), channelName(std::move(channelName)), codec(codec) {}

  internal::Expected<void> handleChannelMessage(const internal::Bytes& message,
                                                std::shared_ptr<ResponseSender> responseSender);

  BinaryMessenger& messenger;
  const std::string channelName;
  const MessageCodec& codec;

  std::mutex handlerMu;                          // guards handler
  std::shared_ptr<BasicMessageHandler> handler;  // guarded by handlerMu
};

// Main thread (the messenger delivers messages there).
internal::Expected<void> BasicMessageChannel::State::handleChannelMessage(
    const internal::Bytes& message, std::shared_ptr<ResponseSender> responseSender) {
  std::shared_ptr<BasicMessageHandler> current;
  {
    // The pointer is copied under the lock and the handler runs after its release, so a handler
    // may call Handle on its own channel without deadlock, and one replaced meanwhile stays alive
    // until its call returns.
    std::lock_guard lock(handlerMu);
    current = handler;
  }
  if (!current) {
    responseSender->Send({});
    return {};
  }

  auto decoded = codec.DecodeMessage(message);
  // The error returns leave responseSender unused, because the messenger logs the error and sends
  // the empty reply itself.
  if (!decoded) return internal::Wrapped("failed to decode incoming message", decoded.error());
  auto reply = current->HandleMessage(*decoded);
  if (!reply) return internal::Wrapped("handler for incoming basic message failed", reply.error());
  auto encoded = codec.EncodeMessage(*reply);
  if (!encoded) return internal::Wrapped("failed to encode outgoing reply", encoded.error());
  responseSender->Send(std::move(*encoded));
  return {};
}

BasicMessageChannel::BasicMessageChannel(BinaryMessenger& messenger, std::string channelName,
                                         const MessageCodec& codec)
    : state(std::make_shared<State>(messenger, std::move(channelName), codec)) {
  // The lambda captures the shared pointer and not `this`, so the registration stays valid when
  // the channel object is moved or destroyed.
  messenger.SetChannelHandler(state->channelName,
                              [state = state](const internal::Bytes& message,
                                              std::shared_ptr<ResponseSender> responseSender) {
                                return state->handleChannelMessage(message, std::move(responseSender));
                              });
}

BasicMessageChannel::~BasicMessageChannel() = default;

internal::Expected<void> BasicMessageChannel::Send(const ChannelValue& message) const {
  auto encoded = state->codec.EncodeMessage(message);
  if (!encoded) return internal::Wrapped("failed to encode outgoing message", encoded.error());
  if (auto sent = state->messenger.Send(state->channelName, *encoded); !sent) {
    return internal::Wrapped("failed to send outgoing message", sent.error());
  }
  return {};
}

void BasicMessageChannel::Handle(std::shared_ptr<BasicMessageHandler> handler) {
  std::lock_guard lock(state->handlerMu);
  state->handler = std::move(handler);
}

void BasicMessageChannel::HandleFunc(BasicMessageHandlerFn fn) {
  // An empty function has to become null: wrapped, it would pass the null check in
  // handleChannelMessage and throw std::bad_function_call when called.
  Handle(fn ? std::make_shared<BasicMessageHandlerFunc>(std::move(fn)) : nullptr);
}

BasicMessageChannel NewBasicMessageChannel(BinaryMessenger& messenger, std::string channelName,
                                           const MessageCodec& codec) {
  return BasicMessageChannel(messenger, std::move(channelName), codec);
}

}  // namespace ferrowind::plugin
