// The messenger against the stand-in engine: delivery to channel handlers, replies from any
// thread, the diagnostic lines, and sending in both forms.
#include "src/loop/messenger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/channels/engine_driver.h"
#include "tests/channels/test_support.h"

namespace ferrowind::channels_test {
namespace {

using internal::Bytes;
using internal::Expected;
using plugin::ResponseSender;

// Answers every message with its own bytes.
Expected<void> echo(const Bytes& message, std::shared_ptr<ResponseSender> sender) {
  sender->Send(message);
  return {};
}

// The engine frees a reply handle only when it is answered, and the application's future
// completes only then; a message sent without a handle has nothing to answer.
TEST(Messenger, MessageWithoutHandlerIsLoggedOnceAndAnsweredEmpty) {
  StdoutCapture out;
  EngineDriver driver(
      "send no%handler%s%n hex:01\n"
      "send removed hex:02\n"
      "post unanswerable hex:04\n"
      "send echo hex:03\n");
  auto& m = driver.Messenger();
  m.SetChannelHandler("echo", echo);
  m.SetChannelHandler("removed", echo);
  m.SetChannelHandler("removed", nullptr);
  m.SetChannelHandler("never-registered", nullptr);  // harmless
  ASSERT_EQ(driver.Start(), 0);
  // Messages are handled in order on the loop thread, so the third reply comes after the
  // first two messages were dealt with.
  ASSERT_TRUE(driver.WaitForReply(3));
  driver.Stop();

  EXPECT_EQ(out.Count("ferrowind: no handler found for channel no%handler%s%n\n"), 1u);
  EXPECT_EQ(out.Count("ferrowind: no handler found for channel removed\n"), 1u);
  EXPECT_EQ(out.Count("ferrowind: no handler found for channel unanswerable\n"), 1u);
  ASSERT_FALSE(driver.Reply(1).is_null());
  ASSERT_FALSE(driver.Reply(2).is_null());
  EXPECT_EQ(driver.Reply(1)["hex"], "");
  EXPECT_EQ(driver.Reply(2)["hex"], "");
  EXPECT_EQ(driver.Reply(3)["hex"], "03");
  ExpectNoViolations(driver);
}

TEST(Messenger, HandlerErrorIsLoggedAndItsReplyStillSent) {
  StdoutCapture out;
  EngineDriver driver("send fail%s%d text:hello\n");
  driver.Messenger().SetChannelHandler(
      "fail%s%d", [](const Bytes&, std::shared_ptr<ResponseSender> sender) -> Expected<void> {
        sender->Send(BytesOf("ok"));
        return internal::Fail("boom %s");
      });
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(1));
  driver.Stop();

  EXPECT_EQ(out.Count("ferrowind: handling message on channel fail%s%d failed: boom %s\n"), 1u);
  EXPECT_EQ(driver.Reply(1)["text"], "ok");
  ExpectNoViolations(driver);
}

TEST(Messenger, HandlerThatThrowsIsReportedAndTheHostGoesOn) {
  StdoutCapture out;
  StdoutCapture err(STDERR_FILENO);
  EngineDriver driver(
      "send throws hex:01\n"
      "send echo hex:02\n"
      "send fails hex:03\n"
      "send answers-then-fails hex:04\n");
  driver.Messenger().SetChannelHandler(
      "throws", [](const Bytes&, std::shared_ptr<ResponseSender>) -> Expected<void> {
        throw std::runtime_error("bad input");
      });
  driver.Messenger().SetChannelHandler("echo", echo);
  // A handler that returns an error without answering is answered the same way.
  driver.Messenger().SetChannelHandler(
      "fails", [](const Bytes&, std::shared_ptr<ResponseSender>) -> Expected<void> {
        return internal::Fail("refused");
      });
  driver.Messenger().SetChannelHandler(
      "answers-then-fails", [](const Bytes&, std::shared_ptr<ResponseSender> sender) -> Expected<void> {
        sender->Send({0x2a});
        return internal::Fail("refused after answering");
      });
  ASSERT_EQ(driver.Start(), 0);
  // The failed handlers' messages are answered at once, not at the shutdown.
  ASSERT_TRUE(driver.WaitForReply(1));
  ASSERT_TRUE(driver.WaitForReply(2));
  ASSERT_TRUE(driver.WaitForReply(3));
  ASSERT_TRUE(driver.WaitForReply(4));
  driver.Stop();

  EXPECT_EQ(out.Count("ferrowind: handling message on channel throws failed: bad input\n"), 1u);
  EXPECT_NE(err.Text().find("0# "), std::string::npos) << "no stack trace on standard error";
  EXPECT_EQ(driver.Reply(1).value("hex", "missing"), "");
  EXPECT_EQ(driver.Reply(3).value("hex", "missing"), "");
  EXPECT_EQ(driver.Reply(4).value("hex", "missing"), "2a");  // its own answer stays the one
  ExpectNoViolations(driver);
}

TEST(Messenger, MessagesStillUnansweredAtShutdownGetOneEmptyAnswer) {
  EngineDriver driver(
      "send held hex:01\n"
      "post held hex:02\n"
      "send echo hex:03\n");
  std::mutex mu;
  std::vector<std::shared_ptr<ResponseSender>> held;  // guarded by mu
  driver.Messenger().SetChannelHandler(
      "held", [&](const Bytes&, std::shared_ptr<ResponseSender> sender) -> Expected<void> {
        std::lock_guard lock(mu);
        held.push_back(std::move(sender));
        return {};
      });
  driver.Messenger().SetChannelHandler("echo", echo);
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(2));
  driver.Stop();
  EXPECT_EQ(driver.Reply(1).value("hex", "missing"), "");
  ASSERT_EQ(driver.Events("post_reply").size(), 1u);
  EXPECT_EQ(driver.Events("post_reply")[0]["hex"], "");
  // The handlers' replies come too late: dropped, never a second answer.
  std::lock_guard lock(mu);
  ASSERT_EQ(held.size(), 2u);
  for (auto& sender : held) sender->Send(BytesOf("late"));
  ExpectNoViolations(driver);
}

