// The method channel against the stand-in engine with the standard method codec: dispatch,
// envelopes, the log lines, the fault guard and registration changes.
#include "plugin/method_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "plugin/error.h"
#include "plugin/standard_method_codec.h"
#include "tests/channels/engine_driver.h"
#include "tests/channels/test_support.h"

namespace ferrowind::channels_test {
namespace {

using internal::Expected;
using plugin::ChannelList;
using plugin::ChannelValue;

// Shared by every test here: the channels encode with it and the assertions decode with it. It is
// const and the handler threads use it as well as the test thread.
const plugin::StandardMethodCodec codec;

// The reply of scenario send `seq` decoded as an envelope.
Expected<ChannelValue> Envelope(const EngineDriver& driver, int seq) {
  // Sends count from 1 in the order of the scenario lines. The reply must already have arrived,
  // because the "hex" member is read as a string without a check. An error envelope comes back as
  // an Expected without a value, its failure holding the FlutterError.
  return codec.DecodeEnvelope(FromHex(driver.Reply(seq)["hex"].get<std::string>()));
}

// Ignores its arguments, so a reply of "ok" shows only that the call reached a handler.
Expected<ChannelValue> Ok(const ChannelValue&) { return ChannelValue("ok"); }

// Zero or fewer times gives an empty string. Repeating the four hex digits "0c01" 600 times gives
// 2400 digits, that is 1200 bytes of message.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The channel name contains "%s" on purpose: the expected log lines hold it unchanged, so a name
// used as a format string would make the counts fail.
TEST(MethodChannel, UnregisteredMethodIsLoggedAndAnsweredEmpty) {
  // Declared before the driver and therefore destroyed after it, so whatever the channel and the
  // driver print while they are torn down still goes into the capture.
  StdoutCapture out;
  EngineDriver driver(
      "send test/m%s stdmethod:missing\n"
      "send test/m%s stdmethod:removed\n"
      "send test/m%s stdmethod:known\n");
  auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m%s", codec);
  channel.HandleFunc("known", Ok);
  channel.HandleFunc("removed", Ok);
  // A null handler takes the registration away, so this method must then behave exactly like
  // "missing", which never had one.
  channel.HandleFunc("removed", nullptr);
  ASSERT_EQ(driver.Start(), 0);
  // The replies have to be seen before Stop, since the shutdown answers pending calls too and
  // would hide a call that the channel had left open.
  for (int seq = 1; seq <= 3; ++seq) ASSERT_TRUE(driver.WaitForReply(seq)) << seq;
  driver.Stop();

  EXPECT_EQ(out.Count("ferrowind: no method handler registered for method 'missing' on channel 'test/m%s'\n"), 1u);
  EXPECT_EQ(out.Count("ferrowind: no method handler registered for method 'removed' on channel 'test/m%s'\n"), 1u);
  EXPECT_EQ(driver.Reply(1)["hex"], "");
  EXPECT_EQ(driver.Reply(2)["hex"], "");
  EXPECT_EQ(Envelope(driver, 3), ChannelValue("ok"));  // the channel keeps working
  ExpectNoViolations(driver);
}

// A failure returned by a handler must reach the application as an error envelope and the log as
// one line. The code comes from a plugin::Error if there is one, even inside a wrapping failure,
// and is "error" otherwise; the message is the whole text.
TEST(MethodChannel, HandlerErrorsBecomeErrorEnvelopes) {
  struct Case {
    std::string method;
    internal::Failure failure;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"plain", internal::Failure("boom"), "error"},
      {"coded", plugin::Error{"bad input", "bad_args"}.AsFailure(), "bad_args"},
      {"wrapped", internal::Failure::Wrap("failed to read", plugin::Error{"bad input", "bad_args"}.AsFailure()),
       "bad_args"},
  };
  std::string scenario;
  for (const auto& c : cases) scenario += "send test/m stdmethod:" + c.method + "\n";
  StdoutCapture out;
  EngineDriver driver(scenario);
  auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
  for (const auto& c : cases) {
    // The failure is copied into the closure, so each handler owns the one it returns and can
    // return it again on a later call.
    channel.HandleFuncSync(c.method, [failure = c.failure](const ChannelValue&) -> Expected<ChannelValue> {
      return std::unexpected(failure);
    });
  }
  ASSERT_EQ(driver.Start(), 0);
  // Cases count from 0 and replies from 1: "plain" is case 0 and reply 1, "wrapped" is case 2 and
  // reply 3.
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_TRUE(driver.WaitForReply(static_cast<int>(i + 1)));
  driver.Stop();

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.method);
    EXPECT_EQ(out.Count("ferrowind: handler for method '" + c.method + "' on channel 'test/m' returned an error: " +
                        c.failure.text() + "\n"),
              1u);
    auto envelope = Envelope(driver, static_cast<int>(i + 1));
    ASSERT_FALSE(envelope.has_value());
    const auto* error = envelope.error().As<plugin::FlutterError>();
    // Stops the test here, because the checks below dereference the pointer; As gives null when
    // the failure holds no FlutterError.
    ASSERT_NE(error, nullptr) << envelope.error().text();
    EXPECT_EQ(error->Code, c.code);
    EXPECT_EQ(error->Message, c.failure.text());
    EXPECT_TRUE(error->Details.IsNull());
  }
  ExpectNoViolations(driver);
}

