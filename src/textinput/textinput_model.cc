/*
 * Edits one text field held as code points, with every text change after a full load passing
 * through `replace`, which folds successive changes into one pending range against the last
 * reported state. Events arrive through the `Preedit`, `Commit`, `DeleteSurrounding`, `Char` and
 * `Key` methods, change the text first, then set the caret and composing range, and return effects
 * for the caller to carry out. `SetEditingState` loads a state from outside, while `WireState` and
 * `TakeDelta` convert positions back to UTF-16. Because `replace` does not move the selection or
 * composing range, its callers must bring both up to date themselves.
 */
#include "src/textinput/textinput_model.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <utility>

#include "internal/utf8/utf8.h"
#include "src/textinput/grapheme_boundaries.h"
#include "src/textinput/utf16_positions.h"

namespace ferrowind {
namespace {

// Stands in one for one for a value that cannot be encoded, so substitution never shifts an index.
constexpr char32_t replacementCharacter = 0xFFFD;

// D800 to DFFF are the UTF-16 surrogate halves, which are not characters by themselves and have no
// valid UTF-8 form.
bool isScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The result has as many elements as the input, so callers can compute caret positions from its
// size.
std::u32string scalarValues(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) {
    if (!isScalarValue(c)) c = replacementCharacter;
  }
  return out;
}

}  // namespace

