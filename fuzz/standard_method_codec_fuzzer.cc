// Fuzz target: the standard method codec reads arbitrary bytes both as a method call and as
// a result envelope. A decoded call, result or error envelope must encode again and decode
// to the same contents; a failure must be a plain error, never a FlutterError, unless the
// bytes were an error envelope.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "plugin/error.h"
#include "plugin/standard_method_codec.h"

using ferrowind::fuzz::Require;
using ferrowind::fuzz::SameValue;
using ferrowind::fuzz::Show;
using ferrowind::plugin::FlutterError;
using ferrowind::plugin::StandardMethodCodec;

namespace {

// Runs decode, encode, decode and compares the two decoded calls rather than the bytes, so an
// input laid out differently from the codec's own output still passes.
void CheckMethodCall(const StandardMethodCodec& codec, std::span<const uint8_t> input) {
  auto call = codec.DecodeMethodCall(input);
  if (!call) {
    Require(call.error().As<FlutterError>() == nullptr, "a method call never decodes to an error reply");
    return;
  }
  auto encoded = codec.EncodeMethodCall(*call);
  // Has to precede the dereference of encoded below; a broken property aborts the run, so
  // execution gets past here only with a value.
  Require(encoded.has_value(), "a decoded method call encodes", [&] {
    return encoded.error().text() + "\nargs: " + Show(call->Arguments);
  });
  auto again = codec.DecodeMethodCall(*encoded);
  Require(again.has_value(), "an encoded method call decodes", [&] { return again.error().text(); });
  Require(again->Method == call->Method && SameValue(again->Arguments, call->Arguments),
          "a method call survives a round trip", [&] {
            return call->Method + " " + Show(call->Arguments) + "\n" + again->Method + " " +
                   Show(again->Arguments);
          });
}

// Sorts the outcome three ways: a result and an error reply each take their own round trip, while
// a plain failure has no contents to send back and ends the check.
void CheckEnvelope(const StandardMethodCodec& codec, std::span<const uint8_t> input) {
  auto result = codec.DecodeEnvelope(input);
  if (result) {
    // Reading the first byte relies on empty input never decoding to a result.
    Require(input[0] == 0, "only the success flag gives a result");
    auto encoded = codec.EncodeSuccessEnvelope(*result);
    Require(encoded.has_value(), "a decoded result encodes", [&] { return encoded.error().text(); });
    auto again = codec.DecodeEnvelope(*encoded);
    Require(again.has_value() && SameValue(*again, *result), "a result survives a round trip",
            [&] { return Show(*result); });
    return;
  }
  // Null here means the failure is not an error reply, for instance because the bytes were
  // malformed.
  const FlutterError* error = result.error().As<FlutterError>();
  if (error == nullptr) return;
  // Together with the success check this pins the flag byte: input starting with 2 passes only by
  // failing with a plain error, since a result needs 0 and an error reply needs 1.
  Require(input[0] == 1, "only the error flag gives an error reply");
  Require(result.error().text() == error->Text(), "an error reply's text is the FlutterError's");
  auto encoded = codec.EncodeErrorEnvelope(error->Code, error->Message, error->Details);
  Require(encoded.has_value(), "a decoded error envelope encodes",
          [&] { return encoded.error().text(); });
  auto again = codec.DecodeEnvelope(*encoded);
  // Comes before again.error() is read, because an error exists only when there is no value.
  Require(!again.has_value(), "an error envelope stays an error");
  const FlutterError* second = again.error().As<FlutterError>();
  Require(second != nullptr && second->Code == error->Code && second->Message == error->Message &&
              SameValue(second->Details, error->Details),
          "an error envelope survives a round trip", [&] { return again.error().text(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const StandardMethodCodec codec;
  // Both checks get the same bytes, and an input rejected as a call is still tried as an envelope.
  CheckMethodCall(codec, input);
  CheckEnvelope(codec, input);
  return 0;
}
