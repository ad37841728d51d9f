#include "src/loop/messenger.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "internal/logline/log_line.h"
#include "plugin/fault_guard.h"

namespace ferrowind {

namespace {

void logReplyFailure(const std::string& channel) {
  internal::logLine("ferrowind: failed sending response for message on channel " + channel);
}

// The messenger's ResponseSender for one incoming message. Made anew for every message;
// keeps the message (and so its reply handle) alive while a reply may still be sent.
class responseSender final : public plugin::ResponseSender {
 public:
  responseSender(std::shared_ptr<embedder::FlutterEngine> engine,
                 std::shared_ptr<embedder::PlatformMessage> message,
                 std::shared_ptr<internal::Tasker> engineTasker)
      : engine(std::move(engine)),
        message(std::move(message)),
        engineTasker(std::move(engineTasker)) {}

  // Any thread. Returns at once: the reply is queued for the main loop, which sends it in a
  // later turn, never from inside the handler's own call.
  void Send(internal::Bytes reply) override {
    if (!message->ExpectsResponse()) return;
    // The engine's handle is used up by the first reply; answering it twice would hand the
    // engine a handle it has already freed.
    if (replied.exchange(true)) return;
    engineTasker->Post([engine = engine, message = message, reply = std::move(reply)] {
      if (engine->SendPlatformMessageResponse(message->ResponseHandle, reply) != kSuccess) {
        logReplyFailure(message->Channel);
      }
    });
  }

 private:
  const std::shared_ptr<embedder::FlutterEngine> engine;
  const std::shared_ptr<embedder::PlatformMessage> message;
  const std::shared_ptr<internal::Tasker> engineTasker;
  std::atomic<bool> replied{false};
};

// Where the reply to one SendWithReply arrives. Delivery never blocks, so the main thread,
// which delivers it, cannot be held up by the waiter.
struct replySlot {
  std::mutex mu;
  std::condition_variable arrived;
  std::optional<internal::Bytes> reply;  // guarded by mu; set once
};

}  // namespace

messenger::messenger(std::shared_ptr<embedder::FlutterEngine> engine, std::function<void()> wake)
    : engine(std::move(engine)),
      engineTasker_(std::make_shared<internal::Tasker>(std::move(wake))) {}

internal::Expected<void> messenger::Send(const std::string& channel,
                                         const internal::Bytes& message) {
  const embedder::PlatformMessage platformMessage{channel, message, 0};
  if (engine->SendPlatformMessage(platformMessage) != kSuccess)
    return internal::Fail("failed to send message");
  return {};
}

internal::Expected<internal::Bytes> messenger::SendWithReply(const std::string& channel,
                                                             const internal::Bytes& message) {
  auto slot = std::make_shared<replySlot>();
  // Declared before the handle's releaser so that it ends after the handle is released.
  embedder::DataCallback callback{[slot](internal::Bytes reply) {
    // The waiter may return, and destroy this callback, as soon as the lock is released:
    // keep the slot alive through a local reference and notify under the lock.
    const std::shared_ptr<replySlot> target = slot;
    std::lock_guard lock(target->mu);
    if (target->reply) return;
    target->reply = std::move(reply);
    target->arrived.notify_one();
  }};

  auto handle = engine->CreatePlatformMessageResponseHandle(&callback);
  if (!handle) return std::unexpected(handle.error());

  struct handleReleaser {
    embedder::FlutterEngine* engine;  // the messenger's, which outlives this call
    embedder::PlatformMessageResponseHandle handle;
    ~handleReleaser() { engine->ReleasePlatformMessageResponseHandle(handle); }
  } releaser{engine.get(), *handle};

  const embedder::PlatformMessage platformMessage{channel, message, *handle};
  if (engine->SendPlatformMessage(platformMessage) != kSuccess)
    return internal::Fail("failed to send message");

  std::unique_lock lock(slot->mu);
  slot->arrived.wait(lock, [&] { return slot->reply.has_value(); });
  return std::move(*slot->reply);
}

internal::Expected<void> messenger::SendWithReplyCallback(
    const std::string& channel, const internal::Bytes& message,
    std::function<void(internal::Bytes reply)> onReply) {
  // The engine only borrows the callback, so it lives on the heap until its reply has come.
  // It cannot free itself while it runs: its deletion is posted to the main loop's queue.
  auto* callback = new embedder::DataCallback;
  embedder::FlutterEngine* eng = engine.get();
  auto handle = eng->CreatePlatformMessageResponseHandle(callback);
  if (!handle) {
    delete callback;
    return std::unexpected(handle.error());
  }
  // Released once the reply has come: the stand-in, like an engine that has let go of the
  // handle, drops the replies of released handles.
  callback->Handle = [callback, eng, handle = *handle, tasker = engineTasker_,
                      onReply = std::move(onReply)](internal::Bytes reply) {
    eng->ReleasePlatformMessageResponseHandle(handle);
    onReply(std::move(reply));
    tasker->Post([callback] { delete callback; });
  };
  const embedder::PlatformMessage platformMessage{channel, message, *handle};
  if (engine->SendPlatformMessage(platformMessage) != kSuccess) {
    engine->ReleasePlatformMessageResponseHandle(*handle);
    // The engine refused the message and will not call back; forget the callback.
    delete callback;
    return internal::Fail("failed to send message");
  }
  return {};
}

void messenger::SetChannelHandler(const std::string& channel, plugin::ChannelHandlerFunc handler) {
  std::unique_lock lock(channelsLock);
  if (handler) {
    channels.insert_or_assign(channel, std::move(handler));
  } else {
    channels.erase(channel);
  }
}

void messenger::handlePlatformMessage(std::shared_ptr<embedder::PlatformMessage> message) {
  plugin::ChannelHandlerFunc handler;
  {
    std::shared_lock lock(channelsLock);
    if (auto it = channels.find(message->Channel); it != channels.end()) handler = it->second;
  }
  if (!handler) {
    internal::logText("ferrowind: no handler found for channel " + message->Channel + "\n");
    // The engine frees a reply handle only when it is answered, and the application's
    // awaiting future completes only then: an empty reply, which the framework reads as a
    // missing plugin.
    if (message->ExpectsResponse()) {
      std::make_shared<responseSender>(engine, message, engineTasker_)->Send({});
    }
    return;
  }

  // A handler that throws would otherwise unwind into the engine and end the host; it is
  // reported like a handler error, with a stack trace.
  const std::string& channel = message->Channel;
  plugin::RunWithFaultGuard(
      [&] {
        auto sender = std::make_shared<responseSender>(engine, message, engineTasker_);
        auto handled = handler(message->Message, std::move(sender));
        if (!handled) {
          internal::logText("ferrowind: handling message on channel " + channel +
                            " failed: " + handled.error().text() + "\n");
        }
      },
      [&](const std::string& description) {
        return "ferrowind: handling message on channel " + channel + " failed: " + description +
               "\n";
      });
}

std::shared_ptr<messenger> newMessenger(std::shared_ptr<embedder::FlutterEngine> engine,
                                        std::function<void()> wake) {
  return std::make_shared<messenger>(std::move(engine), std::move(wake));
}

}  // namespace ferrowind
