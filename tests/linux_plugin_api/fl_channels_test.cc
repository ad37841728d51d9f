// The channels as a plugin uses them, over a messenger standing in for the application.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/linux_plugin_api/fl_test_util.h"
#include "tests/linux_plugin_api/recording_messenger.h"

namespace ferrowind::linux_plugin_api {
namespace {

using testing::HexBytes;
using testing::List;
using testing::TextBytes;
using testing::ToHex;

// gtest builds a new fixture for each test, so no channel handler or sent message carries over
// from one test to the next. Within a test the cases share one messenger and reuse the channel
// name "c", so handlers are taken off again between rounds.
class Channels : public ::testing::Test {
 protected:
  void TearDown() override {
    // The messenger holds the channels that hold it: its shutdown breaks the cycle.
    test_messenger_shutdown(messenger_);
    // Drops the fixture's own reference, after the shutdown, which still needs the object.
    g_object_unref(messenger_);
  }

  FlBinaryMessenger* messenger() { return FL_BINARY_MESSENGER(messenger_); }

  // Runs the main context until `done` or nothing is left to dispatch.
  static void RunUntil(const bool& done) {
    // FALSE makes the iteration non-blocking: it returns false when nothing was ready, so a
    // callback that never comes ends the loop instead of hanging the test. `done` is a reference
    // because the callback sets it during the loop. Callers that get no callback return a null
    // error, which the test's ASSERT_NE reports.
    while (!done && g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  TestMessenger* messenger_ = test_messenger_new();
};

// The caller owns the new codec; the tests hold it in a g_autoptr.
FlMethodCodec* NewCodec(bool json) {
  return json ? FL_METHOD_CODEC(fl_json_method_codec_new())
              : FL_METHOD_CODEC(fl_standard_method_codec_new());
}

// The value has a null payload and no destroy function, so there is nothing to free but the value
// itself. The caller owns it.
FlValue* NewCustom() { return fl_value_new_custom(129, nullptr, nullptr); }

// A custom value has no form in the standard or JSON codec, wherever a plugin puts it:
// every way of sending one fails with UNSUPPORTED_TYPE and the same message, and nothing
// is sent.
TEST_F(Channels, CustomValuesFailWithOneErrorOnEveryChannel) {
  struct Case {
    const char* name;
    // Sends a custom value and returns the error it got.
    std::function<GError*(FlBinaryMessenger*, bool json)> send;
  };
  // Turns a way of answering into a Case::send: it delivers a call to a method channel and lets
  // `respond` answer it from the handler. The inner lambda captures `respond` by value because it
  // is run long after respond_with has returned.
  auto respond_with = [](std::function<gboolean(FlMethodCall*, GError**)> respond) {
    return [respond](FlBinaryMessenger* messenger, bool json) {
      g_autoptr(FlMethodCodec) codec = NewCodec(json);
      g_autoptr(FlMethodChannel) channel = fl_method_channel_new(messenger, "c", codec);
      // The handler is a plain C function pointer and cannot capture, so the responder and the
      // place for its error travel through the user data pointer. The state is on the stack, which
      // needs test_messenger_deliver to run the handler before it returns.
      struct State {
        std::function<gboolean(FlMethodCall*, GError**)> respond;
        GError* error = nullptr;
      } state{respond};
      fl_method_channel_set_method_call_handler(
          channel,
          [](FlMethodChannel*, FlMethodCall* call, gpointer data) {
            auto* state = static_cast<State*>(data);
            EXPECT_FALSE(state->respond(call, &state->error));
          },
          &state, nullptr);
      // Both forms are a call of method "m" with null arguments. In the standard codec 07 01 6d is
      // a string of length 1 holding "m", and 00 is null.
      g_autoptr(GBytes) call =
          json ? TextBytes(R"({"method":"m","args":null})") : HexBytes("07 01 6d 00");
      test_messenger_deliver(TEST_MESSENGER(messenger), "c", call);
      // The handler holds a pointer to `state`, so it has to go before `state` leaves scope. The
      // error outlives it: the caller takes ownership.
      fl_method_channel_set_method_call_handler(channel, nullptr, nullptr, nullptr);
      return state.error;
    };
  };
  const Case cases[] = {
      {"method call answered with success", respond_with([](FlMethodCall* call, GError** error) {
         g_autoptr(FlValue) custom = NewCustom();
         return fl_method_call_respond_success(call, custom, error);
       })},
      {"method call answered with a response holding it nested",
       respond_with([](FlMethodCall* call, GError** error) {
         g_autoptr(FlValue) result = fl_value_new_map();
         // The _take form takes over the reference to the custom value, so it needs no g_autoptr.
         // Building the map and the response succeeds; the failure comes when the response is
         // encoded, on reaching the entry "k".
         fl_value_set_string_take(result, "k", NewCustom());
         g_autoptr(FlMethodResponse) response =
             FL_METHOD_RESPONSE(fl_method_success_response_new(result));
         return fl_method_call_respond(call, response, error);
       })},
      {"method call answered with error details",
       respond_with([](FlMethodCall* call, GError** error) {
         // The code and message are plain strings, so the details alone make the encoding fail.
         g_autoptr(FlValue) custom = NewCustom();
         return fl_method_call_respond_error(call, "code", "message", custom, error);
       })},
      {"method invoked with it",
       [](FlBinaryMessenger* messenger, bool json) {
         g_autoptr(FlMethodCodec) codec = NewCodec(json);
         g_autoptr(FlMethodChannel) channel = fl_method_channel_new(messenger, "c", codec);
         g_autoptr(FlValue) custom = NewCustom();
         // The callback needs the channel to call the finish function, and hands back the error
         // and the done flag through the same struct.
         struct State {
           FlMethodChannel* channel;
           GError* error = nullptr;
           bool done = false;
         } state{channel};
         fl_method_channel_invoke_method(
             channel, "m", custom, nullptr,
             [](GObject*, GAsyncResult* result, gpointer data) {
               auto* state = static_cast<State*>(data);
               g_autoptr(FlMethodResponse) response =
                   fl_method_channel_invoke_method_finish(state->channel, result, &state->error);
               EXPECT_EQ(response, nullptr);
               state->done = true;
             },
             &state);
         // The failure is reported through the async result, not by the invoke call, so the main
         // context has to run before `state.error` can be read. `state` must stay alive until
         // then.
         RunUntil(state.done);
         return state.error;
       }},
      {"event sent",
       [](FlBinaryMessenger* messenger, bool json) {
         g_autoptr(FlMethodCodec) codec = NewCodec(json);
         g_autoptr(FlEventChannel) channel = fl_event_channel_new(messenger, "c", codec);
         g_autoptr(FlValue) custom = NewCustom();
         GError* error = nullptr;
         // Sending an event reports an encoding failure at once through the return value and the
         // error argument, so no main context run is needed.
         EXPECT_FALSE(fl_event_channel_send(channel, custom, nullptr, &error));
         return error;
       }},
      {"stream error sent",
       [](FlBinaryMessenger* messenger, bool json) {
         g_autoptr(FlMethodCodec) codec = NewCodec(json);
         g_autoptr(FlEventChannel) channel = fl_event_channel_new(messenger, "c", codec);
         g_autoptr(FlValue) custom = NewCustom();
         GError* error = nullptr;
         EXPECT_FALSE(fl_event_channel_send_error(channel, "code", nullptr, custom, nullptr, &error));
         return error;
       }},
      {"basic message sent",
       [](FlBinaryMessenger* messenger, bool json) {
         // A basic message channel takes a message codec, not a method codec, so NewCodec does not
         // serve here.
         g_autoptr(FlMessageCodec) codec =
             json ? FL_MESSAGE_CODEC(fl_json_message_codec_new())
                  : FL_MESSAGE_CODEC(fl_standard_message_codec_new());
         g_autoptr(FlBasicMessageChannel) channel =
             fl_basic_message_channel_new(messenger, "c", codec);
         // Inside a list the custom value is met partway through encoding, after the list itself
         // was accepted.
         g_autoptr(FlValue) custom = List({NewCustom()});
         struct State {
           FlBasicMessageChannel* channel;
           GError* error = nullptr;
           bool done = false;
         } state{channel};
         fl_basic_message_channel_send(
             channel, custom, nullptr,
             [](GObject*, GAsyncResult* result, gpointer data) {
               auto* state = static_cast<State*>(data);
               g_autoptr(FlValue) reply =
                   fl_basic_message_channel_send_finish(state->channel, result, &state->error);
               EXPECT_EQ(reply, nullptr);
               state->done = true;
             },
             &state);
         RunUntil(state.done);
         return state.error;
       }},
      {"basic message answered",
       [](FlBinaryMessenger* messenger, bool json) {
         g_autoptr(FlMessageCodec) codec =
             json ? FL_MESSAGE_CODEC(fl_json_message_codec_new())
                  : FL_MESSAGE_CODEC(fl_standard_message_codec_new());
         g_autoptr(FlBasicMessageChannel) channel =
             fl_basic_message_channel_new(messenger, "c", codec);
         GError* error = nullptr;
         // The handler receives its channel as a parameter, so the error's address is all the user
         // data it needs.
         fl_basic_message_channel_set_message_handler(
             channel,
             [](FlBasicMessageChannel* channel, FlValue*,
                FlBasicMessageChannelResponseHandle* handle, gpointer data) {
               g_autoptr(FlValue) custom = NewCustom();
               EXPECT_FALSE(fl_basic_message_channel_respond(channel, handle, custom,
                                                             static_cast<GError**>(data)));
             },
             &error, nullptr);
         g_autoptr(GBytes) message = json ? TextBytes("null") : HexBytes("00");
         test_messenger_deliver(TEST_MESSENGER(messenger), "c", message);
         // `error` is a local whose address the handler holds, so the handler is removed before
         // the function returns.
         fl_basic_message_channel_set_message_handler(channel, nullptr, nullptr, nullptr);
         return error;
       }},
  };
  for (bool json : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (json ? " (JSON)" : " (standard)"));
      // The messenger is shared by all rounds, so the count is compared with the one before this
      // round.
      const size_t sent_before = test_messenger_sent(messenger_).size();
      g_autoptr(GError) error = c.send(messenger(), json);
      // ASSERT, not EXPECT: the checks below dereference the error.
      ASSERT_NE(error, nullptr);
      EXPECT_TRUE(
          g_error_matches(error, FL_MESSAGE_CODEC_ERROR, FL_MESSAGE_CODEC_ERROR_UNSUPPORTED_TYPE))
          << g_quark_to_string(error->domain) << " " << error->code;
      EXPECT_STREQ(error->message, "Custom value not implemented");
      EXPECT_EQ(test_messenger_sent(messenger_).size(), sent_before);
    }
  }
}

// A success made with NULL goes out as the null value, by every way of answering.
TEST_F(Channels, NullSuccessResultIsSentAsNull) {
  struct Case {
    const char* name;
    std::function<gboolean(FlMethodCall*)> respond;
  };
  const Case cases[] = {
      {"respond_success(NULL)",
       [](FlMethodCall* call) { return fl_method_call_respond_success(call, nullptr, nullptr); }},
      {"respond with success_response_new(NULL)",
       [](FlMethodCall* call) {
         // The response keeps the missing result as NULL, as the next check shows; it becomes the
         // null value only on the way out.
         g_autoptr(FlMethodSuccessResponse) response = fl_method_success_response_new(nullptr);
         EXPECT_EQ(fl_method_success_response_get_result(response), nullptr);
         return fl_method_call_respond(call, FL_METHOD_RESPONSE(response), nullptr);
       }},
  };
  for (bool json : {false, true}) {
    g_autoptr(FlMethodCodec) codec = NewCodec(json);
    g_autoptr(FlMethodChannel) channel = fl_method_channel_new(messenger(), "c", codec);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (json ? " (JSON)" : " (standard)"));
      // Setting a handler replaces the one of the previous case, so one channel serves both cases.
      // The user data points into `cases`, which outlives the loops.
      fl_method_channel_set_method_call_handler(
          channel,
          [](FlMethodChannel*, FlMethodCall* call, gpointer data) {
            EXPECT_TRUE((*static_cast<const std::function<gboolean(FlMethodCall*)>*>(data))(call));
          },
          const_cast<std::function<gboolean(FlMethodCall*)>*>(&c.respond), nullptr);
      g_autoptr(GBytes) call =
          json ? TextBytes(R"({"method":"m","args":null})") : HexBytes("07 01 6d 00");
      // A JSON success is an array of one element, here [null]. In the standard codec the first 00
      // marks success and the second is the null value.
      EXPECT_EQ(test_messenger_deliver(messenger_, "c", call),
                json ? ToHex({'[', 'n', 'u', 'l', 'l', ']'}) : "00 00");
    }
    fl_method_channel_set_method_call_handler(channel, nullptr, nullptr, nullptr);
  }
}

