// Payload forms and typed notation: the bytes a scenario step sends, and the errors a
// malformed scenario gets before anything runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "internal/hex/hex.h"
#include "standin/scenario.h"
#include "standin/transcript.h"
#include "standin/typed_notation.h"
#include "tests/support/temp_bundle.h"

namespace ferrowind::standin {
namespace {

// A payload as a scenario writes it and the bytes it must become, in lower-case hex without
// separators.
struct PayloadCase {
  const char* payload;
  const char* hex;
};

void PrintTo(const PayloadCase& c, std::ostream* os) { *os << c.payload; }

class PayloadBytesTest : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(PayloadBytesTest, EncodesTheStandardWireForm) {
  // The error text goes into the failure message, so a row that does not parse says why.
  auto bytes = ParsePayload(GetParam().payload);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
  // HexOf writes lower case, so "hex:0C0203" is expected back as "0c0203".
  EXPECT_EQ(internal::HexOf(*bytes), GetParam().hex);
}

// In the stdmessage rows a type byte comes first and numbers are little-endian: 5 is 03 and then
// 05000000. 2147483648 is one past the 32-bit range, so it gets type 04 and eight bytes. A decimal
// point or an exponent makes a float, even for the whole number 1e3. Floats start at a multiple of
// eight, so seven zero bytes follow their type byte; the two joined literals split there. Likewise
// $int32list has type, count and two zero bytes before its first element. $map allows keys that a
// JSON object cannot have.
INSTANTIATE_TEST_SUITE_P(
    Forms, PayloadBytesTest,
    ::testing::Values(
        PayloadCase{"hex:", ""}, PayloadCase{"hex:0C0203", "0c0203"},
        PayloadCase{"text:a b  ", "6120622020"},
        PayloadCase{"text:\xc3\xa9", "c3a9"},
        PayloadCase{R"(jsonmethod:setTitle {"t": 1})",
                    "7b226d6574686f64223a227365745469746c65222c2261726773223a7b2274223a20317d7d"},
        PayloadCase{"jsonmethod:m", "7b226d6574686f64223a226d222c2261726773223a6e756c6c7d"},
        // Typed notation through the standard message codec.
        PayloadCase{"stdmessage:null", "00"}, PayloadCase{"stdmessage:true", "01"},
        PayloadCase{"stdmessage:false", "02"}, PayloadCase{"stdmessage:5", "0305000000"},
        PayloadCase{"stdmessage:-2147483648", "0300000080"},
        PayloadCase{"stdmessage:2147483648", "040000008000000000"},
        PayloadCase{R"(stdmessage:{"$int64":5})", "040500000000000000"},
        PayloadCase{R"(stdmessage:{"$int32":-1})", "03ffffffff"},
        PayloadCase{"stdmessage:1.5", "0600000000000000" "000000000000f83f"},
        PayloadCase{"stdmessage:1e3", "0600000000000000" "0000000000408f40"},
        PayloadCase{R"(stdmessage:{"$float64":1})", "0600000000000000" "000000000000f03f"},
        PayloadCase{R"(stdmessage:"hi")", "07026869"},
        PayloadCase{R"(stdmessage:[1,"a"])", "0c020301000000070161"},
        PayloadCase{R"(stdmessage:{"a":null})", "0d0107016100"},
        PayloadCase{R"(stdmessage:{"$map":[[1,true],[{"$bytes":"ff"},"x"]]})",
                    "0d020301000000010801ff070178"},
        PayloadCase{R"(stdmessage:{"$bytes":"0aff"})", "08020aff"},
        PayloadCase{R"(stdmessage:{"$bigint":"-FF"})", "05032d6666"},
        PayloadCase{R"(stdmessage:{"$int32list":[1,2]})", "090200000100000002000000"},
        PayloadCase{R"(stdmessage:{"$int64list":[1]})", "0a010000000000000100000000000000"},
        PayloadCase{R"(stdmessage:{"$float64list":[0.5]})", "0b01000000000000000000000000e03f"},
        // Standard method calls: method name as text, then the value (null when omitted).
        PayloadCase{R"(stdmethod:foo {"$int32":1})", "0703666f6f0301000000"},
        PayloadCase{"stdmethod:bar", "070362617200"}));

// The error is compared whole, so rewording a message in the parser means changing its rows here.
struct ErrorCase {
  const char* scenario;
  const char* error;  // expected text of the parse error
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.scenario; }

class ScenarioErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScenarioErrorTest, NamesTheLineAndTheFault) {
  auto parsed = ParseScenario(GetParam().scenario);
  // Must stop the test on failure, because a scenario that parsed has no error to read.
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().text(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScenarioErrorTest,
    ::testing::Values(
        ErrorCase{"# c\n\nsnd ch hex:00\n", "line 3: unknown step \"snd\""},
        ErrorCase{"send ch\n", "line 1: send needs a channel and a payload"},
        ErrorCase{"post ch bin:00\n", "line 1: unknown payload form \"bin\""},
        ErrorCase{"post ch 0102\n",
                  "line 1: payload needs a form (hex:, text:, jsonmethod:, stdmethod:, "
                  "stdmessage:), got \"0102\""},
        ErrorCase{"send ch hex:0g\n", "line 1: bad hex payload: not a hexadecimal digit in \"0g\""},
        ErrorCase{"send ch hex:012\n",
                  "line 1: bad hex payload: odd number of hexadecimal digits in \"012\""},
        ErrorCase{"send ch stdmessage:{\"$int32\":4294967296}\n",
                  "line 1: bad typed notation: $int32 needs an integer in the 32-bit range, got "
                  "4294967296"},
        ErrorCase{"send ch stdmessage:{\"$int16\":1}\n",
                  "line 1: bad typed notation: unknown kind $int16"},
        ErrorCase{"send ch stdmessage:[1,\n", "line 1: bad typed notation: not JSON: [1,"},
        ErrorCase{"send ch stdmessage:{\"$map\":[[1]]}\n",
                  "line 1: bad typed notation: $map needs [key, value] pairs, got [1]"},
        ErrorCase{"send ch stdmessage:{\"$map\":[[1,2],[1,3]]}\n",
                  "line 1: bad typed notation: $map has the key 1 twice"},
        ErrorCase{"send ch stdmessage:{\"$bigint\":\"0x1\"}\n",
                  "line 1: bad typed notation: $bigint needs hexadecimal digits, got \"0x1\""},
        ErrorCase{"send ch jsonmethod:m {bad\n", "line 1: jsonmethod arguments are not JSON: {bad"},
        // Found by fuzzing: writing the name into the JSON call threw and ended the process.
        ErrorCase{"send ch jsonmethod:set\xffTitle {}\n",
                  "line 1: jsonmethod method name is not valid UTF-8"},
        ErrorCase{"sleep soon\n", "line 1: sleep MS must be a number, got \"soon\""},
        ErrorCase{"sleep -5\n", "line 1: sleep MS must not be negative"},
        ErrorCase{"wait-message ch\n", "line 1: wait-message MS must be a number, got \"\""},
        ErrorCase{"texture 1 64\n", "line 1: texture HEIGHT must be a number, got \"\""},
        ErrorCase{"texture reply:0 1 1\n", "line 1: texture reply:SEQ names no send"},
        ErrorCase{"texture reply: 1 1\n",
                  "line 1: texture reply:SEQ must be a number, got \"\""},
        ErrorCase{"await now\n", "line 1: await takes no arguments"},
        ErrorCase{"keydata-handled yes\n", "line 1: keydata-handled takes true or false, got \"yes\""},
        ErrorCase{"keydata-handled true false\n", "line 1: keydata-handled takes one argument"},
        ErrorCase{"framework-keys modern\n",
                  "line 1: framework-keys takes current, legacy or handle-all, got \"modern\""},
        ErrorCase{"framework-keys legacy now\n", "line 1: framework-keys takes one argument"},
        ErrorCase{"semantics {\"id\":0}\n", "line 1: semantics needs a JSON list of nodes"},
        ErrorCase{"semantics [{\"label\":\"x\"}]\n",
                  "line 1: bad semantics node: a node needs an id"},
        ErrorCase{"semantics [{\"id\":1,\"rect\":[0,0,1]}]\n",
                  "line 1: bad semantics node: rect must be a list of 4 numbers"},
        ErrorCase{"semantics [{\"id\":1,\"children\":[-2]}]\n",
                  "line 1: bad semantics node: children must be a list of ids"},
        ErrorCase{"semantics [{\"id\":1,\"flags\":-1}]\n",
                  "line 1: bad semantics node: flags is out of range"}));

// Line ends, comments and spaces are mixed here on purpose: the first line ends in \r\n, the
// comment is indented and the text payload has spaces at both ends.
TEST(ScenarioParseTest, NumbersSendsAndKeepsTextPayloadsWhole) {
  auto parsed = ParseScenario(
      "send a hex:01\r\n"
      "  # indented comment\n"
      "post b text:  two  words \n"
      "send c hex:\n"
      "texture 7 64 32\n"
      "wait-message d 250\n");
  ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
  // Six lines give five steps, as the comment makes none.
  ASSERT_EQ(parsed->size(), 5u);
  EXPECT_EQ((*parsed)[0].seq, 1);
  // The step's text comes without the \r of its line end.
  EXPECT_EQ((*parsed)[0].text, "send a hex:01");
  EXPECT_EQ((*parsed)[1].line, 3);
  // Everything after "text:" is payload, including the leading, doubled and trailing spaces.
  EXPECT_EQ(std::string((*parsed)[1].payload.begin(), (*parsed)[1].payload.end()),
            "  two  words ");
  // The third step but the second send: the post in between takes no number.
  EXPECT_EQ((*parsed)[2].seq, 2);
  // "hex:" with nothing after it is a valid, empty payload and not an error.
  EXPECT_TRUE((*parsed)[2].payload.empty());
  EXPECT_EQ((*parsed)[3].texture_id, 7);
  EXPECT_EQ((*parsed)[3].height, 32u);
  EXPECT_EQ((*parsed)[4].channel, "d");
  EXPECT_EQ((*parsed)[4].ms, 250);
}

// Found by fuzzing: converting a deeply nested value recursed once per level and overflowed
// the stack. The limit is on JSON levels, so a value just inside it still parses.
TEST(ScenarioParseTest, DeepNotationIsRefusedNotOverflowed) {
  // nested(3) gives "[[[]]]", the smallest valid JSON of that depth.
  auto nested = [](int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  // The limit is inclusive: 1024 levels parse and 1025 do not.
  EXPECT_TRUE(ParseTypedNotation(nested(kMaxNotationDepth)).has_value());
  // The first depth checks the exact edge, the second one far beyond it.
  for (int levels : {kMaxNotationDepth + 1, 200000}) {
    // Goes through the whole scenario parser, so the message carries the line number and "bad
    // typed notation"; the direct call further down gets the bare message.
    auto parsed = ParseScenario("send ch stdmessage:" + nested(levels) + "\n");
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().text(), "line 1: bad typed notation: nested deeper than 1024 levels");
  }
  // A kind whose argument is too deep fails before its error text prints the argument.
  auto int32 = ParseTypedNotation("{\"$int32\":" + nested(200000) + "}");
  ASSERT_FALSE(int32.has_value());
  EXPECT_EQ(int32.error().text(), "nested deeper than 1024 levels");
}

// The hex form is written for every payload, the text form only when the bytes are valid UTF-8,
// since a JSON string cannot hold others. An empty payload counts as valid and still gets its
// text.
TEST(TranscriptPayloadTest, TextOnlyForValidUtf8) {
  struct {
    std::vector<uint8_t> bytes;
    bool text;
  } cases[] = {
      {{}, true},
      {{'o', 'k'}, true},
      {{0xc3, 0xa9}, true},
      {{0xf0, 0x9f, 0x98, 0x80}, true},
      {{0xc3}, false},              // truncated
      {{0xc0, 0x80}, false},        // overlong
      {{0xed, 0xa0, 0x80}, false},  // surrogate
      {{0xf4, 0x90, 0x80, 0x80}, false},  // past U+10FFFF
      {{0xff}, false},
  };
  for (const auto& c : cases) {
    // A new object for each case, so a "text" from an earlier one cannot remain.
    nlohmann::ordered_json obj;
    AddPayload(obj, c.bytes);
    EXPECT_EQ(obj["hex"], internal::HexOf(c.bytes));
    EXPECT_EQ(obj.contains("text"), c.text) << internal::HexOf(c.bytes);
  }
}

// Another thread (the resource loader, the application) may write at the moment the host
// shuts the engine down; none of its events may land after "shutdown".
TEST(TranscriptSealTest, NothingOrdinaryFollowsTheLastEvent) {
  // A directory of its own: builds run side by side on one machine share the temporary one.
  const std::filesystem::path dir = testsupport::MakeTempDir();
  const std::string path = dir / "transcript_seal_test.jsonl";
  // Whether a write meets the seal is a matter of timing, so the race is run many times.
  for (int round = 0; round < 50; ++round) {
    auto transcript = Transcript::Open(path);
    // Has to come before the thread starts: a failed ASSERT returns from the test, and destroying
    // a std::thread that was not joined ends the process.
    ASSERT_TRUE(transcript.has_value()) << transcript.error().text();
    std::atomic<bool> stop = false;
    // Writes without pause, so that some calls fall just before, during and after the seal.
    // Ordinary events must then be dropped, while the write of "task_stats", with true as its last
    // argument, still gets through.
    std::thread writer([&] {
      while (!stop) (*transcript)->Write("busy");
    });
    (*transcript)->Write("busy");
    (*transcript)->WriteLastAndSeal("shutdown");
    (*transcript)->Write("task_stats", nullptr, true);
    // Set only after the seal and the final write. Stopping the writer earlier would leave nothing
    // competing with them.
    stop = true;
    // The writer uses the transcript until it ends, so the join has to come before the reset.
    writer.join();
    transcript->reset();

    std::ifstream in(path);
    std::string line, last, beforeLast;
    while (std::getline(in, line)) {
      // Keeps just the last two lines. beforeLast must take the old value of `last` before that is
      // overwritten.
      beforeLast = last;
      last = line;
    }
    // A late "busy" shows up here: with shutdown, busy, task_stats in the file, beforeLast would
    // be the busy line.
    EXPECT_NE(beforeLast.find("\"event\":\"shutdown\""), std::string::npos) << beforeLast;
    EXPECT_NE(last.find("\"event\":\"task_stats\""), std::string::npos) << last;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ferrowind::standin