// Each name is registered twice, the second time with the other kind of handler. Both the function
// and the thread it runs on must follow the second registration: the loop thread for sync, another
// one for async.
TEST(MethodChannel, ReplacingARegistrationReplacesItsSyncFlag) {
  EngineDriver driver(
      "send test/m stdmethod:toSync\n"
      "send test/m stdmethod:toAsync\n");
  auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
  std::mutex mu;
  std::map<std::string, std::thread::id> ranOn;  // guarded by mu
  auto recorder = [&](std::string name) {
    // The name is copied because the recorder's parameter is gone once it returns, while the mutex
    // and the map outlive that call and are used by reference.
    return [&, name](const ChannelValue&) -> Expected<ChannelValue> {
      std::lock_guard lock(mu);
      ranOn[name] = std::this_thread::get_id();
      return ChannelValue(name);
    };
  };
  channel.HandleFunc("toSync", recorder("old"));
  channel.HandleFuncSync("toSync", recorder("toSync"));
  channel.HandleFuncSync("toAsync", recorder("old"));
  channel.HandleFunc("toAsync", recorder("toAsync"));
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(1));
  ASSERT_TRUE(driver.WaitForReply(2));
  driver.Stop();

  EXPECT_EQ(Envelope(driver, 1), ChannelValue("toSync"));
  EXPECT_EQ(Envelope(driver, 2), ChannelValue("toAsync"));
  std::lock_guard lock(mu);
  EXPECT_EQ(ranOn.count("old"), 0u);
  // Indexing the map adds an empty thread id for a name that never ran, which would also differ
  // from the loop thread; the envelope checks above are what show that both handlers ran.
  EXPECT_EQ(ranOn["toSync"], driver.LoopThreadId());
  EXPECT_NE(ranOn["toAsync"], driver.LoopThreadId());
  ExpectNoViolations(driver);
}

