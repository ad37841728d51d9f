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

}  // namespace

// Which delivered messages still wait for their one answer, and whether replies are closed
// because the engine is about to shut down. Shared by the messenger and its response
// senders, which may outlive it.
struct messenger::replyBook {
  std::mutex mu;
  bool closed = false;  // guarded by mu; set once by answerUnanswered
  // guarded by mu; keyed by the message, which the entry keeps alive
  std::map<const embedder::PlatformMessage*, std::shared_ptr<embedder::PlatformMessage>>
      unanswered;

  // Takes the message's place in the book: true for the one answer it may still get.
  bool take(const embedder::PlatformMessage* message) {
    std::lock_guard lock(mu);
    return !closed && unanswered.erase(message) == 1;
  }
};

namespace {

// The messenger's ResponseSender for one incoming message. Made anew for every message; the
// book keeps the message (and so its reply handle) until its one answer.
class responseSender final : public plugin::ResponseSender {
 public:
  responseSender(std::shared_ptr<embedder::FlutterEngine> engine,
                 std::shared_ptr<embedder::PlatformMessage> message,
                 std::shared_ptr<internal::Tasker> engineTasker,
                 std::shared_ptr<messenger::replyBook> book)
      : engine(std::move(engine)),
        message(std::move(message)),
        engineTasker(std::move(engineTasker)),
        book(std::move(book)) {}

  // Any thread. Returns at once: the reply is queued for the main loop, which sends it in a
  // later turn, never from inside the handler's own call.
  void Send(internal::Bytes reply) override {
    // The engine's handle is used up by the first answer; answering it twice would hand the
    // engine a handle it has already freed. Once the messenger has answered for the shutdown,
    // a late reply is dropped for the same reason.
    if (!message->ExpectsResponse() || !book->take(message.get())) return;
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
  const std::shared_ptr<messenger::replyBook> book;
};

// Where the reply to one SendWithReply arrives, or why there will be none. Delivery never
// blocks, so the main thread, which delivers it, cannot be held up by the waiter.
struct replySlot {
  std::mutex mu;
  std::condition_variable arrived;
  std::optional<internal::Expected<internal::Bytes>> reply;  // guarded by mu; set once

