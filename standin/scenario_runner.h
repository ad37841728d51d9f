// ScenarioRunner: the application that performs a test's scenario file step by step, answers
// the host's messages with the replies the scenario set (raw key messages, while a text
// client is attached and no reply step names their channel, as its framework-keys mode says),
// and, once the last step has run, renders a frame after each window-metrics event until the
// host shuts the engine down.
//
// Thread safety: an Application; every member runs on the engine's application thread.
#pragma once

#include <map>
#include <set>
#include <string>

#include "standin/application.h"
#include "standin/framework_keys.h"
#include "standin/scenario.h"

namespace ferrowind::standin {

class ScenarioRunner : public Application {
 public:
  explicit ScenarioRunner(Scenario scenario) : scenario_(std::move(scenario)) {}

  void Main(EngineLink& engine) override;
  internal::Bytes OnMessage(const HostMessage& message) override;
  void OnReply(int seq, const internal::Bytes& reply) override;
  void OnMetrics(const WindowMetrics& metrics) override;
  void OnPointer(const PointerSample&) override {}

 private:
  void RunStep(const Step& step);
  void Frame(std::optional<TextureRequest> texture);
  // The integer of send `seq`'s standard method success answer; -1 when it has none.
  int64_t IdOfReply(int seq) const;

  const Scenario scenario_;
  EngineLink* engine_ = nullptr;
  bool done_ = false;                               // the last step has run
  std::set<int> unanswered_;                        // sends still waiting for their reply
  std::map<int, internal::Bytes> received_replies_;  // the replies, by send number
  std::map<std::string, uint64_t> received_;        // host messages so far, by channel
  std::map<std::string, internal::Bytes> replies_;  // `reply` steps, by channel
  FrameworkKeys framework_;                         // the attached field's keys
};

}  // namespace ferrowind::standin
