/*
 * Edits a text field held as code points with two selection ends, and answers each event with the
 * ordered effects the host must carry out. Char goes straight to addChar, while Key turns a key
 * into a command through the binding and hands it to Apply. Deletions, insertions and moves share
 * word_ and the two ends, and the edits finish by collapsing both ends onto one caret inside the
 * text. Word steps rest on the two index functions, which only compute positions.
 */
#include "src/keyboard/textinput_model.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "internal/utf8/utf8.h"

namespace ferrowind {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The sign is tested first, so the cast to unsigned cannot turn a negative index into a huge one.
// With length 4, -5 gives 0 and 9 gives 4.
size_t clampIndex(int64_t index, size_t length) {
  if (index <= 0) return 0;
  return static_cast<uint64_t>(index) >= length ? length : static_cast<size_t>(index);
}

}  // namespace

bool isWhiteSpace(char32_t c) {
  // The scalar check runs before the cast because UChar32 is signed and a value above 0x7FFFFFFF
  // would turn negative.
  return isScalarValue(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// In "ab cd  " from 7, the first loop stops at 5 and the second at 3, the index of "c". At 0 it
// stays at 0.
size_t indexStartLeadingWord(std::u32string_view text, size_t i) {
  i = std::min(i, text.size());
  while (i > 0 && isWhiteSpace(text[i - 1])) --i;
  while (i > 0 && !isWhiteSpace(text[i - 1])) --i;
  return i;
}

// In "ab  cd" from 2, the first loop reaches 4 and the second 6, the end of the text.
size_t indexEndForwardWord(std::u32string_view text, size_t i) {
  i = std::min(i, text.size());
  while (i < text.size() && isWhiteSpace(text[i])) ++i;
  while (i < text.size() && !isWhiteSpace(text[i])) ++i;
  return i;
}

std::string encodeUtf8(std::u32string_view codePoints) {
  // Four bytes is the longest UTF-8 sequence, so the unchecked append below cannot run past the
  // buffer; the unused tail is cut off afterwards.
  std::string out(codePoints.size() * 4, '\0');
  size_t at = 0;
  for (char32_t c : codePoints) {
    if (!isScalarValue(c)) c = replacementCharacter;
    U8_APPEND_UNSAFE(out.data(), at, c);
  }
  out.resize(at);
  return out;
}

char32_t simpleUpperCase(char32_t c) {
  // A value that is no scalar passes through unchanged; addChar replaces it on insertion.
  if (!isScalarValue(c)) return c;
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

bool textinputModel::SetEditingState(std::string_view text, int64_t base, int64_t extent) {
  // Decoding comes first because the indices are clamped against the number of code points, not
  // bytes: for "é", two bytes long, an extent of 2 becomes 1.
  word_ = internal::DecodeUtf8(text);
  selectionBase_ = clampIndex(base, word_.size());
  selectionExtent_ = clampIndex(extent, word_.size());
  return static_cast<int64_t>(selectionBase_) != base ||
         static_cast<int64_t>(selectionExtent_) != extent;
}

TextInputEffects textinputModel::Char(char32_t codePoint) {
  TextInputEffects sent;
  if (clientID == 0) return sent;
  if (clientConf.TextCapitalization == "TextCapitalization.characters") {
    codePoint = simpleUpperCase(codePoint);
  }
  addChar(std::u32string_view(&codePoint, 1), sent);
  return sent;
}

TextInputEffects textinputModel::Key(int key, int action, int modifiers, KeyBinding binding,
                                     const KeyboardShortcuts& shortcuts,
                                     const ClipboardReader& clipboard) {
  // Tested before the client check, so it works with no field attached. A repeated Escape is not
  // caught here and goes to the binding like other keys.
  if (key == keyEscape && action == keyPress) return {{TextInputEffect::PopRoute, {}}};
  if ((action != keyPress && action != keyRepeat) || clientID == 0) return {};
  return Apply(binding(key, modifiers, shortcuts), clipboard);
}

TextInputEffects textinputModel::Apply(EditCommand command, const ClipboardReader& clipboard) {
  TextInputEffects sent;
  // Stays valid where it is used below: a case that has just deleted a selection breaks out before
  // reading it.
  const size_t length = word_.size();
  switch (command) {
    case EditCommand::None:
      break;
    case EditCommand::SubmitDone:
      // Returns directly to skip the update that ends the other commands.
      return {{TextInputEffect::PerformAction, "TextInputAction.done"}};
    case EditCommand::Submit:
      // In a multi-line field the effects are update, action, update; otherwise action, update.
      if (clientConf.InputType.Name == "TextInputType.multiline") addChar(U"\n", sent);
      sent.push_back({TextInputEffect::PerformAction, clientConf.InputAction});
      break;
    case EditCommand::DeleteBackward:
      // A selection uses up the whole command, so nothing beyond it is deleted. Past this line the
      // selection is empty, and the base alone stands for the caret.
      if (removeSelectionReported(sent)) break;
      if (selectionBase_ > 0) {
        word_.erase(selectionBase_ - 1, 1);
        setCaret(selectionBase_ - 1);
      }
      break;
    case EditCommand::DeleteWordBackward:
      if (removeSelectionReported(sent)) break;
      sliceLeftWord();
      break;
    case EditCommand::DeleteToStart:
      if (removeSelectionReported(sent)) break;
      word_.erase(0, selectionBase_);
      setCaret(0);
      break;
    case EditCommand::DeleteForward:
      if (removeSelectionReported(sent)) break;
      // The caret needs no change, since only text after it goes.
      if (selectionBase_ < length) word_.erase(selectionBase_, 1);
      break;
    case EditCommand::DeleteWordForward:
      if (removeSelectionReported(sent)) break;
      word_.erase(selectionBase_, indexEndForwardWord(word_, selectionBase_) - selectionBase_);
      break;
    case EditCommand::DeleteToEnd:
      if (removeSelectionReported(sent)) break;
      word_.erase(selectionBase_);
      break;
    case EditCommand::MoveLeft:
      if (!selectionEmpty()) {
        // Only the base moves: base 2 and extent 5 leave the caret at 5, whichever arrow was
        // pressed.
        selectionBase_ = selectionExtent_;
      } else if (selectionBase_ > 0) {
        setCaret(selectionBase_ - 1);
      }
      break;
    case EditCommand::MoveRight:
      if (!selectionEmpty()) {
        selectionBase_ = selectionExtent_;
      } else if (selectionBase_ < length) {
        setCaret(selectionBase_ + 1);
      }
      break;
    case EditCommand::MoveWordLeft:
      setCaret(indexStartLeadingWord(word_, selectionBase_));
      break;
    case EditCommand::MoveWordRight:
      setCaret(indexEndForwardWord(word_, selectionBase_));
      break;
    case EditCommand::ExtendLeft:
      if (selectionExtent_ > 0) --selectionExtent_;
      break;
    case EditCommand::ExtendRight:
      if (selectionExtent_ < length) ++selectionExtent_;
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
      selectionBase_ = 0;
      break;
    case EditCommand::ExtendToEnd:
      selectionBase_ = length;
      break;
    case EditCommand::SelectAll:
      selectionBase_ = 0;
      selectionExtent_ = length;
      break;
    case EditCommand::Copy:
      if (!selectionEmpty())
        sent.push_back({TextInputEffect::SetClipboard, getSelectedText().text});
      break;
    case EditCommand::Cut:
      if (!selectionEmpty()) {
        // The text must be read before the removal, which collapses the selection. The removal
        // itself is not reported, as the closing update covers it.
        sent.push_back({TextInputEffect::SetClipboard, getSelectedText().text});
        removeSelectedText();
      }
      break;
    case EditCommand::Paste:
      // An empty std::function would throw when called, so a missing reader counts as empty text.
      addChar(internal::DecodeUtf8(clipboard ? clipboard() : std::string()), sent);
      break;
  }
  sent.push_back({TextInputEffect::UpdateEditingState, {}});
  return sent;
}

void textinputModel::addChar(std::u32string_view codePoints, TextInputEffects& sent) {
  // Must come first: it makes both ends equal, so the base is the insertion point. As it may
  // change word_ before the copy is taken, codePoints must not be a view into word_.
  removeSelectedText();
  std::u32string inserted(codePoints);
  for (char32_t& c : inserted) {
    if (!isScalarValue(c)) c = replacementCharacter;
  }
  word_.insert(selectionBase_, inserted);
  setCaret(selectionBase_ + inserted.size());
  sent.push_back({TextInputEffect::UpdateEditingState, {}});
}

bool textinputModel::removeSelectedText() {
  if (selectionEmpty()) return false;
  // The extent may lie before the base, so the ends are sorted first: base 5 and extent 2 erase
  // three code points from 2.
  const size_t start = std::min(selectionBase_, selectionExtent_);
  const size_t end = std::max(selectionBase_, selectionExtent_);
  word_.erase(start, end - start);
  setCaret(start);
  return true;
}

bool textinputModel::removeSelectionReported(TextInputEffects& sent) {
  if (!removeSelectedText()) return false;
  sent.push_back({TextInputEffect::UpdateEditingState, {}});
  return true;
}

textinputModel::selectedText textinputModel::getSelectedText() const {
  selectedText selected;
  selected.start = std::min(selectionBase_, selectionExtent_);
  selected.end = std::max(selectionBase_, selectionExtent_);
  selected.text =
      encodeUtf8(std::u32string_view(word_).substr(selected.start, selected.end - selected.start));
  return selected;
}

void textinputModel::sliceLeftWord() {
  if (word_.empty() || selectionBase_ == 0) return;
  // The start never exceeds the base, so the subtraction below cannot wrap.
  const size_t start = indexStartLeadingWord(word_, selectionBase_);
  word_.erase(start, selectionBase_ - start);
  setCaret(start);
}

void textinputModel::extendSelectionLeftLine() {
  // The base stays put, so repeated calls grow or shrink the selection word by word, and may carry
  // the extent past the base.
  selectionExtent_ = indexStartLeadingWord(word_, selectionExtent_);
}

void textinputModel::extendSelectionRightLine() {
  selectionExtent_ = indexEndForwardWord(word_, selectionExtent_);
}

}  // namespace ferrowind
