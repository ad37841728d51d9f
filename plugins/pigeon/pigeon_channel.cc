#include "plugins/pigeon/pigeon_channel.h"

#include <chrono>

#include "internal/workerpool/worker_pool.h"
#include "plugin/standard_message_codec.h"

namespace ferrowind::pigeon {
namespace {

using plugin::ChannelList;
using plugin::ChannelMap;
using plugin::ChannelValue;
using plugin::ReadBuffer;
using plugin::StandardMessageCodec;

constexpr uint8_t kListTag = 12;
constexpr uint8_t kMapTag = 13;

// One value at the read position; `origin` as the standard codec's readers take it.
internal::Expected<ChannelValue> readValue(ReadBuffer& buffer, size_t origin, CustomTypes types);

// The size, then that many values (two per entry for a map), inside one more level.
internal::Expected<ChannelValue> readContainer(ReadBuffer& buffer, size_t origin,
                                               CustomTypes types, bool map) {
  if (buffer.depth >= StandardMessageCodec::kMaxNestingDepth) {
    return internal::Fail("values nested deeper than " +
                          std::to_string(StandardMessageCodec::kMaxNestingDepth));
  }
  auto size = StandardMessageCodec::readSize(buffer);
  if (!size) return std::unexpected(size.error());
  // A forged size never reserves memory: every element takes at least one byte.
  if (*size > buffer.Unread()) return internal::Fail("message ends early");
  ++buffer.depth;
  ChannelValue out = map ? ChannelValue(ChannelMap{}) : ChannelValue(ChannelList{});
  for (size_t i = 0; i < *size; ++i) {
    auto first = readValue(buffer, origin, types);
    if (!first) return first;
    if (map) {
      auto second = readValue(buffer, origin, types);
      if (!second) return second;
      out.If<ChannelMap>()->insert_or_assign(std::move(*first), std::move(*second));
    } else {
      out.If<ChannelList>()->push_back(std::move(*first));
    }
  }
  --buffer.depth;
  return out;
}

internal::Expected<ChannelValue> readValue(ReadBuffer& buffer, size_t origin, CustomTypes types) {
  if (buffer.Unread() == 0) return internal::Fail("message ends early");
  const uint8_t tag = buffer.data[buffer.pos];
  if (tag >= 129) {
    if (tag < types.firstType || tag > types.lastType) {
      return internal::Fail("unknown custom type " + std::to_string(tag));
    }
    // A custom value wraps the one after it, so a run of type bytes nests as deeply as lists
    // do and counts against the same limit: otherwise a long run would exhaust the stack.
    if (buffer.depth >= StandardMessageCodec::kMaxNestingDepth) {
      return internal::Fail("values nested deeper than " +
                            std::to_string(StandardMessageCodec::kMaxNestingDepth));
    }
    ++buffer.pos;
    ++buffer.depth;
    auto inner = readValue(buffer, origin, types);
    --buffer.depth;
    return inner;
  }
  if (tag == kListTag || tag == kMapTag) {
    ++buffer.pos;
    return readContainer(buffer, origin, types, tag == kMapTag);
  }
  return StandardMessageCodec::readValueAligned(buffer, origin);
}

internal::Bytes encodeList(const ChannelList& list) {
  auto bytes = StandardMessageCodec::GetInstance().EncodeMessage(ChannelValue(list));
  // Only texts, booleans and lists of texts are answered: nothing the format cannot hold.
  return bytes ? std::move(*bytes) : internal::Bytes{};
}

}  // namespace

internal::Expected<ChannelList> decodePigeonMessage(std::span<const uint8_t> message,
                                                    CustomTypes types) {
  ReadBuffer buffer(message);
  auto value = readValue(buffer, buffer.Unread(), types);
  if (!value) return std::unexpected(value.error());
  if (buffer.Unread() != 0) return internal::Fail("message has bytes after its value");
  auto* list = value->If<ChannelList>();
  if (list == nullptr) {
    return internal::Fail(std::string("request is ") + plugin::KindName(*value) + ", not list");
  }
  return std::move(*list);
}

internal::Bytes pigeonSuccess(const ChannelValue& result) { return encodeList({result}); }

internal::Bytes pigeonError(const std::string& code, const std::string& message,
                            const ChannelValue& details) {
  return encodeList({ChannelValue(code), ChannelValue(message), details});
}

std::string pigeonChannelName(const std::string& package, const std::string& api,
                              const std::string& method) {
  return "dev.flutter.pigeon." + package + "." + api + "." + method;
}

void servePigeon(plugin::BinaryMessenger& messenger, const std::string& channel,
                 CustomTypes types, PigeonHandler handler) {
  messenger.SetChannelHandler(
      channel, [types, handler = std::move(handler)](
                   const internal::Bytes& message,
                   std::shared_ptr<plugin::ResponseSender> sender) -> internal::Expected<void> {
        PigeonReply reply(std::move(sender));
        auto arguments = decodePigeonMessage(message, types);
        if (!arguments) {
          reply.Error("bad-request", arguments.error().text());
          return {};
        }
        handler(*arguments, std::move(reply));
        return {};
      });
}

}  // namespace ferrowind::pigeon

namespace ferrowind::pigeon {

bool answerOffMainThread(std::function<void()> work) {
  // Never freed: a worker may still wait for a dialog when the process exits. Requests that
  // wait are rare, so no worker is kept idle.
  static auto* pool =
      new internal::WorkerPool(std::chrono::seconds(5), 0, std::chrono::nanoseconds(0));
  return pool->Submit(std::move(work)).has_value();
}

}  // namespace ferrowind::pigeon