// A throw must not end the process or the channel. It is tried on the loop thread and on a handler
// thread, and with a thrown int, which has no what() text and is described by its type instead.
TEST(MethodChannel, HandlerThatThrowsIsAnsweredWithItsErrorAndTheNextCallServed) {
  struct Case {
    std::string name;
    bool sync;
    std::function<void()> fault;
    std::string description;
  };
  const std::vector<Case> cases = {
      {"sync", true, [] { throw std::runtime_error("kaboom"); }, "kaboom"},
      {"async", false, [] { throw std::runtime_error("kaboom"); }, "kaboom"},
      {"not an exception class", false, [] { throw 42; }, "exception of type int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These outlive the captures below, whose files are removed when they are destroyed.
    std::string outText, errText;
    const std::string recovered =
        "ferrowind: recovered from panic while handling call for method 'flaky' on channel 'test/m': " +
        c.description + "\n";
    EngineDriver driver(
        "send test/m stdmethod:flaky \"fail\"\n"
        "send test/m stdmethod:flaky \"ok\"\n");
    auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
    plugin::MethodHandlerFn flaky = [&](const ChannelValue& args) -> Expected<ChannelValue> {
      // Only the first send carries "fail", so the same handler throws once and then serves the
      // second call.
      if (args == ChannelValue("fail")) c.fault();
      return ChannelValue("served");
    };
    if (c.sync) {
      channel.HandleFuncSync("flaky", flaky);
    } else {
      channel.HandleFunc("flaky", flaky);
    }
    {
      // Failures are reported once the output is no longer captured.
      StdoutCapture out;
      StdoutCapture err(STDERR_FILENO);
      if (driver.Start() == 0) {
        // The result is not checked here, where a failure message would be captured; a missing
        // second reply shows up below as a null Reply(2).
        driver.WaitForReply(2);
        // The stack trace follows the recovery line, from the failing thread.
        WaitUntil([&] { return out.Count(recovered) == 1 && err.Text().find("0# ") != std::string::npos; });
      }
      driver.Stop();
      outText = out.Text();
      errText = err.Text();
    }

    EXPECT_NE(outText.find(recovered), std::string::npos) << outText;
    // First and last position agree when the line occurs once, but also when it is absent (both
    // npos), so the check above is needed as well.
    EXPECT_EQ(outText.find(recovered), outText.rfind(recovered)) << "more than one recovery line";
    EXPECT_NE(errText.find("0# "), std::string::npos) << "no stack trace on standard error";
    // The application's call completes with the fault rather than waiting until shutdown.
    auto thrown = Envelope(driver, 1);
    ASSERT_FALSE(thrown.has_value());
    const auto* error = thrown.error().As<plugin::FlutterError>();
    ASSERT_NE(error, nullptr) << thrown.error().text();
    EXPECT_EQ(error->Code, "error");
    EXPECT_EQ(error->Message, c.description);
    ASSERT_FALSE(driver.Reply(2).is_null());
    EXPECT_EQ(Envelope(driver, 2), ChannelValue("served"));
    ExpectNoViolations(driver);
  }
}

// A call that cannot be read is answered empty at once ("not implemented" to the
// application), so that its future completes; the channel then serves the next call.
TEST(MethodChannel, UndecodableCallIsLoggedAndAnsweredEmpty) {
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "hex:"},
      {"garbage", "hex:ff00"},
      {"method name that is no text", "hex:0300000000"},
      {"arguments nested past the limit", "hex:0703616263" + repeated("0c01", 600) + "00"},
      {"arguments cut short", "hex:070361626307"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StdoutCapture out;
    EngineDriver driver("send test/m " + c.message + "\nsend test/m stdmethod:known\n");
    auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
    channel.HandleFuncSync("known", Ok);
    channel.HandleFunc("abc", Ok);
    ASSERT_EQ(driver.Start(), 0);
    ASSERT_TRUE(driver.WaitForReply(1));
    ASSERT_TRUE(driver.WaitForReply(2));
    driver.Stop();
    // The default tells a reply without a "hex" member, which would read "missing", from one that
    // arrived with no bytes.
    EXPECT_EQ(driver.Reply(1).value("hex", "missing"), "");
    EXPECT_EQ(Envelope(driver, 2), ChannelValue("ok"));
    // Only the common part of the line is counted, as the decoder's own error text may differ from
    // case to case.
    EXPECT_EQ(out.Count("failed to decode incoming message"), 1u) << out.Text();
    ExpectNoViolations(driver);
  }
}

TEST(MethodChannel, UnencodableReplyIsLoggedAndAnsweredEmpty) {
  StdoutCapture out;
  EngineDriver driver("send test/m stdmethod:json\n");
  auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
  const ChannelValue unencodable = plugin::JsonDocument{{"a", 1}};
  channel.HandleFuncSync("json", [&](const ChannelValue&) -> Expected<ChannelValue> { return unencodable; });
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(1));
  driver.Stop();

  // The codec is asked directly for its error, so the expected log line follows the codec's
  // wording instead of repeating it here.
  auto expected = codec.EncodeSuccessEnvelope(unencodable);
  ASSERT_FALSE(expected.has_value()) << "the standard codec should refuse a JSON document";
  EXPECT_EQ(out.Count("ferrowind: failed to encode success envelope for method 'json' on channel 'test/m', error: " +
                      expected.error().text() + "\n"),
            1u);
  EXPECT_EQ(driver.Reply(1)["hex"], "");
  ExpectNoViolations(driver);
}

