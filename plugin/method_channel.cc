#include "plugin/method_channel.h"

#include <fmt/format.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "internal/logline/log_line.h"
#include "internal/workerpool/worker_pool.h"
#include "plugin/error.h"
#include "plugin/fault_guard.h"

namespace ferrowind::plugin {

namespace {

struct methodHandlerRegistration {
  std::shared_ptr<MethodHandler> handler;
  bool sync = false;  // true: runs on the delivering thread; false: on a pool worker
};

// The workers of every channel's asynchronous calls. Calls come in bursts (an application
// reading its settings at start-up, a list firing a call per row) and one at a time (awaited
// calls in sequence): workers left idle for five seconds end, which outlasts a burst, and the
// two kept back serve sequential and paired calls with no thread start at all, at the cost of
// two sleeping threads. Allocated once and never freed: a handler may still be blocked (in a
// file dialog, say) when the process exits, and its worker must not find the pool gone.
constexpr std::chrono::seconds handlerIdleTime{5};
constexpr std::size_t handlerWorkersKept = 2;
// Calls awaited in sequence arrive some 20 to 40 us apart (the reply's way to the engine and
// the next call's way back); a worker looks that long for the next one while calls keep
// coming so, rather than sleep and be woken for each. Calls now and then never make it look.
constexpr std::chrono::microseconds handlerSpinLimit{50};

internal::WorkerPool& handlerPool() {
  static internal::WorkerPool* pool =
      new internal::WorkerPool(handlerIdleTime, handlerWorkersKept, handlerSpinLimit);
  return *pool;
}

}  // namespace

struct MethodChannel::State : std::enable_shared_from_this<MethodChannel::State> {
  State(BinaryMessenger& messenger, std::string channelName, const MethodCodec& methodCodec)
      : messenger(messenger), channelName(std::move(channelName)), methodCodec(methodCodec) {}

  internal::Expected<void> handleChannelMessage(const internal::Bytes& message,
                                                std::shared_ptr<ResponseSender> responseSender);
  void handleMethodCall(MethodHandler& handler, const std::string& methodName,
                        const ChannelValue& arguments, ResponseSender& responseSender) const;
  // Runs handleMethodCall on a worker of the handler pool, keeping this state alive.
  internal::Expected<void> startMethodCall(std::shared_ptr<MethodHandler> handler,
                                           std::string methodName, ChannelValue arguments,
                                           std::shared_ptr<ResponseSender> responseSender);

  BinaryMessenger& messenger;
  const std::string channelName;
  const MethodCodec& methodCodec;

