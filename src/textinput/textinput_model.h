// textinputModel: the host's own copy of the attached text field (its text as code points,
// the two selection ends, the composing range, the client's identifier and configuration)
// and the editing that typed characters, editing keys and an input method apply to it.
//
// The model is pure: it touches neither GLFW nor a channel. Each event goes in as plain values
// (an editing state, a character, a key with its action and modifier bits and a binding set,
// the clipboard's text when a paste asks for it) and the model answers with what the host
// must send or do, in order: an editing-state update, an editing action, a route pop, a text
// for the clipboard, a line for standard output. The text-input plugin (src/textinput/textinput.h)
// feeds it from the GLFW callbacks and carries the answers out.
//
// Every update that one event produces describes the state after the whole event: no
// operation changes the model after it has asked for an update within the same event, so the
// caller may encode the state once the event is done, once per update asked for.
//
// Positions inside the model count code points; on the channel they count UTF-16 code units,
// as the application's text positions do. `SetEditingState`, `WireState` and `TakeDelta` are
// the boundary and convert. The caret moves and deletes by user-perceived characters
// (grapheme clusters), words by white space.
//
// The model also remembers the state last reported to the application, so that a client of
// the delta model gets each change once, as the one replacement it was (`TakeDelta`).
//
// Invariant: 0 <= selectionBase, selectionExtent <= size of word after every operation, the
// composing range, when there is one, lies inside word and is not empty, and word holds
// Unicode scalar values only (never a surrogate, never above U+10FFFF), whatever the input;
// out-of-range indices are clamped and invalid text becomes U+FFFD.
//
// Thread safety: none; a model belongs to one thread (the host's is used on the main thread
// only). The free functions touch only their arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  bool ObscureText = false;        // "obscureText": a password, kept from input methods
  bool EnableDeltaModel = false;   // "enableDeltaModel": changes go out as deltas
};

// The editing state as it crosses the channel: UTF-8 text and UTF-16 positions; the
// composing range is -1/-1 when there is no composing text.
struct wireEditingState {
  std::string text;
  int64_t selectionBase = 0, selectionExtent = 0;
  int64_t composingBase = -1, composingExtent = -1;
  friend bool operator==(const wireEditingState&, const wireEditingState&) = default;
};

// One change since the state last reported: `oldText` with the UTF-16 range
// [deltaStart, deltaEnd) replaced by `deltaText` (-1/-1 and no text when only the selection
// or the composing range changed), and the selection and composing range after it.
struct editingDelta {
  std::string oldText;
  std::string deltaText;
  int64_t deltaStart = -1, deltaEnd = -1;
  int64_t selectionBase = 0, selectionExtent = 0;
  int64_t composingBase = -1, composingExtent = -1;
  friend bool operator==(const editingDelta&, const editingDelta&) = default;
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
  SelectToStart,  // the extent to 0, the base stays
  SelectToEnd,    // the extent to the length, the base stays
  SelectAll,
  Copy,  // nothing when the selection is empty; refused when it holds U+0000
  Cut,   // nothing when the selection is empty; refused when it holds U+0000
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
    SetClipboard,        // put `text` (UTF-8, never holding U+0000) on the clipboard
    LogLine,             // write `text` and a line break to standard output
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

  // True while a composing range is set (an input method's preedit, or one the application
  // set); its end in code points.
  bool composing() const { return composingEnd_ > composingStart_; }
  size_t composingEnd() const { return composingEnd_; }

  // Replaces text, selection and composing range with a state from the application, its
  // positions in UTF-16 units. Invalid UTF-8 becomes U+FFFD; a selection end inside a
  // surrogate pair moves to the pair's start, one outside 0..length is clamped into it (so
  // textEnd puts an end at the end of the text). A composing range that is empty, reversed
  // or outside the text means none. Returns true when a selection end had to be corrected:
  // the application must then hear of the corrected state. The state becomes the one last
  // reported, except that after a correction the next `TakeDelta` reports the selection.
  static constexpr int64_t textEnd = INT64_MAX;
  bool SetEditingState(std::string_view text, int64_t base, int64_t extent,
                       int64_t composingBase = -1, int64_t composingExtent = -1);

  // The current state in the channel's units.
  wireEditingState WireState() const;
  // The change since the state last reported, as one delta, and the current state becomes the
  // one reported; none when text, selection and composing range are as reported.
  std::optional<editingDelta> TakeDelta();
  // The current state becomes the one reported (a full state has been sent).
  void MarkReported();

  // Input method events; without a client they are ignored and answer nothing, otherwise
  // they answer one update.
  // The preedit text replaces the composing range (or, with none, the selection) and becomes
  // the composing range, the caret `cursor` code points into it; an empty preedit removes
  // the composing text and ends composing.
  // An empty preedit without composing text changes nothing and answers nothing.
  TextInputEffects Preedit(std::u32string_view text, size_t cursor);
  // The committed text replaces the composing range (or the selection); composing ends and
  // the caret follows the text.
  TextInputEffects Commit(std::u32string_view text);
  // `count` code points from `offset` code points after the cursor of `SurroundingText`
  // (negative: before it) are deleted from the surrounding text, clipped to it; the
  // composing text stays.
  TextInputEffects DeleteSurrounding(int32_t offset, uint32_t count);

  // Ends composing; the composing text stays as it is. Reports nothing.
  void EndComposing() { endComposing(); }

  // What an input method is told of the text around the caret: the text without the
  // composing text, the cursor (the selection's extent, or where the composing text sits)
  // and the anchor (the selection's base), in code points.
  struct surroundingText {
    std::u32string text;
    size_t cursor = 0, anchor = 0;
  };
  surroundingText SurroundingText() const;

  // A typed character: ignored without a client, upper-cased under
  // "TextCapitalization.characters", then inserted. Like every host edit (`Key`, `Apply`) it
  // ends composing: the composing text stays as it is.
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
  void endComposing() { composingStart_ = composingEnd_ = 0; }
  // Deletes the selection, if any, reporting the state; true when it did.
  bool removeSelectionReported(TextInputEffects& sent);
  // The one way the text changes: word_[start, end) becomes `text`, and the change joins the
  // pending one. Leaves the selection and the composing range to the caller.
  void replace(size_t start, size_t end, std::u32string_view text);
  // The composing range, or the selection when there is none, in ascending order.
  std::pair<size_t, size_t> replacedRange() const;

  std::u32string word_;
  size_t selectionBase_ = 0;    // <= word_.size()
  size_t selectionExtent_ = 0;  // <= word_.size()
  size_t composingStart_ = 0;   // composing when composingStart_ < composingEnd_ <= size
  size_t composingEnd_ = 0;

  // The state last reported to the application, and the text changed since then: word_
  // [pendingStart_, pendingNewEnd_) replaced reported_.word [pendingStart_, pendingOldEnd_).
  struct reportedState {
    std::u32string word;
    size_t selectionBase = 0, selectionExtent = 0, composingStart = 0, composingEnd = 0;
  };
  reportedState reported_;
  bool textChanged_ = false;
  size_t pendingStart_ = 0, pendingOldEnd_ = 0, pendingNewEnd_ = 0;
  // The application holds a selection other than the model's (it was corrected).
  bool selectionCorrected_ = false;
};

}  // namespace ferrowind
