// Fuzz target: the stand-in engine's scenario parser and its typed notation read arbitrary
// text. A scenario either parses into numbered steps that keep their lines, or is refused
// with an error naming the line; a typed-notation value either is refused or goes through
// the standard message codec and back unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "plugin/standard_message_codec.h"
#include "standin/scenario.h"
#include "standin/typed_notation.h"

using ferrowind::fuzz::Require;
using ferrowind::fuzz::SameValue;
using ferrowind::fuzz::Show;
using ferrowind::fuzz::StartsWith;
using ferrowind::plugin::StandardMessageCodec;
namespace standin = ferrowind::standin;

namespace {

void CheckScenario(std::string_view text) {
  auto steps = standin::ParseScenario(text);
  if (!steps) {
    Require(StartsWith(steps.error().text(), "line "), "a refused scenario names the line",
            [&] { return steps.error().text(); });
    return;
  }
  int line = 0;
  int sends = 0;
  for (const standin::Step& step : *steps) {
    Require(step.line > line, "steps keep the order of their lines");
    line = step.line;
    if (step.kind == standin::Step::Kind::kSend) {
      Require(step.seq == ++sends, "sends are numbered 1, 2, ... in file order");
    }
    Require(text.find(step.text) != std::string_view::npos, "a step keeps its line's text");
  }
}

void CheckNotation(std::string_view text) {
  auto value = standin::ParseTypedNotation(text);
  if (!value) return;
  const StandardMessageCodec codec;
  auto encoded = codec.EncodeMessage(*value);
  if (!encoded) {
    // Notation can nest lists and maps deeper than the codec carries; nothing else fails.
    Require(encoded.error().text().find("nested deeper") != std::string::npos,
            "notation values encode unless nested too deeply",
            [&] { return encoded.error().text(); });
    return;
  }
  auto decoded = codec.DecodeMessage(*encoded);
  Require(decoded.has_value() && SameValue(*decoded, *value),
          "a notation value survives the standard codec", [&] { return Show(*value); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckScenario(text);
  CheckNotation(text);
  return 0;
}
