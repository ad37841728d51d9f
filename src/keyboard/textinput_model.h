// textinputModel: the host's own copy of the attached text field (its text as code points,
// the two selection ends, the client's identifier and configuration) and the editing that
// typed characters and editing keys apply to it.
//
// The model is pure: it touches neither GLFW nor a channel. Each event goes in as plain values
// (an editing state, a character, a key with its action and modifier bits and a binding set,
// the clipboard's text when a paste asks for it) and the model answers with what the host
// must send or do, in order: an editing-state update, an editing action, a route pop, a text
// for the clipboard. The text-input plugin (src/textinput.h) feeds it from the GLFW callbacks
// and carries the answers out.
//
// Every update that one event produces describes the state after the whole event: no
// operation changes the model after it has asked for an update within the same event, so the
// caller may encode the state once the event is done, once per update asked for.
//
// Invariant: 0 <= selectionBase, selectionExtent <= size of word after every operation, and
// word holds Unicode scalar values only (never a surrogate, never above U+10FFFF), whatever
// the input; out-of-range indices are clamped and invalid text becomes U+FFFD.
//
// Thread safety: none; a model belongs to one thread (the host's is used on the main thread
// only). The free functions touch only their arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/startup/config.h"

namespace ferrowind {

// GLFW's modifier bits, as the key callback reports them.
inline constexpr int modShift = 0x1;
inline constexpr int modControl = 0x2;
inline constexpr int modAlt = 0x4;
inline constexpr int modSuper = 0x8;

// GLFW's key actions.
inline constexpr int keyRelease = 0;
inline constexpr int keyPress = 1;
inline constexpr int keyRepeat = 2;

// GLFW key codes of the keys the model knows by name.
inline constexpr int keyEscape = 256;
inline constexpr int keyEnter = 257;
inline constexpr int keyBackspace = 259;
inline constexpr int keyDelete = 261;
inline constexpr int keyRight = 262;
inline constexpr int keyLeft = 263;
inline constexpr int keyHome = 268;
inline constexpr int keyEnd = 269;

// True for code points with the Unicode White_Space property (tab to carriage return, space,
// U+0085, U+00A0, U+3000 and the other spaces).
bool isWhiteSpace(char32_t c);

// Start of the word before index i: left over white space, then over the rest.
size_t indexStartLeadingWord(std::u32string_view text, size_t i);
// End of the word after index i: right over white space, then over the rest.
size_t indexEndForwardWord(std::u32string_view text, size_t i);

// UTF-8 of the code points; a value that is not a Unicode scalar value becomes U+FFFD.
std::string encodeUtf8(std::u32string_view codePoints);
// The simple (one-to-one) Unicode upper-case mapping; c itself when it has none.
char32_t simpleUpperCase(char32_t c);

// The configuration of the attached field that steers Enter and typing.
struct argSetClientConf {
  struct inputType {
    std::string Name;  // "name", e.g. "TextInputType.multiline"
  };
  inputType InputType;             // "inputType"
  std::string InputAction;         // "inputAction", e.g. "TextInputAction.done"
  std::string TextCapitalization;  // "textCapitalization"
};

// What a key asks of the model once a binding set has read its modifier bits.
enum class EditCommand {
  None,                // no edit; the state is still reported
  Submit,              // a line feed in a multi-line field, then the configured action
  SubmitDone,          // the action "TextInputAction.done" and nothing else
  DeleteBackward,      // the code point before the caret
  DeleteWordBackward,  // back to the start of the word before the caret
  DeleteToStart,       // everything before the caret
  DeleteForward,       // the code point after the caret
  DeleteWordForward,   // up to the end of the word after the caret
  DeleteToEnd,         // everything after the caret
  MoveLeft,            // collapse a selection onto its extent, or one code point left
  MoveRight,
  MoveWordLeft,  // both ends to the start of the word before the base
  MoveWordRight,
  ExtendLeft,  // the extent one code point left
  ExtendRight,
  ExtendWordLeft,  // the extent to the start of the word before it
  ExtendWordRight,
  MoveToStart,    // both ends to 0
  MoveToEnd,      // both ends to the length
  ExtendToStart,  // the base to 0, the extent stays
  ExtendToEnd,    // the base to the length, the extent stays
  SelectAll,
  Copy,  // nothing when the selection is empty
  Cut,   // nothing when the selection is empty
  Paste,
};

// A binding set: the command for a pressed or repeated key (GLFW key code) with its modifier
// bits, the clipboard shortcuts coming from the configuration.
using KeyBinding = EditCommand (*)(int key, int modifiers, const KeyboardShortcuts& shortcuts);

// One thing the host must send or do; an event's effects are carried out in order.
struct TextInputEffect {
  enum Kind {
    UpdateEditingState,  // send the editing state (as it is after the event)
    PerformAction,       // send "TextInputClient.performAction" with `text` as the action
    PopRoute,            // ask the application to go back one route
    SetClipboard,        // put `text` (UTF-8) on the clipboard
  };
  Kind kind;
  std::string text;
  friend bool operator==(const TextInputEffect&, const TextInputEffect&) = default;
};
using TextInputEffects = std::vector<TextInputEffect>;

// Gives the clipboard's text (bytes, maybe not UTF-8; empty when there is none). Called at
// most once per event, only for a paste.
using ClipboardReader = std::function<std::string()>;

class textinputModel {
 public:
  // `clientID` 0 means no client is attached: characters and keys then leave the model alone.
  double clientID = 0;
  argSetClientConf clientConf;

  const std::u32string& word() const { return word_; }
  int64_t selectionBase() const { return static_cast<int64_t>(selectionBase_); }
  int64_t selectionExtent() const { return static_cast<int64_t>(selectionExtent_); }

  // Replaces text and selection. Invalid UTF-8 becomes U+FFFD; indices outside 0..length
  // are clamped into it (so textEnd puts an end at the end of the text). Returns true when an
  // index had to be clamped.
  static constexpr int64_t textEnd = INT64_MAX;
  bool SetEditingState(std::string_view text, int64_t base, int64_t extent);

  // A typed character: ignored without a client, upper-cased under
  // "TextCapitalization.characters", then inserted.
  TextInputEffects Char(char32_t codePoint);

  // A key event. Escape pressed asks for a route pop, client or not; otherwise only presses
  // and repeats with a client attached are acted on: `binding` picks the command, which is
  // applied and (except for SubmitDone) followed by an update.
  TextInputEffects Key(int key, int action, int modifiers, KeyBinding binding,
                       const KeyboardShortcuts& shortcuts, const ClipboardReader& clipboard);

  // Applies one command as a key with a client attached does, the final update included.
  TextInputEffects Apply(EditCommand command, const ClipboardReader& clipboard);

  // The editing operations. Those that report the state append their update to `sent`.
  void addChar(std::u32string_view codePoints, TextInputEffects& sent);
  bool removeSelectedText();
  struct selectedText {
    size_t start = 0, end = 0;
    std::string text;  // UTF-8
  };
  selectedText getSelectedText() const;
  void sliceLeftWord();
  void extendSelectionLeftLine();
  void extendSelectionRightLine();

 private:
  bool selectionEmpty() const { return selectionBase_ == selectionExtent_; }
  void setCaret(size_t at) { selectionBase_ = selectionExtent_ = at; }
  // Deletes the selection, if any, reporting the state; true when it did.
  bool removeSelectionReported(TextInputEffects& sent);

  std::u32string word_;
  size_t selectionBase_ = 0;    // <= word_.size()
  size_t selectionExtent_ = 0;  // <= word_.size()
};

}  // namespace ferrowind