TEST(Messenger, RepliesFromOtherThreadsReachTheEngineOnceEach) {
  EngineDriver driver(
      "post echo hex:01\n"      // answered like every message, though nobody waits
      "send twice hex:02\n"     // answered twice: only the first reaches the engine
      "send later hex:03\n"
      "send later hex:04\n");
  std::mutex mu;
  std::vector<std::shared_ptr<ResponseSender>> held;  // guarded by mu
  auto& m = driver.Messenger();
  m.SetChannelHandler("echo", echo);
  m.SetChannelHandler("twice", [](const Bytes&, std::shared_ptr<ResponseSender> sender) -> Expected<void> {
    sender->Send(BytesOf("first"));
    sender->Send(BytesOf("second"));
    return {};
  });
  m.SetChannelHandler("later", [&](const Bytes&, std::shared_ptr<ResponseSender> sender) -> Expected<void> {
    std::lock_guard lock(mu);
    held.push_back(std::move(sender));
    return {};
  });
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mu);
    return held.size() == 2;
  }));
  // Both answered at once from two threads; their order is not fixed.
  std::thread a([&] { held[0]->Send(BytesOf("A")); });
  std::thread b([&] { held[1]->Send(BytesOf("B")); });
  a.join();
  b.join();
  for (int seq = 1; seq <= 3; ++seq) ASSERT_TRUE(driver.WaitForReply(seq)) << seq;
  driver.Stop();

  EXPECT_EQ(driver.Reply(1)["text"], "first");
  EXPECT_EQ(driver.Events("reply").size(), 3u);
  EXPECT_EQ(driver.Reply(2)["text"], "A");
  EXPECT_EQ(driver.Reply(3)["text"], "B");
  ExpectNoViolations(driver);  // includes no reply off the loop thread, none answered twice
}

TEST(Messenger, SendDeliversWithoutHandleAndFailsAfterShutdown) {
  EngineDriver driver("");
  ASSERT_EQ(driver.Start(), 0);
  auto sent = driver.Messenger().Send("host/out%s", BytesOf("hi"));
  ASSERT_TRUE(sent.has_value()) << sent.error().text();
  ASSERT_TRUE(WaitUntil([&] { return !driver.Events("message").empty(); }));
  driver.Stop();

  auto late = driver.Messenger().Send("host/out%s", BytesOf("late"));
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().text(), "failed to send message");

  auto messages = driver.Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["channel"], "host/out%s");
  EXPECT_EQ(messages[0]["text"], "hi");
  EXPECT_EQ(messages[0]["response_handle"], false);
  ExpectNoViolations(driver);
}

TEST(Messenger, SendWithReplyFromOtherThreadsGetsTheApplicationsReply) {
  EngineDriver driver(
      "reply host/ask text:pong\n"
      "post ready hex:\n");
  std::atomic<bool> ready = false;
  driver.Messenger().SetChannelHandler("ready", [&](const Bytes&, std::shared_ptr<ResponseSender>) -> Expected<void> {
    ready = true;
    return {};
  });
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(WaitUntil([&] { return ready.load(); }));

  struct Case {
    std::string channel;
    std::string reply;
  };
  const std::vector<Case> cases = {{"host/ask", "pong"}, {"host/ask", "pong"}, {"host/silent", ""}};
  std::vector<Expected<Bytes>> replies(cases.size(), internal::Fail("not run"));
  std::vector<std::thread> callers;
  for (size_t i = 0; i < cases.size(); ++i) {
    callers.emplace_back([&, i] { replies[i] = driver.Messenger().SendWithReply(cases[i].channel, BytesOf("ping")); });
  }
  for (auto& t : callers) t.join();
  driver.Stop();

  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(replies[i].has_value()) << cases[i].channel << ": " << replies[i].error().text();
    EXPECT_EQ(*replies[i], BytesOf(cases[i].reply)) << cases[i].channel;
  }
  for (const auto& message : driver.Events("message")) EXPECT_EQ(message["response_handle"], true);
  ExpectNoViolations(driver);  // every handle was released once and only after its reply
}

}  // namespace
}  // namespace ferrowind::channels_test
