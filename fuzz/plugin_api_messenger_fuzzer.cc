// Fuzz target: the plugin API's messenger and its channels under the application's messages.
// The bytes are a sequence of steps: a message on one of the channels (a standard and a
// JSON method channel, a basic message channel, an event channel, a channel nobody holds)
// with how the plugin's handler behaves (answers at once with success, error or not
// implemented, answers twice, keeps the call for later, drops it unanswered), a later
// answer to a kept call, or a handler removed and put back. At the end every kept call is
// answered or dropped, every channel released and the messenger shut down, as the engine's
// end does: each message the application sent must have got exactly one reply.
#include <flutter_linux/fl_basic_message_channel.h>
#include <flutter_linux/fl_event_channel.h>
#include <flutter_linux/fl_json_method_codec.h>
#include <flutter_linux/fl_method_channel.h>
#include <flutter_linux/fl_standard_message_codec.h>
#include <flutter_linux/fl_standard_method_codec.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "linux_plugin_api/src/host_messenger.h"

using ferrowind::fuzz::Require;
namespace plugin = ferrowind::plugin;

namespace {

// One message's answers, as the host's messenger would pass them on.
struct countingSender final : plugin::ResponseSender {
  explicit countingSender(int* answers) : answers(answers) {}
  void Send(ferrowind::internal::Bytes) override { ++*answers; }
  int* answers;
};

// The host's side: keeps the handlers by channel and answers empty where none is.
class fakeHost final : public plugin::BinaryMessenger {
 public:
  ferrowind::internal::Expected<void> Send(const std::string&, const ferrowind::internal::Bytes&) override {
    return {};
  }
  ferrowind::internal::Expected<ferrowind::internal::Bytes> SendWithReply(
      const std::string&, const ferrowind::internal::Bytes&) override {
    return ferrowind::internal::Bytes{};
  }
  ferrowind::internal::Expected<void> SendWithReplyCallback(
      const std::string&, const ferrowind::internal::Bytes&,
      std::function<void(ferrowind::internal::Bytes)>) override {
    return {};
  }
  void SetChannelHandler(const std::string& channel, plugin::ChannelHandlerFunc handler) override {
    if (handler) {
      handlers[channel] = std::move(handler);
    } else {
      handlers.erase(channel);
    }
  }
  void Deliver(const std::string& channel, const ferrowind::internal::Bytes& message, int* answers) {
    auto sender = std::make_shared<countingSender>(answers);
    auto it = handlers.find(channel);
    if (it == handlers.end()) {
      sender->Send({});
      return;
    }
    // A copy: the handler may replace itself.
    plugin::ChannelHandlerFunc handler = it->second;
    if (!handler(message, sender)) sender->Send({});
  }
  std::map<std::string, plugin::ChannelHandlerFunc> handlers;
};

enum behaviour : uint8_t { success, error, notImplemented, twice, keep, drop, kinds };

struct world {
  behaviour next = success;
  std::vector<FlMethodCall*> keptCalls;  // owned references
  std::vector<std::pair<FlBasicMessageChannel*, FlBasicMessageChannelResponseHandle*>> keptMessages;
};

void onCall(FlMethodChannel*, FlMethodCall* call, gpointer data) {
  auto* w = static_cast<world*>(data);
  g_autoptr(FlValue) result = fl_value_new_string("ok");
  switch (w->next) {
    case success:
      fl_method_call_respond_success(call, result, nullptr);
      break;
    case error:
      fl_method_call_respond_error(call, "code", "message", result, nullptr);
      break;
    case notImplemented:
      fl_method_call_respond_not_implemented(call, nullptr);
      break;
    case twice:
      fl_method_call_respond_success(call, result, nullptr);
      fl_method_call_respond_error(call, "again", nullptr, nullptr, nullptr);
      break;
    case keep:
      w->keptCalls.push_back(FL_METHOD_CALL(g_object_ref(call)));
      break;
    default:
      break;  // dropped unanswered
  }
}

void onMessage(FlBasicMessageChannel* channel, FlValue* message,
               FlBasicMessageChannelResponseHandle* handle, gpointer data) {
  auto* w = static_cast<world*>(data);
  switch (w->next) {
    case keep:
      w->keptMessages.emplace_back(FL_BASIC_MESSAGE_CHANNEL(g_object_ref(channel)),
                                   FL_BASIC_MESSAGE_CHANNEL_RESPONSE_HANDLE(g_object_ref(handle)));
      break;
    case drop:
      break;
    case twice:
      fl_basic_message_channel_respond(channel, handle, message, nullptr);
      fl_basic_message_channel_respond(channel, handle, message, nullptr);
      break;
    default:
      fl_basic_message_channel_respond(channel, handle, message, nullptr);
      break;
  }
}

FlMethodErrorResponse* onListen(FlEventChannel*, FlValue*, gpointer data) {
  auto* w = static_cast<world*>(data);
  if (w->next == error) return fl_method_error_response_new("refused", "no stream", nullptr);
  return nullptr;
}

const char* const kChannels[] = {"m/std", "m/json", "b/std", "e/std", "nobody"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The messenger warns when a call is dropped unanswered (and answers it): expected here.
  g_log_set_always_fatal(G_LOG_LEVEL_CRITICAL);
  g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
                    nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fakeHost host;
  world w;
  std::vector<std::unique_ptr<int>> answers;  // one count per message sent
  {
    g_autoptr(FlHostMessenger) messenger = fl_host_messenger_new(&host);
    FlBinaryMessenger* m = FL_BINARY_MESSENGER(messenger);
    g_autoptr(FlStandardMethodCodec) standard = fl_standard_method_codec_new();
    g_autoptr(FlJsonMethodCodec) json = fl_json_method_codec_new();
    g_autoptr(FlStandardMessageCodec) messages = fl_standard_message_codec_new();
    g_autoptr(FlMethodChannel) stdChannel = fl_method_channel_new(m, kChannels[0], FL_METHOD_CODEC(standard));
    g_autoptr(FlMethodChannel) jsonChannel = fl_method_channel_new(m, kChannels[1], FL_METHOD_CODEC(json));
    g_autoptr(FlBasicMessageChannel) basic =
        fl_basic_message_channel_new(m, kChannels[2], FL_MESSAGE_CODEC(messages));
    g_autoptr(FlEventChannel) events = fl_event_channel_new(m, kChannels[3], FL_METHOD_CODEC(standard));
    auto install = [&] {
      fl_method_channel_set_method_call_handler(stdChannel, onCall, &w, nullptr);
      fl_method_channel_set_method_call_handler(jsonChannel, onCall, &w, nullptr);
      fl_basic_message_channel_set_message_handler(basic, onMessage, &w, nullptr);
      fl_event_channel_set_stream_handlers(events, onListen, onListen, &w, nullptr);
    };
    install();

    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (int steps = 0; at < size && steps < 200; ++steps) {
      const uint8_t op = byte();
      if (op < 200) {
        w.next = static_cast<behaviour>(byte() % kinds);
        const size_t wanted = byte();  // read first: it moves `at`
        const size_t length = std::min<size_t>(wanted, size - at);
        const ferrowind::internal::Bytes message(data + at, data + at + length);
        at += length;
        answers.push_back(std::make_unique<int>(0));
        host.Deliver(kChannels[op % std::size(kChannels)], message, answers.back().get());
      } else if (op < 220 && !w.keptCalls.empty()) {
        FlMethodCall* call = w.keptCalls.back();
        w.keptCalls.pop_back();
        if (op & 1) fl_method_call_respond_not_implemented(call, nullptr);
        g_object_unref(call);
      } else if (op < 240 && !w.keptMessages.empty()) {
        auto [channel, handle] = w.keptMessages.back();
        w.keptMessages.pop_back();
        if (op & 1) fl_basic_message_channel_respond(channel, handle, nullptr, nullptr);
        g_object_unref(handle);
        g_object_unref(channel);
      } else if (op < 250) {
        fl_method_channel_set_method_call_handler(stdChannel, nullptr, nullptr, nullptr);
        fl_basic_message_channel_set_message_handler(basic, nullptr, nullptr, nullptr);
      } else {
        install();
      }
    }
    for (FlMethodCall* call : w.keptCalls) g_object_unref(call);
    for (auto [channel, handle] : w.keptMessages) {
      g_object_unref(handle);
      g_object_unref(channel);
    }
    // As the engine's shutdown does: the messenger lets its installed channels go, which
    // breaks the cycle of a channel it holds and that holds it.
    FL_BINARY_MESSENGER_GET_IFACE(m)->shutdown(m);
  }
  for (size_t i = 0; i < answers.size(); ++i) {
    Require(*answers[i] == 1, "every message gets exactly one reply", [&] {
      return "message " + std::to_string(i) + " got " + std::to_string(*answers[i]);
    });
  }
  return 0;
}