  void fill(internal::Expected<internal::Bytes> value) {
    std::lock_guard lock(mu);
    if (reply) return;
    reply = std::move(value);
    arrived.notify_one();
  }
};

}  // namespace

messenger::messenger(std::shared_ptr<embedder::FlutterEngine> engine, std::function<void()> wake)
    : engine(std::move(engine)),
      engineTasker_(std::make_shared<internal::Tasker>(std::move(wake))),
      replies(std::make_shared<replyBook>()) {}

bool messenger::onEngineThread(std::function<void()> job) {
  if (onMainThread()) {
    job();
    return true;
  }
  {
    std::lock_guard lock(replies->mu);
    if (replies->closed) return false;
  }
  engineTasker_->Post(std::move(job));
  return true;
}

internal::Expected<void> messenger::Send(const std::string& channel,
                                         const internal::Bytes& message) {
  if (onMainThread()) {
    const embedder::PlatformMessage platformMessage{channel, message, 0};
    if (engine->SendPlatformMessage(platformMessage) != kSuccess)
      return internal::Fail("failed to send message");
    return {};
  }
  // The engine takes messages on its platform thread only: this one goes out in the main
  // loop's next turn, and a refusal there can only be logged.
  const bool handedOver = onEngineThread([engine = engine, channel, message] {
    if (engine->SendPlatformMessage({channel, message, 0}) != kSuccess) {
      internal::logLine("ferrowind: failed to send message on channel " + channel);
    }
  });
  if (!handedOver) return internal::Fail("failed to send message");
  return {};
}

internal::Expected<internal::Bytes> messenger::SendWithReply(const std::string& channel,
                                                             const internal::Bytes& message) {
  auto slot = std::make_shared<replySlot>();
  // Lives until this call returns, which is after its reply has come (or the handle was
  // never made): the engine only borrows it.
  embedder::DataCallback callback{[slot](internal::Bytes reply) {
    // The waiter may return, and destroy this callback, as soon as the slot is filled: keep
    // the slot alive through a local reference until the lock has been released.
    const std::shared_ptr<replySlot> target = slot;
    target->fill(std::move(reply));
  }};

  // Create, send and release on the platform thread; the engine delivers the reply even
  // though the handle is released right after the send.
  const bool handedOver = onEngineThread([engine = engine, slot, channel, message, cb = &callback] {
    auto handle = engine->CreatePlatformMessageResponseHandle(cb);
    if (!handle) {
      slot->fill(std::unexpected(handle.error()));
      return;
    }
    const embedder::Result sent = engine->SendPlatformMessage({channel, message, *handle});
    engine->ReleasePlatformMessageResponseHandle(*handle);
    if (sent != kSuccess) slot->fill(internal::Fail("failed to send message"));
  });
  if (!handedOver) return internal::Fail("failed to send message");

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
  callback->Handle = [callback, tasker = engineTasker_,
                      onReply = std::move(onReply)](internal::Bytes reply) {
    onReply(std::move(reply));
    tasker->Post([callback] { delete callback; });
  };
  // The error of a send made on the main thread; one handed over can only be logged.
  auto failure = std::make_shared<std::optional<internal::Failure>>();
  auto send = [engine = engine, channel, message, callback, failure] {
    auto handle = engine->CreatePlatformMessageResponseHandle(callback);
    if (!handle) {
      delete callback;
      *failure = handle.error();
      return;
    }
    const embedder::Result sent = engine->SendPlatformMessage({channel, message, *handle});
    // Released at once: the engine still delivers the reply.
    engine->ReleasePlatformMessageResponseHandle(*handle);
    if (sent != kSuccess) {
      // The engine refused the message and will not call back; forget the callback.
      delete callback;
      *failure = internal::Failure("failed to send message");
    }
  };
  if (onMainThread()) {
    send();
    if (*failure) return std::unexpected(**failure);
    return {};
  }
  if (!onEngineThread([send = std::move(send), failure, channel] {
        send();
        if (*failure) internal::logLine("ferrowind: " + (*failure)->text() + " on channel " + channel);
      })) {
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

bool messenger::HasChannelHandler(const std::string& channel) const {
  std::shared_lock lock(channelsLock);
  return channels.contains(channel);
}

void messenger::handlePlatformMessage(std::shared_ptr<embedder::PlatformMessage> message) {
  plugin::ChannelHandlerFunc handler;
  {
    std::shared_lock lock(channelsLock);
    if (auto it = channels.find(message->Channel); it != channels.end()) handler = it->second;
  }
  if (message->ExpectsResponse()) {
    std::lock_guard lock(replies->mu);
    replies->unanswered.emplace(message.get(), message);
  }
  if (!handler) {
    internal::logText("ferrowind: no handler found for channel " + message->Channel + "\n");
    // The engine frees a reply handle only when it is answered, and the application's
    // awaiting future completes only then: an empty reply, which the framework reads as a
    // missing plugin.
    if (message->ExpectsResponse()) responseSender(engine, message, engineTasker_, replies).Send({});
    return;
  }

  // A handler that throws would otherwise unwind into the engine and end the host; it is
  // reported like a handler error, with a stack trace.
  const std::string& channel = message->Channel;
  auto sender = std::make_shared<responseSender>(engine, message, engineTasker_, replies);
  bool handled = false;
  plugin::RunWithFaultGuard(
      [&] {
        auto result = handler(message->Message, sender);
        if (!result) {
          internal::logText("ferrowind: handling message on channel " + channel +
                            " failed: " + result.error().text() + "\n");
        }
        handled = result.has_value();
      },
      [&](const std::string& description) {
        return "ferrowind: handling message on channel " + channel + " failed: " + description +
               "\n";
      });
  // A failed handler will not answer: the empty answer completes the application's call now
  // rather than at shutdown. An answer it gave before failing stays the only one.
  if (!handled) sender->Send({});
}

void messenger::answerUnanswered() {
  {
    std::lock_guard lock(replies->mu);
    replies->closed = true;
  }
  // What was handed over before goes out first, so that a queued answer is not doubled.
  engineTasker_->ExecuteTasks();
  std::map<const embedder::PlatformMessage*, std::shared_ptr<embedder::PlatformMessage>> left;
  {
    std::lock_guard lock(replies->mu);
    left.swap(replies->unanswered);
  }
  for (const auto& [key, message] : left) {
    if (engine->SendPlatformMessageResponse(message->ResponseHandle, {}) != kSuccess) {
      logReplyFailure(message->Channel);
    }
  }
}

std::shared_ptr<messenger> newMessenger(std::shared_ptr<embedder::FlutterEngine> engine,
                                        std::function<void()> wake) {
  return std::make_shared<messenger>(std::move(engine), std::move(wake));
}

}  // namespace ferrowind