  mutable std::shared_mutex methodsLock;
  std::map<std::string, methodHandlerRegistration> methods;  // guarded by methodsLock
  std::shared_ptr<MethodHandler> catchAllhandler;            // guarded by methodsLock
};

// Main thread (the messenger delivers calls there).
internal::Expected<void> MethodChannel::State::handleChannelMessage(
    const internal::Bytes& message, std::shared_ptr<ResponseSender> responseSender) {
  auto call = methodCodec.DecodeMethodCall(message);
  if (!call) {
    // The application's call completes only with an answer: the empty one reads there as a
    // method this channel does not implement.
    responseSender->Send({});
    return internal::Wrapped("failed to decode incoming message", call.error());
  }

  std::optional<methodHandlerRegistration> registration;
  std::shared_ptr<MethodHandler> catchAll;
  {
    std::shared_lock lock(methodsLock);
    if (auto it = methods.find(call->Method); it != methods.end()) registration = it->second;
    catchAll = catchAllhandler;
  }

  if (registration && registration->sync) {
    handleMethodCall(*registration->handler, call->Method, call->Arguments, *responseSender);
    return {};
  }
  if (registration) {
    return startMethodCall(std::move(registration->handler), call->Method,
                           std::move(call->Arguments), std::move(responseSender));
  }
  if (!catchAll) {
    internal::logText(
        fmt::format("ferrowind: no method handler registered for method '{}' on channel '{}'\n",
                    call->Method, channelName));
    responseSender->Send({});
    return {};
  }
  std::string methodName = call->Method;
  ChannelValue whole(MethodCallRef{std::make_shared<const MethodCall>(std::move(*call))});
  return startMethodCall(std::move(catchAll), std::move(methodName), std::move(whole),
                         std::move(responseSender));
}

internal::Expected<void> MethodChannel::State::startMethodCall(
    std::shared_ptr<MethodHandler> handler, std::string methodName, ChannelValue arguments,
    std::shared_ptr<ResponseSender> responseSender) {
  auto started = handlerPool().Submit([self = shared_from_this(), handler = std::move(handler),
                                       methodName, arguments = std::move(arguments),
                                       responseSender = std::move(responseSender)] {
    self->handleMethodCall(*handler, methodName, arguments, *responseSender);
  });
  // No worker was free and no thread could be started: the call is lost, and the messenger
  // says so.
  if (!started) {
    return internal::Wrapped("failed to start handler for method '" + methodName + "'",
                             started.error());
  }
  return {};
}

// Any thread: the delivering thread for synchronous handlers, a pool worker otherwise.
void MethodChannel::State::handleMethodCall(MethodHandler& handler, const std::string& methodName,
                                            const ChannelValue& arguments,
                                            ResponseSender& responseSender) const {
  std::string fault;
  const bool finished = RunWithFaultGuard(
      [&] {
        auto reply = handler.HandleMethod(arguments);
        internal::Bytes envelope;
        if (!reply) {
          const internal::Failure& failure = reply.error();
          internal::logText(fmt::format(
              "ferrowind: handler for method '{}' on channel '{}' returned an error: {}\n",
              methodName, channelName, failure.text()));
          const Error* typed = failure.As<Error>();
          const std::string code = typed != nullptr ? typed->code : "error";
          auto encoded = methodCodec.EncodeErrorEnvelope(code, failure.text(), ChannelValue());
          if (encoded) {
            envelope = std::move(*encoded);
          } else {
            internal::logText(
                fmt::format("ferrowind: failed to encode error envelope for method '{}' on channel "
                            "'{}', error: {}\n",
                            methodName, channelName, encoded.error().text()));
          }
        } else {
          auto encoded = methodCodec.EncodeSuccessEnvelope(*reply);
          if (encoded) {
            envelope = std::move(*encoded);
          } else {
            internal::logText(
                fmt::format("ferrowind: failed to encode success envelope for method '{}' on "
                            "channel '{}', error: {}\n",
                            methodName, channelName, encoded.error().text()));
          }
        }
        responseSender.Send(std::move(envelope));
      },
      [&](const std::string& description) {
        fault = description;
        return fmt::format(
            "ferrowind: recovered from panic while handling call for method '{}' on channel '{}': "
            "{}\n",
            methodName, channelName, description);
      });
  if (finished) return;
  // The caller gets the fault as an error rather than waiting for ever; a reply the handler
  // sent before it threw stays the only one (the sender passes on just the first).
  auto encoded = methodCodec.EncodeErrorEnvelope("error", fault, ChannelValue());
  responseSender.Send(encoded ? std::move(*encoded) : internal::Bytes{});
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string channelName,
                             const MethodCodec& methodCodec)
    : state(std::make_shared<State>(messenger, std::move(channelName), methodCodec)) {
  messenger.SetChannelHandler(
      state->channelName, [state = state](const internal::Bytes& message,
                                          std::shared_ptr<ResponseSender> responseSender) {
        return state->handleChannelMessage(message, std::move(responseSender));
      });
}

MethodChannel::~MethodChannel() = default;

internal::Expected<void> MethodChannel::InvokeMethod(const std::string& methodName,
                                                     const ChannelValue& arguments) const {
  auto encoded = state->methodCodec.EncodeMethodCall(MethodCall{methodName, arguments});
  if (!encoded) return internal::Wrapped("failed to encode methodcall", encoded.error());
  if (auto sent = state->messenger.Send(state->channelName, *encoded); !sent) {
    return internal::Wrapped("failed to send methodcall", sent.error());
  }
  return {};
}

void MethodChannel::setRegistration(const std::string& methodName,
                                    std::shared_ptr<MethodHandler> handler, bool sync) {
  std::unique_lock lock(state->methodsLock);
  if (handler) {
    state->methods.insert_or_assign(methodName,
                                    methodHandlerRegistration{std::move(handler), sync});
  } else {
    state->methods.erase(methodName);
  }
}

void MethodChannel::Handle(const std::string& methodName, std::shared_ptr<MethodHandler> handler) {
  setRegistration(methodName, std::move(handler), false);
}

void MethodChannel::HandleSync(const std::string& methodName,
                               std::shared_ptr<MethodHandler> handler) {
  setRegistration(methodName, std::move(handler), true);
}

void MethodChannel::HandleFunc(const std::string& methodName, MethodHandlerFn fn) {
  setRegistration(methodName, fn ? std::make_shared<MethodHandlerFunc>(std::move(fn)) : nullptr,
                  false);
}

void MethodChannel::HandleFuncSync(const std::string& methodName, MethodHandlerFn fn) {
  setRegistration(methodName, fn ? std::make_shared<MethodHandlerFunc>(std::move(fn)) : nullptr,
                  true);
}

void MethodChannel::CatchAllHandle(std::shared_ptr<MethodHandler> handler) {
  std::unique_lock lock(state->methodsLock);
  state->catchAllhandler = std::move(handler);
}

void MethodChannel::CatchAllHandleFunc(MethodHandlerFn fn) {
  CatchAllHandle(fn ? std::make_shared<MethodHandlerFunc>(std::move(fn)) : nullptr);
}

MethodChannel NewMethodChannel(BinaryMessenger& messenger, std::string channelName,
                               const MethodCodec& methodCodec) {
  return MethodChannel(messenger, std::move(channelName), methodCodec);
}

}  // namespace ferrowind::plugin
