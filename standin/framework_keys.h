// FrameworkKeys: how the stand-in's application answers raw key messages while one of its
// text fields is attached to the host, the way a framework of a chosen age does:
//
//   current     (the default) handled on key down for the framework's Linux text editing
//               shortcuts (framework_text_field.h), which it applies to its own copy of the
//               field's value and sends to the host with "TextInput.setEditingState"; copy,
//               cut and paste go through "Clipboard.setData" / "Clipboard.getData" on
//               "flutter/platform"; not handled for releases and other keys;
//   legacy      nothing handled: the host edits;
//   handle-all  every key handled.
//
// It follows the field from both sides: the application's own text input calls (which client
// is attached, its value) and the host's editing states for it. Without an attached client it
// decides nothing: the application answers raw key messages as it otherwise would.
//
// Thread safety: none; the application thread owns it.
#pragma once

#include <optional>
#include <string>

#include "internal/bytes.h"
#include "standin/application.h"
#include "standin/framework_text_field.h"

namespace ferrowind::standin {

enum class FrameworkKeysMode { kCurrent, kLegacy, kHandleAll };

// "current", "legacy", "handle-all".
std::optional<FrameworkKeysMode> ParseFrameworkKeysMode(const std::string& word);

class FrameworkKeys {
 public:
  FrameworkKeys() = default;
  void SetMode(FrameworkKeysMode mode) { mode_ = mode; }
  // A hot restart: no client, an empty field, no paste awaited; the mode stays (the framework
  // is the same one).
  void Restart() { *this = FrameworkKeys{mode_, own_sends_}; }

  // A message the application sends (its own calls on "flutter/textinput" count).
  void OnApplicationSends(const std::string& channel, const internal::Bytes& payload);
  // A message from the host on "flutter/textinput".
  void OnHostTextInput(const internal::Bytes& payload);
  // The answer to a raw key message while a client is attached, after what the framework
  // does about the key on the way (its edit, the messages it sends through `engine`); none
  // without a client.
  std::optional<internal::Bytes> OnKeyEvent(const internal::Bytes& message, EngineLink& engine);
  // The reply to one of its own sends; false when `seq` is not one of them.
  bool OnReply(int seq, const internal::Bytes& reply, EngineLink& engine);

  bool attached() const { return client_ != 0; }
  const EditingValue& value() const { return field_.value(); }

 private:
  // Its own sends keep counting up across a restart, so that no number is used twice.
  FrameworkKeys(FrameworkKeysMode mode, int own_sends) : mode_(mode), own_sends_(own_sends) {}
  void SendValue(EngineLink& engine);

  FrameworkKeysMode mode_ = FrameworkKeysMode::kCurrent;
  double client_ = 0;  // the attached client; 0 for none
  FrameworkTextField field_;
  int own_sends_ = 0;  // its sends so far
  int paste_seq_ = 0;  // the "Clipboard.getData" awaiting its reply, 0 for none
};

}  // namespace ferrowind::standin
