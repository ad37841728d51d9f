/*
 * Turns close requests into one question to the application and hands its answer to everyone
 * waiting. Reply, failed send and release all end in `decide`, which empties the waiting list.
 */
#include "src/services/app_exit.h"

#include <utility>

#include "internal/logline/log_line.h"
#include "plugin/binary_messenger.h"
#include "plugin/json_method_codec.h"
#include "plugin/json_text.h"

namespace ferrowind {

bool exitAnswerAllowsExit(const internal::Bytes& reply) {
  if (reply.empty()) return true;
  auto result = plugin::JSONMethodCodec::GetInstance().DecodeEnvelope(reply);
  if (!result) return true;
  const auto* raw = result->If<plugin::RawJson>();
  if (raw == nullptr) return true;
  auto members = plugin::ReadJsonObjectRaw(raw->text);
  if (!members) return true;
  // With "cancel" followed by "exit" this ends false, so the window may close.
  bool cancel = false;
  // A repeated member counts with its last value, as the method-call reader reads them.
  for (const auto& member : *members) {
    if (member.name != "response") continue;
    auto response = plugin::ReadJsonString(member.value.text);
    cancel = response && *response == "cancel";
  }
  return !cancel;
}

void appExitGate::ask(std::function<void(bool exit)> decided) {
  if (released) {
    decided(true);
    return;
  }
  // Read before the push, which makes pending() true; read afterwards, the question would never be
  // sent.
  const bool outstanding = pending();
  // Queued before sending, so that `decide(true)` on a failed send reaches this waiter too.
  waiting.push_back(std::move(decided));
  if (outstanding) return;

  auto call = plugin::JSONMethodCodec::GetInstance().EncodeMethodCall(
      {"System.requestAppExit",
       plugin::ChannelValue(plugin::ChannelMap{
           {plugin::ChannelValue("type"), plugin::ChannelValue("cancelable")}})});
  internal::Expected<void> sent = internal::Fail("no messenger");
  if (!call) {
    sent = std::unexpected(call.error());
  } else if (messenger != nullptr) {
    sent = messenger->SendWithReplyCallback(
        "flutter/platform", *call,
        [this](internal::Bytes reply) { decide(exitAnswerAllowsExit(reply)); });
  }
  if (!sent) {
    // Nobody can be asked: closing must still work.
    internal::logLine("ferrowind: failed to ask the application to exit: " + sent.error().text());
    decide(true);
  }
}

void appExitGate::release() {
  // Set before the waiters run, so one that asks again is told at once and not queued.
  released = true;
  decide(true);
}

void appExitGate::decide(bool exit) {
  // Taken first: a waiter may ask again.
  std::vector<std::function<void(bool)>> decided = std::move(waiting);
  // A moved-from vector's contents are unspecified; clearing makes pending() false, so a waiter
  // asking again sends a new question.
  waiting.clear();
  for (auto& waiter : decided) waiter(exit);
}

}  // namespace ferrowind
