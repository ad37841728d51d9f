// The "flutter/textinput" protocol against the stand-in engine: the application's calls, the
// envelopes they get, and the editing states the host sends back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/textinput/textinput.h"
#include "tests/channels/engine_driver.h"
#include "tests/channels/test_support.h"

namespace ferrowind {
namespace {

using channels_test::EngineDriver;
using channels_test::ExpectNoViolations;
using channels_test::HexOf;
using channels_test::StdoutCapture;

// A scenario send of a JSON method call; ARGS is JSON text.
std::string call(const std::string& method, const std::string& args = "") {
  // An empty args means that the call carries no arguments at all, not an empty JSON text.
  // call("TextInput.show") gives "jsonmethod:TextInput.show", while call("TextInput.setClient",
  // "[3,{}]") gives "jsonmethod:TextInput.setClient [3,{}]", the space parting the two.
  return "jsonmethod:" + method + (args.empty() ? "" : " " + args);
}

// The state object the host sends, with the members it always writes the same way.
std::string state(const std::string& text, int base, int extent) {
  // The text is pasted in without escaping, so it must hold nothing that JSON would escape: no
  // quote, backslash or control character. The result is compared as a string, so the order of the
  // members and the absence of spaces are part of the expectation. The composing range is fixed at
  // 0, 0, which suits cases whose call gives no composing range.
  return "{\"text\":\"" + text + "\",\"selectionBase\":" + std::to_string(base) +
         ",\"selectionExtent\":" + std::to_string(extent) +
         ",\"selectionAffinity\":\"TextAffinity.downstream\",\"selectionIsDirectional\":false,"
         "\"composingBase\":0,\"composingExtent\":0}";
}

// The identifier comes as JSON text rather than as a number, so that 3 and 1.5 stand in the
// message exactly as the application wrote them.
std::string update(const std::string& client, const std::string& text, int base, int extent) {
  return "{\"method\":\"TextInputClient.updateEditingState\",\"args\":[" + client + "," +
         state(text, base, extent) + "]}";
}

// dump() quotes and escapes the message, which matters for messages that name a member: the quotes
// around "inputType" must appear as \" in the envelope. The third element, the details, is null.
std::string errorEnvelope(const std::string& message) {
  return "[\"error\"," + nlohmann::json(message).dump() + ",null]";
}

// Success with no result is a one-element array holding null; an error envelope has three
// elements, so the two cannot be mistaken for each other.
const std::string ok = "[null]";
// Opens the cases that need a selected client, since an editing state is refused without one. The
// 3 comes back as the first argument of the host's updates, hence update("3", ...).
const std::string setClient3 = call("TextInput.setClient", "[3,{}]");

// A call is known by its place: element i of a case's calls is line i + 1 of the scenario, and its
// answer is looked up under i + 1.
struct Call {
  // Goes into a "send" line of the scenario as it stands, so it must not hold a line break, which
  // would end that line early.
  std::string payload;
  // The reply's text; "" for an empty reply, none when no reply may come.
  std::optional<std::string> reply;
};

// One case is a whole session: its calls run in order against one plugin, so a client set by an
// early call is still selected for the later ones. What is sent and what is printed is checked for
// the session, not call by call.
struct ProtocolCase {
  const char* name;
  std::vector<Call> calls;
  // Compared whole and in order, so an empty list demands that the host sent nothing on the
  // channel.
  std::vector<std::string> wantSent;   // messages the host sends on "flutter/textinput"
  // Pieces of the output rather than full lines: each is searched for after the end of the one
  // found before it. An empty list is stricter and demands that nothing was printed.
  std::vector<std::string> wantLines;  // lines the host prints, in order
};

// googletest finds this by the type's namespace and shows the name beside the case's number;
// without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own: the driver, the plugin and the capture are made inside the test body,
// so no client or output is carried from one case to the next.
class Protocol : public testing::TestWithParam<ProtocolCase> {};

// Turns the calls into a scenario, runs it to the end, and only then compares answers, messages
// and output. The answers are checked first, since a wrong one usually explains the differences
// that follow.
TEST_P(Protocol, AnswersAndSends) {
  const ProtocolCase& c = GetParam();
  // Made before the driver and the plugin, so that what these print while starting is captured
  // too; a case without wantLines counts on seeing all of it.
  StdoutCapture out;
  std::string scenario;
  // The order of these lines gives the calls their numbers, counted from 1.
  for (const Call& k : c.calls) scenario += "send flutter/textinput " + k.payload + "\n";
  EngineDriver driver(scenario);
  // Declared after the driver and so destroyed before it, while the object that handed out its
  // messenger still exists.
  textinputPlugin plugin;
  // Both steps of the setup come before Start, so that the handlers are in place when the first
  // call of the scenario arrives.
  ASSERT_TRUE(plugin.InitPlugin(driver.Messenger()));
  // The null pointer stands for the GLFW window: these cases run without one.
  ASSERT_TRUE(plugin.InitPluginGLFW(nullptr));
  ASSERT_EQ(driver.Start(), 0);
  // Replies may arrive in any order (asynchronous handlers answer from their own threads).
  for (size_t i = 0; i < c.calls.size(); ++i) {
    // A call that must stay unanswered is not waited for, since its empty answer comes no sooner
    // than the shutdown.
    if (c.calls[i].reply) {
      ASSERT_TRUE(driver.WaitForReply(static_cast<int>(i) + 1)) << "call " << i + 1;
    }
  }
  // Has to come before the checks: the empty answer to an unanswered call is given at shutdown,
  // and after it the record no longer grows while it is read.
  driver.Stop();

  for (size_t i = 0; i < c.calls.size(); ++i) {
    // A null value here means that no answer was recorded under this number.
    const nlohmann::json reply = driver.Reply(static_cast<int>(i) + 1);
    if (!c.calls[i].reply) {
      // Left unanswered by the handler: the one empty answer the host gives at shutdown.
      EXPECT_EQ(reply.value("hex", "missing"), "") << "call " << i + 1 << ": " << reply.dump();
    } else if (reply.is_null()) {
      // Fails without leaving the test, so the remaining calls, the messages and the output are
      // still compared.
      ADD_FAILURE() << "call " << i + 1 << " not answered";
    } else {
      // An answer recorded without a text is replaced by its bytes in hex, so that the comparison
      // fails with something readable. An expected "" passes for an empty answer, which is how a
      // call without a handler or one that cannot be decoded is checked.
      EXPECT_EQ(reply.value("text", "<not UTF-8: " + reply.value("hex", "") + ">"),
                *c.calls[i].reply)
          << "call " << i + 1;
    }
  }
  std::vector<std::string> sent;
  for (const auto& m : driver.Events("message")) {
    // Messages on other channels are passed over. One without a text counts as "", so it still
    // takes a place in the list and makes the comparison fail instead of vanishing.
    if (m["channel"] == "flutter/textinput") sent.push_back(m.value("text", ""));
  }
  EXPECT_EQ(sent, c.wantSent);

  const std::string text = out.Text();
  // The place where the next search starts. Moving it past each find enforces the order and makes
  // a repeated entry need a repeated line: the three "clientConf" of SetClientConfWrongTypes are
  // met by three separate reports, not by one found three times.
  size_t at = 0;
  for (const std::string& line : c.wantLines) {
    const size_t found = text.find(line, at);
    if (found == std::string::npos) {
      // The start of the search stays where it was, so one missing line does not make the later
      // ones look missing as well.
      ADD_FAILURE() << "missing line: " << line << "\nin:\n" << text;
    } else {
      at = found + line.size();
    }
  }
  // The loop above passes trivially for an empty list, so silence needs a check of its own.
  if (c.wantLines.empty()) {
    EXPECT_EQ(text, "");
  }
  // The engine keeps its own record of broken rules, which could be hit even when the answers and
  // messages are as expected.
  ExpectNoViolations(driver);
}

// A call whose text reaches the host as given, for arguments the scenario cannot spell.
std::string rawCall(const std::string& json) {
  // Hex carries any byte, so JSON that is cut off in the middle and a lone \xff, which is not
  // UTF-8, reach the host unchanged.
  return "hex:" + HexOf(internal::Bytes(json.begin(), json.end()));
}

// 1 << 20 is 1048576 characters, all ASCII, so the count of bytes and the count of UTF-16 units
// agree and HugeText can expect its caret at 1 << 20.
const std::string bigText(1 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    Calls, Protocol,
    testing::Values(
        ProtocolCase{"EditingStateWithoutClient",
                     {{call("TextInput.setEditingState", R"({"text":"a"})"),
                       errorEnvelope("cannot set editing state when no client is selected")}},
                     {},
                     {"ferrowind: handler for method 'TextInput.setEditingState' on channel "
                      "'flutter/textinput' returned an error: cannot set editing state when no "
                      "client is selected\n"}},
        ProtocolCase{"EditingStateAfterClearClient",
                     {{setClient3, ok},
                      {call("TextInput.clearClient"), ok},
                      {call("TextInput.setEditingState", R"({"text":"a"})"),
                       errorEnvelope("cannot set editing state when no client is selected")}},
                     {},
                     {"cannot set editing state when no client is selected\n"}},
        ProtocolCase{"ValidStateIsNotEchoed",
                     {{setClient3, ok},
                      {call("TextInput.setEditingState",
                            R"({"text":"h\u00e9","selectionBase":1,"selectionExtent":2,)"
                            R"("selectionAffinity":"TextAffinity.upstream","composingBase":-1,)"
                            R"("composingExtent":-1,"unknown":[1]})"),
                       ok}},
                     {},
                     {}},
        // Positions count UTF-16 units: the end of a text with an astral character is valid
        // as it is, and only a real correction (a caret between the halves of a surrogate
        // pair moves to the pair's start) goes back.
        ProtocolCase{"AstralPositionsAreNotEchoed",
                     {{setClient3, ok},
                      {call("TextInput.setEditingState",
                            R"({"text":"a\ud83d\ude00b","selectionBase":4,"selectionExtent":3,)"
                            R"("composingBase":1,"composingExtent":3})"),
                       ok}},
                     {},
                     {}},
        ProtocolCase{"CaretInsideSurrogatePairMovesToItsStart",
                     {{setClient3, ok},
                      {call("TextInput.setEditingState",
                            R"({"text":"a\ud83d\ude00b","selectionBase":2,"selectionExtent":4})"),
                       ok}},
                     {update("3", "a\U0001F600b", 1, 4)},
                     {}},
        // A client of the delta model hears of a correction as a selection-only delta.
        ProtocolCase{"DeltaClientCorrection",
                     {{call("TextInput.setClient", R"([3,{"enableDeltaModel":true}])"), ok},
                      {call("TextInput.setEditingState",
                            R"({"text":"\ud83d\ude00","selectionBase":1,"selectionExtent":1})"),
                       ok}},
                     {"{\"method\":\"TextInputClient.updateEditingStateWithDeltas\",\"args\":[3,"
                      "{\"deltas\":[{\"oldText\":\"\U0001F600\",\"deltaText\":\"\",\"deltaStart\":-1,"
                      "\"deltaEnd\":-1,\"selectionBase\":0,\"selectionExtent\":0,"
                      "\"selectionAffinity\":\"TextAffinity.downstream\","
                      "\"selectionIsDirectional\":false,\"composingBase\":-1,"
                      "\"composingExtent\":-1}]}]}"},
                     {}},
        ProtocolCase{"NegativeSelectionRecovers",
                     {{setClient3, ok},
                      {call("TextInput.setEditingState",
                            R"({"text":"abc","selectionBase":-1,"selectionExtent":-1})"),
                       ok}},
                     {update("3", "abc", 3, 3)},
                     {"ferrowind: recover from wrong editingState: invalid text selection: "
                      "selectionBase:-1, selectionExtent:-1. Refer to "
                      "ferrowind-desktop/ferrowind#221\n"}},
        ProtocolCase{
            "SelectionBeyondTextIsClampedAndSent",
            {{call("TextInput.setClient", "[1.5,{}]"), ok},
             {call("TextInput.setEditingState",
                   R"({"text":"abc","selectionBase":2,"selectionExtent":9223372036854775807})"),
              ok}},
            {update("1.5", "abc", 2, 3)},
            {}},
        ProtocolCase{"SetClientNotAnArray",
                     {{call("TextInput.setClient", R"({"a":1})"),
                       errorEnvelope("failed to decode json arguments for handleSetClient: "
                                     "expected a JSON array, found object")}},
                     {},
                     {"returned an error: failed to decode json arguments for handleSetClient"}},
        ProtocolCase{"SetClientIdNotANumber",
                     {{call("TextInput.setClient", R"(["3",{}])"),
                       errorEnvelope("failed to decode clientID for handleSetClient: expected a "
                                     "JSON number, found string")}},
                     {},
                     {"returned an error: failed to decode clientID for handleSetClient"}},
        ProtocolCase{"SetClientConfWrongTypes",
                     {{call("TextInput.setClient", "[3,7]"),
                       errorEnvelope("failed to decode clientConf for handleSetClient: expected "
                                     "a JSON object, found number")},
                      {call("TextInput.setClient", R"([3,{"inputType":{"name":1}}])"),
                       errorEnvelope("failed to decode clientConf for handleSetClient: member "
                                     "\"inputType\": member \"name\": expected a JSON string, "
                                     "found number")},
                      {call("TextInput.setClient", R"([3,{"textCapitalization":true}])"),
                       errorEnvelope("failed to decode clientConf for handleSetClient: member "
                                     "\"textCapitalization\": expected a JSON string, found "
                                     "boolean")}},
                     {},
                     {"clientConf", "clientConf", "clientConf"}},
        // A short array is a fault: reported with the fault's text as the answer, and the
        // channel goes on.
        ProtocolCase{"SetClientShortArray",
                     {{call("TextInput.setClient", "[3]"),
                       errorEnvelope("TextInput.setClient arguments hold 1 elements, 2 needed")},
                      {call("TextInput.setClient", "[]"),
                       errorEnvelope("TextInput.setClient arguments hold 0 elements, 2 needed")},
                      {call("TextInput.setEditingState", R"({"text":"a"})"),
                       errorEnvelope("cannot set editing state when no client is selected")},
                      {setClient3, ok}},
                     {},
                     {"ferrowind: recovered from panic while handling call for method "
                      "'TextInput.setClient' on channel 'flutter/textinput': TextInput.setClient "
                      "arguments hold 1 elements, 2 needed\n",
                      "arguments hold 0 elements, 2 needed\n",
                      "cannot set editing state when no client is selected\n"}},
        ProtocolCase{
            "EditingStateWrongTypes",
            {{setClient3, ok},
             {call("TextInput.setEditingState", R"({"text":5})"),
              errorEnvelope("failed to decode json arguments for handleSetEditingState: member "
                            "\"text\": expected a JSON string, found number")},
             {call("TextInput.setEditingState", R"({"text":"a","selectionBase":2.5})"),
              errorEnvelope("failed to decode json arguments for handleSetEditingState: member "
                            "\"selectionBase\": expected a JSON integer, found number")},
             {call("TextInput.setEditingState", R"({"selectionExtent":18446744073709551615})"),
              errorEnvelope("failed to decode json arguments for handleSetEditingState: member "
                            "\"selectionExtent\": 18446744073709551615 is out of the range of a "
                            "64-bit integer")},
             {call("TextInput.setEditingState", R"({"selectionIsDirectional":"no"})"),
              errorEnvelope("failed to decode json arguments for handleSetEditingState: member "
                            "\"selectionIsDirectional\": expected a JSON boolean, found string")},
             {call("TextInput.setEditingState", "[1]"),
              errorEnvelope("failed to decode json arguments for handleSetEditingState: expected "
                            "a JSON object, found array")},
             // The next valid state is taken as usual.
             {call("TextInput.setEditingState",
                   R"({"text":"ok","selectionBase":-9223372036854775808,"selectionExtent":0})"),
              ok}},
            {update("3", "ok", 2, 2)},
            {"\"text\"", "\"selectionBase\"", "\"selectionExtent\"", "\"selectionIsDirectional\"",
             "found array",
             "selectionBase:-9223372036854775808, selectionExtent:0. Refer to "
             "ferrowind-desktop/ferrowind#221\n"}},
        // Not JSON, or not UTF-8: the whole call cannot be decoded, so it gets the empty
        // answer, which the application reads as "not implemented".
        ProtocolCase{
            "UndecodableCalls",
            {{rawCall(R"({"method":"TextInput.setClient","args":[3,)"), ""},
             {rawCall("{\"method\":\"TextInput.setEditingState\",\"args\":{\"text\":\"\xff\"}}"),
              ""},
             {setClient3, ok}},
            {},
            {"failed to decode incoming message", "failed to decode incoming message"}},
        ProtocolCase{"HugeText",
                     {{setClient3, ok},
                      {call("TextInput.setEditingState",
                            "{\"text\":\"" + bigText + "\",\"selectionBase\":-1}"),
                       ok}},
                     {update("3", bigText, 1 << 20, 1 << 20)},
                     {"recover from wrong editingState"}},
        ProtocolCase{"ShowHideAndUnknown",
                     {{call("TextInput.show"), ok},
                      {call("TextInput.hide"), ok},
                      {call("TextInput.requestAutofill"), ok},
                      {call("TextInput.setMarkedTextRect",
                            R"({"x":1,"y":2,"width":3,"height":4})"), ok},
                      {call("TextInput.setCaretRect", R"({"x":1,"y":2})"),
                       errorEnvelope("failed to decode json arguments for handleSetCaretRect: "
                                     "member \"width\": expected a JSON number")},
                      {call("TextInput.setEditableSizeAndTransform",
                            R"({"width":1,"height":1,"transform":[1,0,0]})"),
                       errorEnvelope("failed to decode json arguments for "
                                     "handleSetEditableSizeAndTransform: member \"transform\": "
                                     "expected a JSON array of 16 numbers")},
                      {call("TextInput.noSuchMethod"), ""}},
                     {},
                     {"handleSetCaretRect", "handleSetEditableSizeAndTransform",
                      "ferrowind: no method handler registered for method "
                      "'TextInput.noSuchMethod' on channel 'flutter/textinput'\n"}}));

// A configuration lays its members over the previous client's.
TEST(TextInputClient, AbsentMembersKeepThePreviousConfiguration) {
  // The first call sets all three members. The second replaces the action and passes an empty
  // inputType, which must not wipe the name inside it. The third has a null action and a number
  // where a string belongs, so its configuration is refused.
  EngineDriver driver(
      "send flutter/textinput " +
      call(
          "TextInput.setClient",
          R"([1,{"inputType":{"name":"TextInputType.multiline"},"inputAction":"TextInputAction.newline","textCapitalization":"TextCapitalization.characters"}])") +
      "\nsend flutter/textinput " +
      call("TextInput.setClient", R"([2,{"inputAction":"TextInputAction.send","inputType":{}}])") +
      "\nsend flutter/textinput " +
      call("TextInput.setClient", R"([4,{"inputAction":null,"textCapitalization":3}])") + "\n");
  textinputPlugin plugin;
  ASSERT_TRUE(plugin.InitPlugin(driver.Messenger()));
  ASSERT_TRUE(plugin.InitPluginGLFW(nullptr));
  ASSERT_EQ(driver.Start(), 0);
  // The third answer is the one to wait for, as the checks are about the state after the last
  // call.
  ASSERT_TRUE(driver.WaitForReply(3));
  driver.Stop();  // joins the thread that ran the handlers

  // The third call failed on its configuration after taking the identifier, and left the
  // configuration whole.
  EXPECT_EQ(plugin.model.clientID, 4);
  // Survives from the first call: an inputType object without a name changes nothing inside it, so
  // the members are laid over at the nested level too.
  EXPECT_EQ(plugin.model.clientConf.InputType.Name, "TextInputType.multiline");
  // Comes from the second call; the null of the third did not clear it.
  EXPECT_EQ(plugin.model.clientConf.InputAction, "TextInputAction.send");
  // Still the value of the first call, since the second did not mention it and the 3 of the third
  // was refused.
  EXPECT_EQ(plugin.model.clientConf.TextCapitalization, "TextCapitalization.characters");
}

}  // namespace
}  // namespace ferrowind
