// The basic message channel against the stand-in engine with the standard message codec.
#include "plugin/basic_message_channel.h"

#include <gtest/gtest.h>

#include "plugin/standard_message_codec.h"
#include "tests/channels/engine_driver.h"
#include "tests/channels/test_support.h"

namespace ferrowind::channels_test {
namespace {

using internal::Bytes;
using internal::Expected;
using plugin::ChannelValue;

// Each test scripts the application's sends as a scenario, lets an EngineDriver play them through
// a real messenger, and judges the channel by the replies in the transcript, the captured output
// lines and the results of its own sends. Handlers are registered before Start. Most checks wait
// for Stop, which joins the loop thread, so nothing is still being handled there when they run.
const plugin::StandardMessageCodec codec;

// A raw channel that answers with the message's bytes; its reply shows that every message
// sent before it on the loop thread has been dealt with.
Expected<void> echo(const Bytes& message, std::shared_ptr<plugin::ResponseSender> sender) {
  sender->Send(message);
  return {};
}

TEST(BasicMessageChannel, WithoutHandlerMessagesAreIgnored) {
  StdoutCapture out;
  EngineDriver driver(
      "send test/b stdmessage:\"hi\"\n"
      "send test/b hex:ff\n"  // not even decoded
      "send echo hex:01\n");
  auto channel = plugin::NewBasicMessageChannel(driver.Messenger(), "test/b", codec);
  driver.Messenger().SetChannelHandler("echo", echo);
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(3));
  driver.Stop();

  // Nothing handles them, but the engine frees each handle only with its answer: an empty
  // one, given when the engine shuts down.
  EXPECT_EQ(driver.Reply(1).value("hex", "missing"), "");
  EXPECT_EQ(driver.Reply(2).value("hex", "missing"), "");
  EXPECT_EQ(out.Count("ferrowind: "), 0u) << out.Text();
  ExpectNoViolations(driver);
}

TEST(BasicMessageChannel, HandlerRepliesAndFailuresGoToTheMessenger) {
  StdoutCapture out;
  EngineDriver driver(
      "send test/b stdmessage:\"hi\"\n"
      "send test/b stdmessage:\"fail\"\n"
      "send test/b stdmessage:\"json\"\n"
      "send test/b hex:ff\n"
      "send echo hex:01\n");
  auto channel = plugin::NewBasicMessageChannel(driver.Messenger(), "test/b", codec);
  driver.Messenger().SetChannelHandler("echo", echo);
  const ChannelValue unencodable = plugin::JsonDocument{{"a", 1}};
  channel.HandleFunc([&](const ChannelValue& message) -> Expected<ChannelValue> {
    if (message == ChannelValue("fail")) return internal::Fail("boom");
    if (message == ChannelValue("json")) return unencodable;
    return ChannelValue(plugin::ChannelList{message, message});
  });
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(1));
  ASSERT_TRUE(driver.WaitForReply(5));
  driver.Stop();

  auto reply = codec.DecodeMessage(FromHex(driver.Reply(1)["hex"].get<std::string>()));
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  EXPECT_EQ(*reply, ChannelValue(plugin::ChannelList{"hi", "hi"}));

  const std::string prefix = "ferrowind: handling message on channel test/b failed: ";
  EXPECT_EQ(out.Count(prefix + "handler for incoming basic message failed: boom\n"), 1u);
  EXPECT_EQ(out.Count(prefix + "failed to encode outgoing reply: " + codec.EncodeMessage(unencodable).error().text() +
                      "\n"),
            1u);
  EXPECT_EQ(out.Count(prefix + "failed to decode incoming message: " + codec.DecodeMessage(Bytes{0xff}).error().text() +
                      "\n"),
            1u);
  // The failed ones are answered once, empty, when the engine shuts down.
  for (int seq = 2; seq <= 4; ++seq) EXPECT_EQ(driver.Reply(seq).value("hex", "missing"), "") << seq;
  ExpectNoViolations(driver);
}

TEST(BasicMessageChannel, SendDeliversTheValueAndReportsFailures) {
  EngineDriver driver("");
  auto channel = plugin::NewBasicMessageChannel(driver.Messenger(), "test/b", codec);
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(channel.Send(ChannelValue("resumed")).has_value());
  ASSERT_TRUE(WaitUntil([&] { return !driver.Events("message").empty(); }));

  // The value fails at encoding, before anything is sent, although the engine is still running.
  auto unencodable = channel.Send(plugin::JsonDocument{{"a", 1}});
  ASSERT_FALSE(unencodable.has_value());
  EXPECT_TRUE(unencodable.error().text().starts_with("failed to encode outgoing message: "))
      << unencodable.error().text();
  driver.Stop();

  // This value does encode, so with the engine shut down the error comes from the messenger, and
  // the channel puts its own context in front.
  auto late = channel.Send(ChannelValue("late"));
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().text(), "failed to send outgoing message: failed to send message");

  auto messages = driver.Events("message");
  // A count of one shows that neither failed send reached the application.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(codec.DecodeMessage(FromHex(messages[0]["hex"].get<std::string>())), ChannelValue("resumed"));
}

}  // namespace
}  // namespace ferrowind::channels_test