// A JSON call without "args" reaches the handler with none at all.
TEST_F(Channels, JsonCallWithoutArgsHasNoArguments) {
  struct Case {
    const char* call;
    const char* args;  // NULL: fl_method_call_get_args gives NULL
  };
  const Case cases[] = {
      {R"({"method":"m"})", nullptr},
      {R"({"method":"m","args":null})", "null"},
      {R"({"method":"m","args":{"a":1}})", "{a: 1}"},
  };
  // One channel and one handler serve the three calls; the handler leaves what it saw in `seen`,
  // overwritten by each delivery.
  g_autoptr(FlJsonMethodCodec) codec = fl_json_method_codec_new();
  g_autoptr(FlMethodChannel) channel =
      fl_method_channel_new(messenger(), "c", FL_METHOD_CODEC(codec));
  std::string seen;
  fl_method_channel_set_method_call_handler(
      channel,
      [](FlMethodChannel*, FlMethodCall* call, gpointer data) {
        // The arguments belong to the call, so they are not released here. "(NULL)" stands for no
        // value at all, which keeps the first case apart from the second, where a null value
        // prints as "null".
        FlValue* args = fl_method_call_get_args(call);
        *static_cast<std::string*>(data) = args != nullptr ? testing::TextOf(args) : "(NULL)";
        // Echoes the arguments; for the call without "args" this passes NULL, which is a valid
        // success result.
        fl_method_call_respond_success(call, args, nullptr);
      },
      &seen, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    g_autoptr(GBytes) call = TextBytes(c.call);
    std::string answer = test_messenger_deliver(messenger_, "c", call);
    EXPECT_EQ(seen, c.args != nullptr ? c.args : "(NULL)");
    EXPECT_NE(answer, "(none)");
  }
  // `seen` is declared after the channel and so destroyed before it; the handler pointing to it
  // must be gone by then.
  fl_method_channel_set_method_call_handler(channel, nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace ferrowind::linux_plugin_api
