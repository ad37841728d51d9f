// inputMethod: what the text-input plugin asks of the desktop's input method framework, and
// inputMethodListener: what the framework reports back. People who write Chinese, Japanese,
// Korean, Vietnamese and many other scripts type through an input method: keys build a
// composing (preedit) text that the field shows in place, and a commit replaces it with the
// final text.
//
// The one implementation talks to IBus (src/textinput/ibus_input_method.h); the plugin knows
// only these two interfaces, so that its protocol and model stay testable without a daemon.
//
// Thread safety: every operation of both interfaces on the main thread only; the listener's
// operations are called from GLib's default main context, which the main thread iterates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/textinput/caret_rect.h"

namespace ferrowind {

// A key event in the X terms input methods take: the keysym at the key's current level, the
// evdev keycode (the X keycode − 8) and the X modifier state, with `releaseBit` set on a
// release.
struct xKeyEvent {
  static constexpr uint32_t releaseBit = 1u << 30;
  uint32_t keysym = 0;
  uint32_t keycode = 0;
  uint32_t state = 0;
  bool release() const { return (state & releaseBit) != 0; }
};

class inputMethod {
 public:
  virtual ~inputMethod() = default;
  // A text field of the focused window is attached, or no longer is (or the window lost
  // focus).
  virtual void FocusIn() = 0;
  virtual void FocusOut() = 0;
  // Drops any composing text: the field's text was changed from elsewhere.
  virtual void Reset() = 0;
  // Hands a key event to the input method and waits, for a short bounded time, for its
  // answer: true when it consumed the key (the host must not act on it). Events it produces
  // on the way (commit, preedit) reach the listener afterwards.
  virtual bool ProcessKey(const xKeyEvent& key) = 0;
  // The text around the caret (without any composing text), cursor and anchor in code points.
  virtual void SetSurroundingText(std::u32string_view text, size_t cursor, size_t anchor) = 0;
  // Where the caret is, in root-window coordinates: the candidate window goes there.
  virtual void SetCursorLocation(const screenRect& where) = 0;
};

class inputMethodListener {
 public:
  virtual ~inputMethodListener() = default;
  virtual void imCommit(std::u32string_view text) = 0;
  // The composing text and the caret within it (code points); `visible` false hides it.
  virtual void imPreedit(std::u32string_view text, size_t cursor, bool visible) = 0;
  virtual void imShowPreedit() = 0;
  virtual void imHidePreedit() = 0;
  // Delete `count` code points from `offset` (negative: before) the caret.
  virtual void imDeleteSurrounding(int32_t offset, uint32_t count) = 0;
  // A key the input method sends back to be handled as if typed, with the character its
  // keysym stands for (0 for none).
  virtual void imForwardKey(const xKeyEvent& key, char32_t character) = 0;
};

}  // namespace ferrowind
