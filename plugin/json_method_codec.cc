/*
 * Translates method calls and their reply envelopes to and from JSON text. A call is an object
 * with "method" and "args"; a success reply is an array of one element and an error reply an array
 * of three: code, message and details. Decoding takes apart only this outer layer and leaves
 * arguments, results and details as raw JSON text for the receiver to parse.
 */
#include "plugin/json_method_codec.h"

#include <string_view>
#include <utility>

#include "plugin/error.h"
#include "plugin/json_text.h"

namespace ferrowind::plugin {
namespace {

using internal::Fail;
using internal::Wrapped;

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

const JSONMethodCodec& JSONMethodCodec::GetInstance() {
  // Allocated once and deliberately not deleted, so the reference stays valid even while other
  // static objects are destroyed at exit.
  static const JSONMethodCodec& instance = *new JSONMethodCodec();
  return instance;
}

Expected<ChannelValue> JSONMethodCodec::DecodeEnvelope(std::span<const uint8_t> envelope) const {
  auto elements = ReadJsonArrayRaw(AsText(envelope));
  if (!elements) return Wrapped("failed to decode envelope", elements.error());
  // The length alone marks success, so [null] is a successful reply whose value is the raw text
  // null, not the null kind.
  if (elements->size() == 1) return ChannelValue(std::move((*elements)[0]));
  if (elements->size() != 3) return Fail("invalid JSON envelope");

  FlutterError error;
  auto code = ReadJsonString((*elements)[0].text);
  if (!code) return Wrapped("failed to decode field 'code' from json error envelope", code.error());
  error.Code = std::move(*code);
  auto message = ReadJsonString((*elements)[1].text);
  if (!message) {
    return Wrapped("failed to decode field 'message' from json error envelope", message.error());
  }
  error.Message = std::move(*message);
  error.Details = std::move((*elements)[2]);
  // A well-formed error envelope also comes back as a failure. The typed FlutterError inside it
  // tells it apart from an envelope that could not be decoded.
  return Fail(error.AsFailure());
}

Expected<MethodCall> JSONMethodCodec::DecodeMethodCall(std::span<const uint8_t> data) const {
  auto members = ReadJsonObjectRaw(AsText(data));
  if (!members) return Wrapped("failed to decode json method call", members.error());
  // These defaults stand when a member is absent: an empty name and a RawJson with empty text.
  // Members with other names are skipped.
  MethodCall call{std::string(), RawJson{}};
  // A repeated member counts once, with its last value.
  for (auto& member : *members) {
    if (member.name == "method") {
      auto method = ReadJsonString(member.value.text);
      if (!method) {
        return Wrapped("failed to decode json method call",
                       Failure::Wrap("member \"method\"", method.error()));
      }
      call.Method = std::move(*method);
    } else if (member.name == "args") {
      call.Arguments = std::move(member.value);
    }
  }
  return call;
}

Expected<Bytes> JSONMethodCodec::EncodeErrorEnvelope(const std::string& code,
                                                     const std::string& message,
                                                     const ChannelValue& details) const {
  std::string out = "[";
  AppendJsonString(out, code);
  out += ',';
  AppendJsonString(out, message);
  out += ',';
  // When the details cannot be encoded, the partly built text is dropped and only the error is
  // returned.
  if (auto s = AppendJsonValue(out, details); !s) return Fail(s.error());
  out += ']';
  return ToBytes(out);
}

Expected<Bytes> JSONMethodCodec::EncodeMethodCall(const MethodCall& call) const {
  std::string out = "{\"method\":";
  AppendJsonString(out, call.Method);
  out += ",\"args\":";
  if (auto s = AppendJsonValue(out, call.Arguments); !s) return Fail(s.error());
  out += '}';
  return ToBytes(out);
}

Expected<Bytes> JSONMethodCodec::EncodeSuccessEnvelope(const ChannelValue& result) const {
  // The extra brackets keep the element count at one whatever the result is: a list of three
  // values becomes [[1,2,3]], which DecodeEnvelope cannot mistake for an error envelope.
  std::string out = "[";
  if (auto s = AppendJsonValue(out, result); !s) return Fail(s.error());
  out += ']';
  return ToBytes(out);
}

}  // namespace ferrowind::plugin
