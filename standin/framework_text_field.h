// FrameworkTextField: the text field of the stand-in's application as a current framework
// keeps it on Linux: its own copy of the editing value (text, selection, composing range,
// positions in UTF-16 code units as on the channel), the default text editing shortcuts of
// the framework's Linux map (keyboard/framework-shortcuts-linux.md: the editing table, the
// numpad table, the two do-nothing entries) and an undo history.
//
// A key down (press or repeat) that matches a shortcut whose action is enabled runs it and
// counts as handled; everything else (releases, other keys, Space and Enter, a copy or cut of
// an empty selection) is not handled and changes nothing. Matching is the framework's:
// Control, Shift, Alt and Meta (GLFW's super) exactly as listed, the lock keys ignored except
// NumLock on the numpad rows, letters by the key's logical letter.
//
// Simplifications, since the stand-in has no layout: a character is a code point (surrogate
// pairs stay whole), words are runs of non-white-space, lines and paragraphs end at line
// feeds, and a page is the whole text.
//
// Thread safety: none; the application thread owns it.
#pragma once

#include <unicode/unistr.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/bytes.h"

namespace ferrowind::standin {

// A raw key event as the framework reads it from a "flutter/keyevent" message.
struct RawKey {
  int key_code = 0;        // GLFW key code
  bool down = false;       // "keydown": a press or a repeat
  int modifiers = 0;       // GLFW modifier bits
  char32_t character = 0;  // "unicodeScalarValues"
};
// None for a message that is not a raw key event.
std::optional<RawKey> ParseRawKey(const internal::Bytes& message);

struct EditingValue {
  icu::UnicodeString text;
  int32_t base = 0, extent = 0;
  int32_t composing_base = -1, composing_extent = -1;
  bool operator==(const EditingValue&) const = default;
};

// The value from the JSON editing-state object of the text input channel (UTF-8 text,
// UTF-16 positions; positions clamped into the text), and back.
EditingValue ValueFromJson(const std::string& text, int64_t base, int64_t extent,
                           int64_t composing_base, int64_t composing_extent);
std::string Utf8Of(const icu::UnicodeString& text);

class FrameworkTextField {
 public:
  // What one key down did.
  struct KeyOutcome {
    bool handled = false;  // a shortcut's action ran
    bool changed = false;  // the value changed: the host must hear of it
    std::optional<std::string> copied;  // UTF-8 text for the clipboard (copy and cut)
    bool paste = false;    // the clipboard's text is wanted: Paste it when it comes
  };

  // Replaces the value (the application's own state, or an update from the host). A change of
  // text joins the undo history unless it happens while composing.
  void SetValue(const EditingValue& value);
  const EditingValue& value() const { return value_; }

  KeyOutcome OnKeyDown(const RawKey& key);
  // Replaces the selection with `text` (UTF-8), the caret after it.
  void Paste(const std::string& text);

 private:
  void Remember();
  void ReplaceSelection(const icu::UnicodeString& with);

  EditingValue value_;
  std::vector<EditingValue> history_{EditingValue{}};  // values of distinct texts, oldest first
  size_t at_ = 0;                                      // the one current in history_
};

}  // namespace ferrowind::standin
