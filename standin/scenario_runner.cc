/*
 * Runs the steps one after another while the engine's callbacks update the state that waiting
 * steps test. OnReply takes a send's number out of the set that await watches and keeps the answer
 * for a later texture step; OnMessage counts arrivals for wait-message and answers from what
 * earlier reply steps stored. Main has to come first, because it sets the engine pointer the other
 * methods use. Steps and callbacks share one thread, so the maps need no lock.
 */
#include "standin/scenario_runner.h"

#include <cstring>

namespace ferrowind::standin {
namespace {
constexpr auto kReplyTimeout = std::chrono::seconds(5);
constexpr Rgb kBackgroundColour{0.2f, 0.3f, 0.4f};
}  // namespace

void ScenarioRunner::Main(EngineLink& engine) {
  engine_ = &engine;
  for (const Step& step : scenario_) {
    // Let what the host sent so far arrive first; a shut-down engine ends the scenario.
    if (engine_->WaitUntil([] { return true; }, std::nullopt) == WaitResult::kShutDown) return;
    engine_->RecordStep(step.line, step.text);
    RunStep(step);
  }
  // A shutdown noticed between steps returns above and leaves this false, so OnMetrics then draws
  // nothing.
  done_ = true;
}

void ScenarioRunner::RunStep(const Step& step) {
  using Clock = std::chrono::steady_clock;
  switch (step.kind) {
    case Step::Kind::kSend:
      framework_.OnApplicationSends(step.channel, step.payload);
      unanswered_.insert(engine_->Send(step.channel, step.payload, step.seq));
      return;
    case Step::Kind::kPost:
      framework_.OnApplicationSends(step.channel, step.payload);
      engine_->Post(step.channel, step.payload);
      return;
    case Step::Kind::kAwait: {
      // A shutdown also returns here without a violation. Only a timeout is reported, with the
      // open sends in ascending order, such as "2, 5".
      if (engine_->WaitUntil([this] { return unanswered_.empty(); },
                             Clock::now() + kReplyTimeout) != WaitResult::kTimedOut) {
        return;
      }
      std::string missing;
      for (int seq : unanswered_) missing += (missing.empty() ? "" : ", ") + std::to_string(seq);
      engine_->Violation("reply-timeout", "no reply after 5 s to send " + missing + " (line " +
                                              std::to_string(step.line) + ")");
      return;
    }
    case Step::Kind::kSleep:
      // The condition never holds, so only the deadline or a shutdown ends the sleep.
      engine_->WaitUntil([] { return false; }, Clock::now() + std::chrono::milliseconds(step.ms));
      return;
    case Step::Kind::kWaitMessage: {
      // Only messages from here on count: with 2 already received on the channel, the wait ends at
      // 3. A channel not seen before starts at 0. Unlike await, running out of time is no
      // violation.
      const uint64_t start = received_[step.channel];
      engine_->WaitUntil([&] { return received_[step.channel] > start; },
                         Clock::now() + std::chrono::milliseconds(step.ms));
      return;
    }
    case Step::Kind::kFrame:
      Frame(std::nullopt);
      return;
    case Step::Kind::kTexture:
      // Send numbers start at 1, so 0 means that the step gave the id itself.
      Frame(TextureRequest{step.texture_id_reply > 0 ? IdOfReply(step.texture_id_reply)
                                                     : step.texture_id,
                           step.width, step.height});
      return;
    case Step::Kind::kReply:
      replies_[step.channel] = step.payload;
      return;
    case Step::Kind::kKeyDataHandled:
      engine_->SetKeyDataHandled(step.handled);
      return;
    case Step::Kind::kFrameworkKeys:
      framework_.SetMode(step.framework_keys);
      return;
    case Step::Kind::kSemantics:
      engine_->PostSemantics(step.semantics);
      return;
    case Step::Kind::kResolveLocale:
      engine_->ResolveLocale(step.locales);
      return;
    case Step::Kind::kFocusOut:
      engine_->RequestFocusOut(step.forward);
      return;
  }
}

void ScenarioRunner::Frame(std::optional<TextureRequest> texture) {
  engine_->PostFrame(
      [](GlCanvas& canvas, uint32_t fbo, int width, int height) {
        canvas.Begin(fbo, width, height, kBackgroundColour);
        canvas.End();
      },
      texture);
}

internal::Bytes ScenarioRunner::OnMessage(const HostMessage& message) {
  ++received_[message.channel];
  if (message.channel == "flutter/textinput") framework_.OnHostTextInput(message.bytes);
  // A stored reply serves every later message on its channel until another reply step replaces it,
  // and it takes precedence over the key handling below.
  auto it = replies_.find(message.channel);
  if (it != replies_.end()) return it->second;
  if (message.channel == "flutter/keyevent") {
    if (auto answer = framework_.OnKeyEvent(message.bytes, *engine_)) return *answer;
  }
  return internal::Bytes();
}

void ScenarioRunner::OnReply(int seq, const internal::Bytes& reply) {
  // True means the framework took the reply for itself, so it neither settles an await nor
  // supplies a texture id.
  if (framework_.OnReply(seq, reply, *engine_)) return;
  unanswered_.erase(seq);
  received_replies_[seq] = reply;
}

int64_t ScenarioRunner::IdOfReply(int seq) const {
  // A standard method success answer: 0, then a 32-bit (3) or 64-bit (4) integer.
  auto it = received_replies_.find(seq);
  if (it == received_replies_.end()) return -1;
  const internal::Bytes& bytes = it->second;
  if (bytes.size() == 6 && bytes[0] == 0 && bytes[1] == 3) {
    int32_t id;
    // The bytes 00 03 2A 00 00 00 give 42 on a little-endian machine. The copy avoids reading an
    // integer through a possibly unaligned pointer.
    memcpy(&id, bytes.data() + 2, sizeof id);
    return id;
  }
  if (bytes.size() == 10 && bytes[0] == 0 && bytes[1] == 4) {
    int64_t id;
    memcpy(&id, bytes.data() + 2, sizeof id);
    return id;
  }
  return -1;
}

void ScenarioRunner::OnMetrics(const WindowMetrics&) {
  if (done_) Frame(std::nullopt);
}

}  // namespace ferrowind::standin
