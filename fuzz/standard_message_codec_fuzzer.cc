// Fuzz target: the standard message codec decodes arbitrary bytes. Whatever decodes must
// encode again, and the encoding must decode to an equal value (kind included) and be
// stable under a second round trip; whatever does not decode must fail with the codec's
// context on its error.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "plugin/standard_message_codec.h"

using ferrowind::fuzz::Require;
using ferrowind::fuzz::SameValue;
using ferrowind::fuzz::Show;
using ferrowind::fuzz::ShowBytes;
using ferrowind::fuzz::StartsWith;
using ferrowind::plugin::StandardMessageCodec;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const StandardMessageCodec codec;
  auto value = codec.DecodeMessage(input);
  if (!value) {
    Require(StartsWith(value.error().text(), "failed to decode data to message: "),
            "a decode error carries the codec's context", [&] { return value.error().text(); });
    return 0;
  }

  auto encoded = codec.EncodeMessage(*value);
  Require(encoded.has_value(), "a decoded value encodes", [&] {
    return encoded.error().text() + "\nvalue: " + Show(*value);
  });

  auto again = codec.DecodeMessage(*encoded);
  Require(again.has_value(), "an encoded value decodes", [&] {
    return again.error().text() + "\nbytes: " + ShowBytes(*encoded);
  });
  Require(SameValue(*again, *value), "a round trip keeps the value", [&] {
    return "first:  " + Show(*value) + "\nsecond: " + Show(*again);
  });

  auto stable = codec.EncodeMessage(*again);
  Require(stable.has_value() && *stable == *encoded, "encoding a round-tripped value is stable",
          [&] { return ShowBytes(*encoded); });
  return 0;
}