// The catch-all serves methods without a handler of their own and gets the method name along with
// the arguments, whereas a named handler gets the arguments alone.
TEST(MethodChannel, CatchAllHandlerReceivesTheWholeCall) {
  EngineDriver driver(
      "send test/m stdmethod:pick {\"type\":\"image\"}\n"
      "send test/m stdmethod:known\n");
  auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
  channel.HandleFunc("known", Ok);
  channel.CatchAllHandleFunc([&](const ChannelValue& whole) -> Expected<ChannelValue> {
    const auto* call = whole.If<plugin::MethodCallRef>();
    if (call == nullptr || !call->call) return internal::Fail("not a method call");
    // Name and arguments go back as a two-element list, so the envelope shows both parts. Had
    // "known" come here as well, its reply would be such a list and not "ok".
    return ChannelValue(ChannelList{call->call->Method, call->call->Arguments});
  });
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(1));
  ASSERT_TRUE(driver.WaitForReply(2));
  driver.Stop();

  plugin::ChannelMap args;
  args[ChannelValue("type")] = ChannelValue("image");
  EXPECT_EQ(Envelope(driver, 1), ChannelValue(ChannelList{"pick", args}));
  EXPECT_EQ(Envelope(driver, 2), ChannelValue("ok"));
  ExpectNoViolations(driver);
}

TEST(MethodChannel, AsynchronousCallsRunAtTheSameTime) {
  EngineDriver driver(
      "send test/m stdmethod:meet\n"
      "send test/m stdmethod:meet\n");
  auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
  std::mutex mu;
  std::condition_variable cv;
  int arrived = 0;  // guarded by mu
  // Each call waits for the other: calls run one after another would never meet.
  channel.HandleFunc("meet", [&](const ChannelValue&) -> Expected<ChannelValue> {
    std::unique_lock lock(mu);
    ++arrived;
    cv.notify_all();
    // Waiting releases the mutex, which lets the second call in. The first call counts 1 and
    // waits; the second counts 2, notifies and passes at once, and the first wakes to find 2. The
    // time limit turns serialised calls into an error reply instead of a hang.
    if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == 2; })) {
      return internal::Fail("calls were serialised");
    }
    return ChannelValue("met");
  });
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(1));
  ASSERT_TRUE(driver.WaitForReply(2));
  driver.Stop();

  EXPECT_EQ(Envelope(driver, 1), ChannelValue("met"));
  EXPECT_EQ(Envelope(driver, 2), ChannelValue("met"));
}

TEST(MethodChannel, UndecodableCallIsLoggedByTheMessengerAndAnsweredEmptyAtOnce) {
  StdoutCapture out;
  EngineDriver driver(
      "send test/m hex:ff\n"
      "send test/m stdmethod:known\n");
  auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
  channel.HandleFuncSync("known", Ok);
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(driver.WaitForReply(1));  // before the shutdown, which would answer it too
  ASSERT_TRUE(driver.WaitForReply(2));
  driver.Stop();

  // Decoding the same byte directly yields the error text that the messenger's log line must end
  // with.
  auto decoded = codec.DecodeMethodCall(internal::Bytes{0xff});
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(out.Count("ferrowind: handling message on channel test/m failed: failed to decode incoming message: " +
                      decoded.error().text() + "\n"),
            1u);
  EXPECT_EQ(driver.Reply(1).value("hex", "missing"), "");
  ExpectNoViolations(driver);
}

TEST(MethodChannel, InvokeMethodSendsTheCallAndReportsFailures) {
  EngineDriver driver("");
  auto channel = plugin::NewMethodChannel(driver.Messenger(), "test/m", codec);
  ASSERT_EQ(driver.Start(), 0);
  ASSERT_TRUE(channel.InvokeMethod("hello", ChannelValue(int32_t{7})).has_value());
  ASSERT_TRUE(WaitUntil([&] { return !driver.Events("message").empty(); }));

  auto unencodable = channel.InvokeMethod("hello", plugin::JsonDocument{{"a", 1}});
  ASSERT_FALSE(unencodable.has_value());
  EXPECT_TRUE(unencodable.error().text().starts_with("failed to encode methodcall: ")) << unencodable.error().text();
  driver.Stop();

  // A null argument can be encoded, so this failure comes from sending after the shutdown and
  // carries the other prefix.
  auto late = channel.InvokeMethod("hello", ChannelValue());
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().text(), "failed to send methodcall: failed to send message");

  auto messages = driver.Events("message");
  // One message out of three calls: neither the unencodable call nor the late one reached the
  // engine.
  ASSERT_EQ(messages.size(), 1u);
  auto call = codec.DecodeMethodCall(FromHex(messages[0]["hex"].get<std::string>()));
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(*call, (plugin::MethodCall{"hello", ChannelValue(int32_t{7})}));
  EXPECT_EQ(messages[0]["response_handle"], false);
}

}  // namespace
}  // namespace ferrowind::channels_test
