// SinkMessenger: a messenger for benchmarks of host-side work. It takes every message, keeps
// only the size of the last one and a count, answers sends that expect a reply with an empty
// reply, and registers no handler, so a figure measures the host's own work up to the hand-over.
//
// Thread safety: one benchmark thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "plugin/binary_messenger.h"

namespace ferrowind::bench {

class SinkMessenger final : public plugin::BinaryMessenger {
 public:
  internal::Expected<void> Send(const std::string&, const internal::Bytes& message) override {
    lastSize = message.size();
    ++sent;
    return {};
  }
  internal::Expected<internal::Bytes> SendWithReply(const std::string&,
                                                    const internal::Bytes&) override {
    return internal::Bytes();
  }
  internal::Expected<void> SendWithReplyCallback(const std::string&, const internal::Bytes&,
                                                 std::function<void(internal::Bytes)>) override {
    return {};
  }
  void SetChannelHandler(const std::string&, plugin::ChannelHandlerFunc) override {}

  size_t lastSize = 0;
  size_t sent = 0;
};

}  // namespace ferrowind::bench