bool isWhiteSpace(char32_t c) {
  // The range check comes first because `UChar32` is signed: a value above 0x7FFFFFFF would turn
  // negative in the cast.
  return isScalarValue(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// With "foo  bar" and i = 5, the first loop crosses the two spaces to 3 and the second crosses
// "foo" to 0. Only white space separates words, so "foo-bar" counts as one. At 0 the result is 0.
size_t indexStartLeadingWord(std::u32string_view text, size_t i) {
  i = std::min(i, text.size());
  while (i > 0 && isWhiteSpace(text[i - 1])) --i;
  while (i > 0 && !isWhiteSpace(text[i - 1])) --i;
  return i;
}

// With "foo  bar" and i = 3, the spaces are crossed to 5 and "bar" to 8. At the end of the text
// the index comes back unchanged, which makes a deletion up to it a no-op.
size_t indexEndForwardWord(std::u32string_view text, size_t i) {
  i = std::min(i, text.size());
  while (i < text.size() && isWhiteSpace(text[i])) ++i;
  while (i < text.size() && !isWhiteSpace(text[i])) ++i;
  return i;
}

std::string encodeUtf8(std::u32string_view codePoints) {
  // Four bytes is the longest UTF-8 sequence, so this size covers the worst case; the macro below
  // checks neither capacity nor value. For "aé" 8 bytes are set aside and 3 are kept.
  std::string out(codePoints.size() * 4, '\0');
  size_t at = 0;
  for (char32_t c : codePoints) {
    if (!isScalarValue(c)) c = replacementCharacter;
    U8_APPEND_UNSAFE(out.data(), at, c);
  }
  out.resize(at);
  return out;
}

// One code point in, one out, so a letter whose capital form needs several, such as U+00DF, stays
// as it is.
char32_t simpleUpperCase(char32_t c) {
  if (!isScalarValue(c)) return c;
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

// The text is replaced first because the incoming positions refer to the new text, not the old
// one. For an emoji followed by "a", a base of 1 falls inside the surrogate pair, is not exact,
// and makes the result true.
bool textinputModel::SetEditingState(std::string_view text, int64_t base, int64_t extent,
                                     int64_t composingBase, int64_t composingExtent) {
  word_ = internal::DecodeUtf8(text);
  const codePointPosition b = codePointIndex(word_, base);
  const codePointPosition e = codePointIndex(word_, extent);
  selectionBase_ = b.index;
  selectionExtent_ = e.index;
  // Clearing the old range first means a composing range rejected below leaves none, rather than
  // one that belongs to the previous text.
  endComposing();
  if (composingBase >= 0 && composingBase < composingExtent) {
    const codePointPosition start = codePointIndex(word_, composingBase);
    const codePointPosition end = codePointIndex(word_, composingExtent);
    // Unlike a selection end, an inexact composing end is not corrected: the whole range is
    // dropped, and this does not affect the return value.
    if (start.exact && end.exact) {
      composingStart_ = start.index;
      composingEnd_ = end.index;
    }
  }
  // Must follow the composing assignments, which it copies, and precede the next line, since it
  // clears `selectionCorrected_`.
  MarkReported();
  selectionCorrected_ = !b.exact || !e.exact;
  return selectionCorrected_;
}

wireEditingState textinputModel::WireState() const {
  wireEditingState state;
  state.text = encodeUtf8(word_);
  // In "a😀b" the code point index 2, just before "b", becomes offset 3, as the emoji takes two
  // UTF-16 units.
  state.selectionBase = utf16Offset(word_, selectionBase_);
  state.selectionExtent = utf16Offset(word_, selectionExtent_);
  if (composing()) {
    state.composingBase = utf16Offset(word_, composingStart_);
    state.composingExtent = utf16Offset(word_, composingEnd_);
  }
  return state;
}

std::optional<editingDelta> textinputModel::TakeDelta() {
  const bool moved = selectionBase_ != reported_.selectionBase ||
                     selectionExtent_ != reported_.selectionExtent ||
                     composingStart_ != reported_.composingStart ||
                     composingEnd_ != reported_.composingEnd;
  // A corrected selection has already been stored as reported, so `moved` cannot detect it; the
  // flag alone forces a delta in that case.
  if (!textChanged_ && !moved && !selectionCorrected_) return std::nullopt;
  editingDelta delta;
  delta.oldText = encodeUtf8(reported_.word);
  if (textChanged_) {
    delta.deltaText = encodeUtf8(
        std::u32string_view(word_).substr(pendingStart_, pendingNewEnd_ - pendingStart_));
    // Both ends are measured in the reported text, because the delta describes a range of
    // `oldText`. The inserted text above is cut from the current one. If the reported text is an
    // emoji and "ab", deleting "b" gives the range 2 to 3 in code points and 3 to 4 on the wire.
    delta.deltaStart = utf16Offset(reported_.word, pendingStart_);
    delta.deltaEnd = utf16Offset(reported_.word, pendingOldEnd_);
  }
  const wireEditingState state = WireState();
  delta.selectionBase = state.selectionBase;
  delta.selectionExtent = state.selectionExtent;
  delta.composingBase = state.composingBase;
  delta.composingExtent = state.composingExtent;
  // Comes last, since it overwrites the reported text and drops the pending change that the delta
  // was built from.
  MarkReported();
  return delta;
}

// The pending bounds keep their old values; they have no meaning while `textChanged_` is false,
// and the next change in `replace` sets all three afresh.
void textinputModel::MarkReported() {
  reported_ = {word_, selectionBase_, selectionExtent_, composingStart_, composingEnd_};
  textChanged_ = false;
  selectionCorrected_ = false;
}

// Requires start <= end <= the text's size, as the lengths are unsigned differences.
void textinputModel::replace(size_t start, size_t end, std::u32string_view text) {
  // An input method sends the same preedit again when only its caret moves: no text change.
  if (std::u32string_view(word_).substr(start, end - start) == text) return;
  word_.replace(start, end - start, text);
  const size_t removed = end - start;
  if (!textChanged_) {
    textChanged_ = true;
    pendingStart_ = start;
    pendingOldEnd_ = end;
    pendingNewEnd_ = start + text.size();
    return;
  }
  // Merge with the pending change: in the text before this replacement the changed region is
  // [pendingStart_, pendingNewEnd_); outside it that text equals the reported one, shifted
  // by the pending change's growth after it.
  const size_t from = std::min(pendingStart_, start);
  const size_t to = std::max(pendingNewEnd_, end);
  // Reads the old `pendingNewEnd_`, so it must run before that is overwritten. Say "hello" got
  // "XY" at 1 (pending 1, 1, 3), giving "hXYello", and now 2 to 5 is deleted. Then from = 1, to =
  // 5, the old end is 5 - 3 + 1 = 3 and the new end 5 - 3 + 0 = 2: "el" became "X", giving "hXlo".
  // Untouched text between two separate edits is included in the merged range.
  pendingOldEnd_ = to - pendingNewEnd_ + pendingOldEnd_;
  pendingStart_ = from;
  pendingNewEnd_ = to - removed + text.size();
}

// The selection ends may be reversed: base 5 and extent 2 give 2 to 5, the order `replace` needs.
// The composing range takes precedence, so each new preedit overwrites the previous one although
// the selection is then only a caret.
std::pair<size_t, size_t> textinputModel::replacedRange() const {
  if (composing()) return {composingStart_, composingEnd_};
  return {std::min(selectionBase_, selectionExtent_), std::max(selectionBase_, selectionExtent_)};
}

TextInputEffects textinputModel::Preedit(std::u32string_view text, size_t cursor) {
  if (clientID == 0 || (text.empty() && !composing())) return {};
  const std::u32string preedit = scalarValues(text);
  const auto [start, end] = replacedRange();
  replace(start, end, preedit);
  composingStart_ = start;
  composingEnd_ = start + preedit.size();
  // An empty range at `start` would already count as not composing, but resetting it to 0/0 keeps
  // one form for "none", so `TakeDelta` does not see a difference between two such states.
  if (preedit.empty()) endComposing();
  // A cursor beyond the preedit is held at its end: with three code points and cursor 9 the caret
  // lands at start + 3.
  setCaret(start + std::min(cursor, preedit.size()));
  return {{TextInputEffect::UpdateEditingState, {}}};
}

// When the committed text equals the current preedit, `replace` records no change, and the next
// delta carries only the end of composing and any caret move. An empty commit removes the
// composing text or the selection.
TextInputEffects textinputModel::Commit(std::u32string_view text) {
  if (clientID == 0) return {};
  const std::u32string committed = scalarValues(text);
  const auto [start, end] = replacedRange();
  replace(start, end, committed);
  endComposing();
  setCaret(start + committed.size());
  return {{TextInputEffect::UpdateEditingState, {}}};
}

textinputModel::surroundingText textinputModel::SurroundingText() const {
  surroundingText around;
  if (!composing()) {
    around.text = word_;
    around.cursor = selectionExtent_;
    around.anchor = selectionBase_;
    return around;
  }
  // For "abXYcd" with "XY" composing, the result is "abcd" with cursor and anchor both 2; the
  // caret's place within the preedit is left out.
  around.text = word_.substr(0, composingStart_) + word_.substr(composingEnd_);
  around.cursor = around.anchor = composingStart_;
  return around;
}

TextInputEffects textinputModel::DeleteSurrounding(int32_t offset, uint32_t count) {
  if (clientID == 0) return {};
  // The range counts in the surrounding text (the text without the composing text, the caret
  // at the composing text's start while there is one), in signed arithmetic and clipped to the
  // text: a range reaching before its start or past its end loses that part only.
  const surroundingText around = SurroundingText();
  const int64_t length = static_cast<int64_t>(around.text.size());
  const int64_t from = static_cast<int64_t>(around.cursor) + offset;
  const int64_t to = from + static_cast<int64_t>(count);
  const size_t start = static_cast<size_t>(std::clamp<int64_t>(from, 0, length));
  const size_t end = static_cast<size_t>(std::clamp<int64_t>(std::max(to, from), 0, length));
  // A range clipped to nothing edits nothing but is still answered with an update.
  if (start == end) return {{TextInputEffect::UpdateEditingState, {}}};
  // Back into the model's indices: the composing text sits at the cursor and is kept; the
  // part after it is deleted first so that the part before keeps its indices.
  const size_t split = composing() ? composingStart_ : word_.size();
  // Zero when not composing, as both ends are then 0; `split` is then the text's size, so only the
  // second removal below runs.
  const size_t composed = composingEnd_ - composingStart_;
  auto removeRange = [&](size_t from, size_t to) {
    if (from >= to) return;
    replace(from, to, U"");
    // Positions at or past the removed range move down by its length and those inside it fall to
    // its start. The composing text is never inside, so its length is preserved.
    for (size_t* at : {&selectionBase_, &selectionExtent_, &composingStart_, &composingEnd_}) {
      if (*at >= to) {
        *at -= to - from;
      } else if (*at > from) {
        *at = from;
      }
    }
  };
  // With "abXYcd", "XY" composing, offset -1 and count 2, the surrounding range is 1 to 3. This
  // call removes 4 to 5 ("c"), the next one 1 to 2 ("b"), leaving "aXYd" with composing range 1 to
  // 3.
  if (end > split) removeRange(std::max(start, split) + composed, end + composed);
  removeRange(start, std::min(end, split));
  return {{TextInputEffect::UpdateEditingState, {}}};
}

TextInputEffects textinputModel::Char(char32_t codePoint) {
  TextInputEffects sent;
  if (clientID == 0) return sent;
  if (clientConf.TextCapitalization == "TextCapitalization.characters") {
    codePoint = simpleUpperCase(codePoint);
  }
  // Needed before `addChar`, which leaves the composing range alone: inserting at a caret inside
  // the preedit would leave that range covering the wrong text.
  endComposing();
  addChar(std::u32string_view(&codePoint, 1), sent);
  return sent;
}

TextInputEffects textinputModel::Key(int key, int action, int modifiers, KeyBinding binding,
                                     const KeyboardShortcuts& shortcuts,
                                     const ClipboardReader& clipboard) {
  // Only the initial press pops a route; a repeated Escape goes on to the binding like other keys
  // when a client is attached.
  if (key == keyEscape && action == keyPress) return {{TextInputEffect::PopRoute, {}}};
  if ((action != keyPress && action != keyRepeat) || clientID == 0) return {};
  // `binding` is called directly, so it must point to a function.
  return Apply(binding(key, modifiers, shortcuts), clipboard);
}

TextInputEffects textinputModel::Apply(EditCommand command, const ClipboardReader& clipboard) {
  TextInputEffects sent;
  // Taken before any edit; the cases below use it only while the text still has this length.
  const size_t length = word_.size();
  endComposing();
  switch (command) {
    case EditCommand::None:
      break;
    case EditCommand::SubmitDone:
      // Returns before the common update at the end, although composing has been ended above; the
      // next `TakeDelta` will report that change if the application knew of a range.
      return {{TextInputEffect::PerformAction, "TextInputAction.done"}};
    case EditCommand::Submit:
      // The line feed's update is queued ahead of the action, so the application has the new text
      // when the action arrives.
      if (clientConf.InputType.Name == "TextInputType.multiline") addChar(U"\n", sent);
      sent.push_back({TextInputEffect::PerformAction, clientConf.InputAction});
      break;
    case EditCommand::DeleteBackward:
      // With a selection, the deletion queues its own update and the common one follows, both for
      // the same state; a second `TakeDelta` then finds nothing new.
      if (removeSelectionReported(sent)) break;
      if (selectionBase_ > 0) {
        // Removes a whole grapheme cluster: "e" followed by the combining accent U+0301 goes in
        // one step.
        const size_t start = previousGraphemeBoundary(word_, selectionBase_);
        replace(start, selectionBase_, U"");
        setCaret(start);
      }
      break;
    case EditCommand::DeleteWordBackward:
      if (removeSelectionReported(sent)) break;
      sliceLeftWord();
      break;
    case EditCommand::DeleteToStart:
      if (removeSelectionReported(sent)) break;
      replace(0, selectionBase_, U"");
      setCaret(0);
      break;
    case EditCommand::DeleteForward:
      if (removeSelectionReported(sent)) break;
      if (selectionBase_ < length) {
        // The caret needs no change, because the removed text lies after it.
        replace(selectionBase_, nextGraphemeBoundary(word_, selectionBase_), U"");
      }
      break;
    case EditCommand::DeleteWordForward:
      if (removeSelectionReported(sent)) break;
      replace(selectionBase_, indexEndForwardWord(word_, selectionBase_), U"");
      break;
    case EditCommand::DeleteToEnd:
      if (removeSelectionReported(sent)) break;
      replace(selectionBase_, length, U"");
      break;
    case EditCommand::MoveLeft:
      if (!selectionEmpty()) {
        // The caret goes to the extent whatever the direction: with base 2 and extent 5, both left
        // and right arrive at 5.
        selectionBase_ = selectionExtent_;
      } else if (selectionBase_ > 0) {
        setCaret(previousGraphemeBoundary(word_, selectionBase_));
      }
      break;
    case EditCommand::MoveRight:
      if (!selectionEmpty()) {
        selectionBase_ = selectionExtent_;
      } else if (selectionBase_ < length) {
        setCaret(nextGraphemeBoundary(word_, selectionBase_));
      }
      break;
    case EditCommand::MoveWordLeft:
      // Starts from the base without testing for a selection, so an existing one is dropped.
      setCaret(indexStartLeadingWord(word_, selectionBase_));
      break;
    case EditCommand::MoveWordRight:
      setCaret(indexEndForwardWord(word_, selectionBase_));
      break;
    case EditCommand::ExtendLeft:
      selectionExtent_ = previousGraphemeBoundary(word_, selectionExtent_);
      break;
    case EditCommand::ExtendRight:
      selectionExtent_ = nextGraphemeBoundary(word_, selectionExtent_);
      break;
    case EditCommand::ExtendWordLeft:
      extendSelectionLeftLine();
      break;
    case EditCommand::ExtendWordRight:
      extendSelectionRightLine();
      break;
    case EditCommand::MoveToStart:
      setCaret(0);
      break;
    case EditCommand::MoveToEnd:
      setCaret(length);
      break;
    case EditCommand::ExtendToStart:
      // Moves the base, unlike `SelectToStart`: base 3 and extent 6 become 0 and 6 here, but 3 and
      // 0 there.
      selectionBase_ = 0;
      break;
    case EditCommand::ExtendToEnd:
      selectionBase_ = length;
      break;
    case EditCommand::SelectToStart:
      selectionExtent_ = 0;
      break;
    case EditCommand::SelectToEnd:
      selectionExtent_ = length;
      break;
    case EditCommand::SelectAll:
      selectionBase_ = 0;
      selectionExtent_ = length;
      break;
    case EditCommand::Copy:
    case EditCommand::Cut: {
      if (selectionEmpty()) break;
      std::string selected = getSelectedText().text;
      // The clipboard takes a C string: U+0000 would cut the copy short, and a cut would then
      // delete text that never reached the clipboard. Such a copy is refused whole.
      if (selected.find('\0') != std::string::npos) {
        sent.push_back(
            {TextInputEffect::LogLine, "ferrowind: clipboard text contains U+0000, not copied"});
        break;
      }
      sent.push_back({TextInputEffect::SetClipboard, std::move(selected)});
      // The text was copied out above, before this removes it. A refused cut never gets here, so
      // its selection and text stay.
      if (command == EditCommand::Cut) removeSelectedText();
      break;
    }
    case EditCommand::Paste:
      // The reader may be an empty `std::function`, and calling one throws, hence the test; it
      // then counts as an empty clipboard.
      addChar(internal::DecodeUtf8(clipboard ? clipboard() : std::string()), sent);
      break;
  }
  sent.push_back({TextInputEffect::UpdateEditingState, {}});
  return sent;
}

// Replaces the selection, if any, and leaves the composing range as it was, so `Char` and `Apply`
// end composing beforehand.
void textinputModel::addChar(std::u32string_view codePoints, TextInputEffects& sent) {
  const std::u32string inserted = scalarValues(codePoints);
  const size_t start = std::min(selectionBase_, selectionExtent_);
  replace(start, std::max(selectionBase_, selectionExtent_), inserted);
  setCaret(start + inserted.size());
  sent.push_back({TextInputEffect::UpdateEditingState, {}});
}

// An edit of the host's own ends a composition the application set: the composing range
// would otherwise point past the shortened text.
bool textinputModel::removeSelectedText() {
  // Without a selection it returns before composing is ended, leaving the model untouched.
  if (selectionEmpty()) return false;
  endComposing();
  const size_t start = std::min(selectionBase_, selectionExtent_);
  const size_t end = std::max(selectionBase_, selectionExtent_);
  replace(start, end, U"");
  setCaret(start);
  return true;
}

bool textinputModel::removeSelectionReported(TextInputEffects& sent) {
  if (!removeSelectedText()) return false;
  sent.push_back({TextInputEffect::UpdateEditingState, {}});
  return true;
}

// `start` and `end` count code points while `text` is UTF-8, so the sizes can differ: a selected
// "é" spans 1 but takes 2 bytes.
textinputModel::selectedText textinputModel::getSelectedText() const {
  selectedText selected;
  selected.start = std::min(selectionBase_, selectionExtent_);
  selected.end = std::max(selectionBase_, selectionExtent_);
  selected.text =
      encodeUtf8(std::u32string_view(word_).substr(selected.start, selected.end - selected.start));
  return selected;
}

// Works from the base alone and then collapses both ends, so it expects an empty selection, which
// `Apply` ensures by removing one first. It queues no update.
void textinputModel::sliceLeftWord() {
  if (word_.empty() || selectionBase_ == 0) return;
  endComposing();
  const size_t start = indexStartLeadingWord(word_, selectionBase_);
  replace(start, selectionBase_, U"");
  setCaret(start);
}

// Moves by a word, with the base fixed: in "foo bar" an extent of 7 becomes 4. The extent may pass
// the base, which reverses the selection.
void textinputModel::extendSelectionLeftLine() {
  selectionExtent_ = indexStartLeadingWord(word_, selectionExtent_);
}

void textinputModel::extendSelectionRightLine() {
  selectionExtent_ = indexEndForwardWord(word_, selectionExtent_);
}

}  // namespace ferrowind
