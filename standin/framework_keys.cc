/*
 * Answers raw key messages from a copy of the attached text field, kept in step by reading the
 * JSON method calls that pass in both directions on the text input channel. Those calls set the
 * client id and the value; a key then edits the value, and SendValue returns the result to the
 * host. Paste takes two steps: OnKeyEvent asks for the clipboard and notes the request's number,
 * and OnReply matches that number before it changes the field. Restart keeps the send counter, so
 * a late reply to an older request matches nothing.
 */
#include "standin/framework_keys.h"

#include <nlohmann/json.hpp>

namespace ferrowind::standin {
namespace {

using nlohmann::json;

// Its own sends are numbered far beyond any scenario's, so that they never take a number a
// later scenario send is given.
constexpr int kOwnSeqBase = 1'000'000;

// Exceptions are turned off: malformed input gives a discarded value, which is neither object nor
// array, so the callers' type checks reject it.
json Parse(const internal::Bytes& bytes) {
  return json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

// dump() throws on strings that are not valid UTF-8; the field's text gets here through Utf8Of,
// which writes valid UTF-8.
internal::Bytes BytesOf(const json& doc) {
  const std::string text = doc.dump();
  return internal::Bytes(text.begin(), text.end());
}

// A missing member or one of another type gives `otherwise`; a number written as 2.0 is floating
// point and gives it too.
int64_t Integer(const json& object, const char* name, int64_t otherwise) {
  auto it = object.find(name);
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : otherwise;
}

EditingValue ValueOfState(const json& state) {
  const auto text = state.find("text");
  // The -1 defaults make ValueFromJson leave the composing range unset when the state has none.
  return ValueFromJson(text != state.end() && text->is_string() ? text->get<std::string>() : "",
                       Integer(state, "selectionBase", 0), Integer(state, "selectionExtent", 0),
                       Integer(state, "composingBase", -1), Integer(state, "composingExtent", -1));
}

}  // namespace

std::optional<FrameworkKeysMode> ParseFrameworkKeysMode(const std::string& word) {
  if (word == "current") return FrameworkKeysMode::kCurrent;
  if (word == "legacy") return FrameworkKeysMode::kLegacy;
  if (word == "handle-all") return FrameworkKeysMode::kHandleAll;
  return std::nullopt;
}

void FrameworkKeys::OnApplicationSends(const std::string& channel,
                                       const internal::Bytes& payload) {
  if (channel != "flutter/textinput") return;
  const json call = Parse(payload);
  if (!call.is_object()) return;
  const std::string method = call.value("method", "");
  const json args = call.value("args", json());
  if (method == "TextInput.setClient" && args.is_array() && !args.empty() &&
      args[0].is_number()) {
    // Just the client id is taken; the field keeps its old value until a setEditingState call
    // replaces it.
    client_ = args[0].get<double>();
  } else if (method == "TextInput.clearClient") {
    client_ = 0;
  } else if (method == "TextInput.setEditingState" && args.is_object()) {
    field_.SetValue(ValueOfState(args));
  }
}

void FrameworkKeys::OnHostTextInput(const internal::Bytes& payload) {
  const json call = Parse(payload);
  if (!call.is_object()) return;
  const std::string method = call.value("method", "");
  const json args = call.value("args", json());
  // Both carry [client, ...]; updates for another client are not this field's.
  if (!args.is_array() || args.size() < 2 || !args[0].is_number() ||
      args[0].get<double>() != client_ || !args[1].is_object()) {
    return;
  }
  if (method == "TextInputClient.updateEditingState") {
    field_.SetValue(ValueOfState(args[1]));
  } else if (method == "TextInputClient.updateEditingStateWithDeltas") {
    // Each delta starts from the value the one before it left, and joins the undo history by
    // itself. With "abc", a delta of start 1, end 2 and text "X" gives "aXc".
    for (const json& delta : args[1].value("deltas", json::array())) {
      if (!delta.is_object()) continue;
      EditingValue value = field_.value();
      const int64_t start = Integer(delta, "deltaStart", -1);
      const int64_t end = Integer(delta, "deltaEnd", -1);
      // A range of -1 to -1, also the default for missing members, skips the replacement, so the
      // delta sets just the selection and composing range. The upper bound keeps both casts within
      // int32_t.
      if (start >= 0 && end >= start && end <= value.text.length()) {
        value.text.replace(static_cast<int32_t>(start), static_cast<int32_t>(end - start),
                           icu::UnicodeString::fromUTF8(delta.value("deltaText", "")));
      }
      field_.SetValue(ValueFromJson(Utf8Of(value.text), Integer(delta, "selectionBase", 0),
                                    Integer(delta, "selectionExtent", 0),
                                    Integer(delta, "composingBase", -1),
                                    Integer(delta, "composingExtent", -1)));
    }
  }
}

std::optional<internal::Bytes> FrameworkKeys::OnKeyEvent(const internal::Bytes& message,
                                                         EngineLink& engine) {
  if (!attached()) return std::nullopt;
  bool handled = false;
  switch (mode_) {
    case FrameworkKeysMode::kLegacy:
      break;
    case FrameworkKeysMode::kHandleAll:
      handled = true;
      break;
    case FrameworkKeysMode::kCurrent: {
      const std::optional<RawKey> key = ParseRawKey(message);
      // An unreadable key message is still answered, with handled false.
      if (!key) break;
      const FrameworkTextField::KeyOutcome outcome = field_.OnKeyDown(*key);
      handled = outcome.handled;
      if (outcome.copied) {
        // On a cut, the clipboard text goes out before the shortened value does.
        engine.Post("flutter/platform",
                    BytesOf({{"method", "Clipboard.setData"}, {"args", {{"text", *outcome.copied}}}}));
      }
      if (outcome.changed) SendValue(engine);
      if (outcome.paste) {
        // The first request gets number 1'000'001. A second paste before the reply replaces
        // paste_seq_, so the older reply is no longer pasted.
        paste_seq_ = engine.Send("flutter/platform",
                                 BytesOf({{"method", "Clipboard.getData"}, {"args", "text/plain"}}),
                                 kOwnSeqBase + ++own_sends_);
      }
      break;
    }
  }
  return BytesOf({{"handled", handled}});
}

bool FrameworkKeys::OnReply(int seq, const internal::Bytes& reply, EngineLink& engine) {
  if (seq < kOwnSeqBase) return false;
  // One of its own, but not the awaited one: it is consumed without touching the field.
  if (seq != paste_seq_) return true;
  // Cleared before the reply is read, so that an empty or malformed one also ends the wait.
  paste_seq_ = 0;
  // A success envelope: [{"text": ...}], or [null] for an empty clipboard.
  const json envelope = Parse(reply);
  if (!envelope.is_array() || envelope.size() != 1 || !envelope[0].is_object()) return true;
  const auto text = envelope[0].find("text");
  if (text == envelope[0].end() || !text->is_string()) return true;
  field_.Paste(text->get<std::string>());
  // The key was answered before the clipboard text was known, so the host learns of the edit here.
  SendValue(engine);
  return true;
}

void FrameworkKeys::SendValue(EngineLink& engine) {
  const EditingValue& value = field_.value();
  const json state = {{"text", Utf8Of(value.text)},
                      {"selectionBase", value.base},
                      {"selectionExtent", value.extent},
                      {"selectionAffinity", "TextAffinity.downstream"},
                      {"selectionIsDirectional", false},
                      {"composingBase", value.composing_base},
                      {"composingExtent", value.composing_extent}};
  engine.Post("flutter/textinput",
              BytesOf({{"method", "TextInput.setEditingState"}, {"args", state}}));
}

}  // namespace ferrowind::standin
