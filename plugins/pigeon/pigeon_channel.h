// The generated ("Pigeon") message layout that current plugin packages speak: one basic
// message channel per method, the request a standard-codec list of the arguments, the
// success reply a list holding the one result, an error reply a list of code, message and
// details. Custom types travel as a type byte of 129 or more followed by one standard value
// (an enum's index, or a data class's list of fields).
//
// `decodePigeonMessage` reads a request: a custom value becomes the value that follows its
// type byte (the positions in the request say which type each one is), and a type byte
// outside the ones the caller names is refused. Integers may come in either width: the
// generated Dart code writes every int as a 64-bit one.
//
// `servePigeon` registers a handler for one method's channel. It runs on the main thread
// for each request and answers through the `PigeonReply` it is given, at once or later from
// any thread; a request that cannot be read is answered with the error "bad-request" (the
// application then throws the error rather than waiting forever).
//
// Thread safety: decoding and encoding are pure; servePigeon and answerOffMainThread may be
// called from any thread; a PigeonReply may be used from any thread, and only its first
// answer goes out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "internal/bytes.h"
#include "internal/errors/failure.h"
#include "plugin/binary_messenger.h"
#include "plugin/channel_value.h"

namespace ferrowind::pigeon {

// Custom type bytes a request may carry: firstType..lastType (none when lastType is 0).
struct CustomTypes {
  uint8_t firstType = 0;
  uint8_t lastType = 0;
};

// The request's argument list. Errors: the standard codec's, "unknown custom type N",
// "request is KIND, not list".
internal::Expected<plugin::ChannelList> decodePigeonMessage(std::span<const uint8_t> message,
                                                            CustomTypes types = {});

// [result] and [code, message, details].
internal::Bytes pigeonSuccess(const plugin::ChannelValue& result);
internal::Bytes pigeonError(const std::string& code, const std::string& message,
                            const plugin::ChannelValue& details = {});

// "dev.flutter.pigeon.PACKAGE.API.METHOD" (both packages use the empty suffix).
std::string pigeonChannelName(const std::string& package, const std::string& api,
                              const std::string& method);

class PigeonReply {
 public:
  explicit PigeonReply(std::shared_ptr<plugin::ResponseSender> sender) : sender(std::move(sender)) {}
  void Success(const plugin::ChannelValue& result) const { sender->Send(pigeonSuccess(result)); }
  void Error(const std::string& code, const std::string& message) const {
    sender->Send(pigeonError(code, message));
  }

 private:
  std::shared_ptr<plugin::ResponseSender> sender;
};

using PigeonHandler = std::function<void(const plugin::ChannelList& arguments, PigeonReply reply)>;

// `messenger` must outlive the registration.
void servePigeon(plugin::BinaryMessenger& messenger, const std::string& channel,
                 CustomTypes types, PigeonHandler handler);

// Runs `work`, which may block (a dialog waiting for the user, the disk), on a worker thread,
// so that a handler can answer from there without holding up the main thread. False when no
// thread could be started; `work` has then not run.
bool answerOffMainThread(std::function<void()> work);

}  // namespace ferrowind::pigeon
