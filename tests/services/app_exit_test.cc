// The question put to the application before its window closes: which answers let it close,
// and that requests made while a question is out join it instead of asking again.
#include "src/services/app_exit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plugin/binary_messenger.h"

namespace ferrowind {
namespace {

internal::Bytes bytes(std::string_view text) { return internal::Bytes(text.begin(), text.end()); }

TEST(AppExit, OnlyAnExplicitCancelKeepsTheWindow) {
  struct Case {
    const char* reply;
    bool exit;
  };
  const Case cases[] = {
      {R"([{"response":"exit"}])", true},
      {R"([{"response":"cancel"}])", false},
      {R"([{"response":"exit","response":"cancel"}])", false},  // the last member counts
      {"", true},                                              // no handler in the application
      {R"(["error","boom",null])", true},
      {R"([{"response":"later"}])", true},
      {R"([{"response":null}])", true},
      {R"([null])", true},
      {R"([["cancel"]])", true},
      {"not json", true},
  };
  for (const Case& c : cases) EXPECT_EQ(exitAnswerAllowsExit(bytes(c.reply)), c.exit) << c.reply;
}

// Keeps each question's reply callback so that the test answers when it likes.
struct QuestionMessenger : plugin::BinaryMessenger {
  internal::Expected<void> Send(const std::string&, const internal::Bytes&) override { return {}; }
  internal::Expected<internal::Bytes> SendWithReply(const std::string&,
                                                    const internal::Bytes&) override {
    return internal::Fail("not used");
  }
  internal::Expected<void> SendWithReplyCallback(
      const std::string& channel, const internal::Bytes& message,
      std::function<void(internal::Bytes)> onReply) override {
    if (refuse) return internal::Fail("failed to send message");
    sent.push_back(channel + " " + std::string(message.begin(), message.end()));
    answer = std::move(onReply);
    return {};
  }
  void SetChannelHandler(const std::string&, plugin::ChannelHandlerFunc) override {}

  bool refuse = false;
  std::vector<std::string> sent;
  std::function<void(internal::Bytes)> answer;
};

constexpr const char* kQuestion =
    R"(flutter/platform {"method":"System.requestAppExit","args":{"type":"cancelable"}})";

TEST(AppExit, RequestsWhileAQuestionIsOutJoinIt) {
  QuestionMessenger m;
  appExitGate gate;
  gate.setMessenger(&m);
  std::vector<std::string> decisions;
  auto record = [&](std::string who) {
    return [&decisions, who](bool exit) { decisions.push_back(who + (exit ? " exit" : " stay")); };
  };

  gate.ask(record("first"));
  gate.ask(record("second"));
  EXPECT_EQ(m.sent, std::vector<std::string>{kQuestion});
  EXPECT_TRUE(gate.pending());
  EXPECT_TRUE(decisions.empty());

  m.answer(bytes(R"([{"response":"cancel"}])"));
  EXPECT_EQ(decisions, (std::vector<std::string>{"first stay", "second stay"}));
  EXPECT_FALSE(gate.pending());

  // The next request asks again.
  gate.ask(record("third"));
  EXPECT_EQ(m.sent.size(), 2u);
  m.answer(bytes(R"([{"response":"exit"}])"));
  EXPECT_EQ(decisions.back(), "third exit");
}

TEST(AppExit, NobodyLeftToAnswerMeansExit) {
  QuestionMessenger m;
  appExitGate gate;
  gate.setMessenger(&m);
  std::vector<bool> decisions;
  auto record = [&](bool exit) { decisions.push_back(exit); };

  // The question cannot be sent: the window must still close.
  m.refuse = true;
  gate.ask(record);
  EXPECT_EQ(decisions, std::vector<bool>{true});
  EXPECT_FALSE(gate.pending());

  // The main loop ends while a question is out; a late answer changes nothing.
  m.refuse = false;
  gate.ask(record);
  gate.release();
  EXPECT_EQ(decisions, (std::vector<bool>{true, true}));
  m.answer(bytes(R"([{"response":"cancel"}])"));
  gate.ask(record);
  EXPECT_EQ(decisions, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(m.sent.size(), 1u);
}

}  // namespace
}  // namespace ferrowind
