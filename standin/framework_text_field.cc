/*
 * Turns raw key events into edits of a text value. ParseRawKey reads the message, Match maps key
 * and modifiers to an Intent (an operation, a unit and a direction), and OnKeyDown carries it out,
 * asking Boundaries how far the unit reaches. Positions are UTF-16 indexes, and base may lie after
 * extent, so replacements work from the smaller to the larger of the two. History entries hold
 * whole values, and at_ stays a valid index into them: the vector starts with one entry, and undo
 * and redo stop at its ends.
 */
#include "standin/framework_text_field.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ferrowind::standin {
namespace {

// GLFW's modifier bits.
constexpr int kShift = 0x1, kCtrl = 0x2, kAlt = 0x4, kMeta = 0x8, kNumLock = 0x20;

// GLFW key codes of the keys the shortcut map names.
constexpr int kSpace = 32, kEnter = 257, kBackspace = 259, kInsert = 260, kDelete = 261,
              kRight = 262, kLeft = 263, kDown = 264, kUp = 265, kPageUp = 266,
              kPageDown = 267, kHome = 268, kEnd = 269, kKp1 = 321, kKp2 = 322, kKp3 = 323,
              kKp4 = 324, kKp6 = 326, kKp7 = 327, kKp8 = 328, kKp9 = 329, kKpDecimal = 330;

// kNone means that no shortcut matched, kDoNothing that one matched which asks for no edit.
// OnKeyDown reports both as not handled.
enum class Op { kNone, kDoNothing, kMove, kExtend, kDelete, kCut, kCopy, kPaste, kSelectAll,
                kUndo, kRedo };
// kVertical aims for the same column on the neighbouring line; kDocument and kPage share one
// boundary, the text's start or end.
enum class Unit { kCharacter, kWord, kLine, kDocument, kVertical, kPage, kParagraph };

// The defaults make an empty `{}` mean no match. OnKeyDown reads `unit` and `forward` just for
// moving, extending and deleting.
struct Intent {
  Op op = Op::kNone;
  Unit unit = Unit::kCharacter;
  bool forward = false;
};

// The letter a key stands for, as the framework's logical key names it: the letter it types
// when that is a Latin letter, else the letter of its place (GLFW's key code).
char LogicalLetter(const RawKey& key) {
  // On a Cyrillic layout the C key types a letter outside a to z, so its key code 67 gives 'c'. On
  // AZERTY the key at the Q place types 'a', and that wins over its code.
  const char32_t c = key.character;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (key.key_code >= 'A' && key.key_code <= 'Z') return static_cast<char>(key.key_code - 'A' + 'a');
  return 0;
}

// The Linux map: the first matching entry's intent. `mods` holds only Control, Shift, Alt
// and Meta, which must match exactly.
Intent Match(const RawKey& key) {
  // Drops the lock bits before the exact comparisons: Control with NumLock on is 0x22 and compares
  // as 0x2.
  const int mods = key.modifiers & (kShift | kCtrl | kAlt | kMeta);
  const bool numLock = (key.modifiers & kNumLock) != 0;
  auto either = [&](int a, int b) { return mods == a || mods == b; };
  const int code = key.key_code;
  switch (code) {
    case kBackspace:
    case kDelete: {
      const bool fwd = code == kDelete;
      // Tested before the plain deletions, so that Shift+Delete cuts, while Shift+Backspace goes
      // on to delete one character.
      if (fwd && mods == kShift) return {Op::kCut};
      if (mods == 0 || (!fwd && mods == kShift)) return {Op::kDelete, Unit::kCharacter, fwd};
      if (either(kCtrl, kCtrl | kShift)) return {Op::kDelete, Unit::kWord, fwd};
      if (either(kAlt, kAlt | kShift)) return {Op::kDelete, Unit::kLine, fwd};
      return {};
    }
    case kLeft:
    case kRight: {
      const bool fwd = code == kRight;
      if (mods == 0) return {Op::kMove, Unit::kCharacter, fwd};
      if (mods == kShift) return {Op::kExtend, Unit::kCharacter, fwd};
      if (mods == kAlt) return {Op::kMove, Unit::kLine, fwd};
      if (mods == (kShift | kAlt)) return {Op::kExtend, Unit::kLine, fwd};
      if (mods == kCtrl) return {Op::kMove, Unit::kWord, fwd};
      if (mods == (kCtrl | kShift)) return {Op::kExtend, Unit::kWord, fwd};
      return {};
    }
    case kUp:
    case kDown: {
      const bool fwd = code == kDown;
      if (mods == 0) return {Op::kMove, Unit::kVertical, fwd};
      if (mods == kShift) return {Op::kExtend, Unit::kVertical, fwd};
      if (mods == kAlt) return {Op::kMove, Unit::kDocument, fwd};
      if (mods == (kShift | kAlt)) return {Op::kExtend, Unit::kDocument, fwd};
      if (mods == (kCtrl | kShift)) return {Op::kExtend, Unit::kParagraph, fwd};
      return {};
    }
    case kPageUp:
    case kPageDown: {
      const bool fwd = code == kPageDown;
      if (mods == 0) return {Op::kMove, Unit::kPage, fwd};
      if (mods == kShift) return {Op::kExtend, Unit::kPage, fwd};
      return {};
    }
    case kHome:
    case kEnd: {
      const bool fwd = code == kEnd;
      if (mods == 0) return {Op::kMove, Unit::kLine, fwd};
      if (mods == kShift) return {Op::kExtend, Unit::kLine, fwd};
      if (mods == kCtrl) return {Op::kMove, Unit::kDocument, fwd};
      if (mods == (kCtrl | kShift)) return {Op::kExtend, Unit::kDocument, fwd};
      return {};
    }
    case kInsert:
      if (mods == kCtrl) return {Op::kCopy};
      if (mods == kShift) return {Op::kPaste};
      return {};
    case kSpace:
    case kEnter:
      if (mods == 0) return {Op::kDoNothing};
      return {};
    // The numpad: with NumLock on, Shift (which gives the keys their navigation meaning)
    // extends; with NumLock off the keys move the caret.
    case kKp4:
    case kKp6:
    case kKp8:
    case kKp2:
    case kKp7:
    case kKp1:
    case kKp9:
    case kKp3: {
      // With NumLock on, Shift+6 extends one character to the right; with NumLock off, 6 alone
      // moves there. With NumLock on, 6 alone matches nothing, which leaves it free to type its
      // digit.
      const Op op = numLock ? Op::kExtend : Op::kMove;
      const bool fwd = code == kKp6 || code == kKp2 || code == kKp1 || code == kKp3;
      const Unit unit = code == kKp4 || code == kKp6   ? Unit::kCharacter
                        : code == kKp9 || code == kKp3 ? Unit::kPage
                                                       : Unit::kVertical;
      if (numLock ? mods == kShift : mods == 0) return {op, unit, fwd};
      const bool wordRow = code == kKp4 || code == kKp6 || code == kKp8 || code == kKp2;
      // Control widens a character to a word and a line to a paragraph, for 4, 6, 8 and 2 alone:
      // with NumLock off, Control+4 moves one word back.
      if (wordRow && (numLock ? mods == (kCtrl | kShift) : mods == kCtrl)) {
        return {op, unit == Unit::kCharacter ? Unit::kWord : Unit::kParagraph, fwd};
      }
      return {};
    }
    case kKpDecimal:
      // With NumLock on, Shift here deletes forward, unlike on the Delete key, where it cuts.
      if (numLock ? mods == kShift : mods == 0) return {Op::kDelete, Unit::kCharacter, true};
      if (numLock ? mods == (kCtrl | kShift) : mods == kCtrl) return {Op::kDelete, Unit::kWord, true};
      return {};
    default:
      break;
  }
  // Reached just for key codes without a case above. Going by the letter lets these shortcuts
  // follow the keyboard layout; a key without a letter gives 0 and ends as no match.
  switch (LogicalLetter(key)) {
    case 'a':
      if (mods == kCtrl) return {Op::kSelectAll};
      break;
    case 'c':
      if (mods == kCtrl) return {Op::kCopy};
      break;
    case 'x':
      if (mods == kCtrl) return {Op::kCut};
      break;
    case 'v':
      if (mods == kCtrl) return {Op::kPaste};
      break;
    case 'z':
      if (mods == kCtrl) return {Op::kUndo};
      if (mods == (kCtrl | kShift)) return {Op::kRedo};
      break;
    default:
      break;
  }
  return {};
}

// Uses the Unicode White_Space property, so line feeds and no-break spaces separate words too.
bool IsSpace(UChar32 c) { return u_isUWhiteSpace(c); }

// Where a unit's boundary lies from `i`, in the text's UTF-16 units.
class Boundaries {
 public:
  // Holds a reference to the text but a copy of its length, so boundaries must be asked for before
  // the text is edited.
  explicit Boundaries(const icu::UnicodeString& text) : t(text), len(text.length()) {}

  int32_t Of(Unit unit, bool fwd, int32_t i) const {
    switch (unit) {
      case Unit::kCharacter:
        // Steps over a surrogate pair as one and stops at the text's ends: from 0, before a
        // character stored as a pair, it gives 2.
        return t.moveIndex32(i, fwd ? 1 : -1);
      case Unit::kWord:
        return fwd ? WordEnd(i) : WordStart(i);
      case Unit::kLine:
        return fwd ? LineEnd(i) : LineStart(i);
      case Unit::kDocument:
      case Unit::kPage:
        return fwd ? len : 0;
      case Unit::kVertical:
        return Vertical(i, fwd);
      case Unit::kParagraph:
        // A caret right at a line feed first steps over it, or repeated presses would stay there.
        // In "ab\ncd", forward from 2 gives 5, and backward from 3 gives 0.
        if (fwd) return LineEnd(i < len && t[i] == u'\n' ? i + 1 : i);
        return LineStart(i > 0 && t[i - 1] == u'\n' ? i - 1 : i);
    }
    return i;
  }

 private:
  // Needs i > 0, which both loops in WordStart test first.
  UChar32 Before(int32_t i) const { return t.char32At(t.moveIndex32(i, -1)); }
  // Skips white space, then the word before it: in "foo bar " it goes from 8 to 4.
  int32_t WordStart(int32_t i) const {
    while (i > 0 && IsSpace(Before(i))) i = t.moveIndex32(i, -1);
    while (i > 0 && !IsSpace(Before(i))) i = t.moveIndex32(i, -1);
    return i;
  }
  // The mirror of WordStart: in "foo  bar" it goes from 3 over both spaces to 8.
  int32_t WordEnd(int32_t i) const {
    while (i < len && IsSpace(t.char32At(i))) i = t.moveIndex32(i, 1);
    while (i < len && !IsSpace(t.char32At(i))) i = t.moveIndex32(i, 1);
    return i;
  }
  int32_t LineStart(int32_t i) const {
    while (i > 0 && t[i - 1] != u'\n') --i;
    return i;
  }
  int32_t LineEnd(int32_t i) const {
    while (i < len && t[i] != u'\n') ++i;
    return i;
  }
  // The same column on the line above or below; from the first or last line, the text's
  // start or end.
  int32_t Vertical(int32_t i, bool fwd) const {
    // The column is worked out afresh on each call, so a caret that passes through a short line
    // does not return to its earlier column.
    const int32_t start = LineStart(i), column = i - start;
    if (!fwd) {
      if (start == 0) return 0;
      const int32_t above = LineStart(start - 1);
      // start - 1 is the line feed that ends the line above, so the caret stops before it at the
      // latest. In "ab\nwxyz", up from 7 has column 4, cut to 2, and gives 2.
      return above + std::min(column, start - 1 - above);
    }
    const int32_t end = LineEnd(i);
    if (end == len) return len;
    const int32_t below = end + 1;
    // In "abcd\nxy", down from 4 has column 4; the line below starts at 5 and is 2 long, so the
    // result is 7.
    return below + std::min(column, LineEnd(below) - below);
  }

  const icu::UnicodeString& t;
  const int32_t len;
};

}  // namespace

std::optional<RawKey> ParseRawKey(const internal::Bytes& message) {
  const auto doc = nlohmann::json::parse(message.begin(), message.end(), nullptr, false);
  // An integer keyCode is what marks a raw key event; malformed JSON fails the object test.
  if (!doc.is_object() || !doc.contains("keyCode") || !doc["keyCode"].is_number_integer()) {
    return std::nullopt;
  }
  RawKey key;
  key.key_code = doc["keyCode"].get<int>();
  key.down = doc.value("type", "") == "keydown";
  key.modifiers = doc.value("modifiers", 0);
  // Zero, negative values and values above the Unicode range mean no character, and LogicalLetter
  // then goes by the key code.
  const int64_t character = doc.value("unicodeScalarValues", int64_t{0});
  key.character = character > 0 && character <= 0x10ffff ? static_cast<char32_t>(character) : 0;
  return key;
}

// Positions are checked against the length after conversion to UTF-16, not the byte count. For
// "abc", a base of -1 becomes 0 and an extent of 9 becomes 3.
EditingValue ValueFromJson(const std::string& text, int64_t base, int64_t extent,
                           int64_t composing_base, int64_t composing_extent) {
  EditingValue value;
  value.text = icu::UnicodeString::fromUTF8(text);
  const int64_t len = value.text.length();
  value.base = static_cast<int32_t>(std::clamp<int64_t>(base, 0, len));
  value.extent = static_cast<int32_t>(std::clamp<int64_t>(extent, 0, len));
  // A composing range is not clamped: an empty, reversed or overlong one is dropped whole, and
  // both ends stay -1.
  if (composing_base >= 0 && composing_extent > composing_base && composing_extent <= len) {
    value.composing_base = static_cast<int32_t>(composing_base);
    value.composing_extent = static_cast<int32_t>(composing_extent);
  }
  return value;
}

std::string Utf8Of(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Compares the texts before value_ is overwritten, since the choice below depends on whether the
// text changed.
void FrameworkTextField::SetValue(const EditingValue& value) {
  const bool text_changed = value.text != value_.text;
  value_ = value;
  // Edits made while composing are not undone one by one.
  const bool composing = value_.composing_base >= 0;
  if (text_changed && !composing) {
    Remember();
  } else if (!text_changed) {
    // With the text unchanged, the current entry takes the new selection and composing range, and
    // no undo step is added.
    history_[at_] = value_;
  }
}

// Cuts off the entries after at_, so a new edit after an undo ends what could be redone. With
// three entries and at_ 1, the third is dropped, value_ takes its place and at_ becomes 2.
void FrameworkTextField::Remember() {
  history_.resize(at_ + 1);
  history_.push_back(value_);
  ++at_;
}

// Leaves the history to the caller. With "hello", base 4 and extent 1, replacing with "X" gives
// "hXo" and the caret at 2. The composing range is dropped because its positions belong to the old
// text.
void FrameworkTextField::ReplaceSelection(const icu::UnicodeString& with) {
  const int32_t start = std::min(value_.base, value_.extent);
  const int32_t end = std::max(value_.base, value_.extent);
  value_.text.replace(start, end - start, with);
  value_.base = value_.extent = start + with.length();
  value_.composing_base = value_.composing_extent = -1;
}

void FrameworkTextField::Paste(const std::string& text) {
  const icu::UnicodeString before = value_.text;
  ReplaceSelection(icu::UnicodeString::fromUTF8(text));
  // Pasting text equal to the selection leaves the text as it was and adds no undo step.
  if (value_.text != before) Remember();
}

FrameworkTextField::KeyOutcome FrameworkTextField::OnKeyDown(const RawKey& key) {
  KeyOutcome out;
  if (!key.down) return out;  // no entry accepts a key up
  const Intent intent = Match(key);
  // A full copy, compared after the edit to tell whether the text, or just the selection, changed.
  const EditingValue before = value_;
  const Boundaries bounds(value_.text);
  const bool collapsed = value_.base == value_.extent;
  const int32_t start = std::min(value_.base, value_.extent);
  const int32_t end = std::max(value_.base, value_.extent);
  switch (intent.op) {
    case Op::kNone:
    case Op::kDoNothing:
      return out;
    case Op::kMove: {
      int32_t caret;
      // A plain arrow with a selection collapses it to the edge on that side: 2 to 5 gives 5 going
      // right and 2 going left. Other units start from the extent.
      if (intent.unit == Unit::kCharacter && !collapsed) {
        caret = intent.forward ? end : start;
      } else {
        caret = bounds.Of(intent.unit, intent.forward, value_.extent);
      }
      value_.base = value_.extent = caret;
      break;
    }
    case Op::kExtend:
      // The base stays where it is, so the extent can cross it and the selection turns around.
      value_.extent = bounds.Of(intent.unit, intent.forward, value_.extent);
      break;
    case Op::kDelete:
      // Without a selection, one is first made from the caret to the boundary: Backspace in "abc"
      // at 1 selects 0 to 1. At the text's start the range stays empty and no text is removed. An
      // existing selection is deleted as it is, whatever the unit.
      if (collapsed) {
        const int32_t to = bounds.Of(intent.unit, intent.forward, value_.base);
        value_.base = std::min(to, value_.base);
        value_.extent = std::max(to, value_.extent);
      }
      ReplaceSelection({});
      break;
    case Op::kCut:
    case Op::kCopy:
      // Disabled on an empty selection: the key is not handled.
      if (collapsed) return out;
      out.copied = Utf8Of(icu::UnicodeString(value_.text, start, end - start));
      if (intent.op == Op::kCut) ReplaceSelection({});
      break;
    case Op::kPaste:
      // The value stays as it is for now; the text is inserted by Paste once the clipboard's reply
      // is there.
      out.paste = true;
      break;
    case Op::kSelectAll:
      value_.base = 0;
      value_.extent = value_.text.length();
      break;
    case Op::kUndo:
      // Brings back the stored selection along with the text. At the oldest entry nothing happens,
      // yet the key still counts as handled.
      if (at_ > 0) value_ = history_[--at_];
      break;
    case Op::kRedo:
      if (at_ + 1 < history_.size()) value_ = history_[++at_];
      break;
  }
  out.handled = true;
  out.changed = value_ != before;
  // Undo and redo are left out because they have already moved at_; calling Remember after an undo
  // would cut off the entries that redo needs.
  if (value_.text != before.text && intent.op != Op::kUndo && intent.op != Op::kRedo) {
    Remember();
  } else if (out.changed && intent.op != Op::kUndo && intent.op != Op::kRedo) {
    // Just the selection or composing range changed, so the current entry is updated in place, and
    // a later undo or redo to it restores this caret.
    history_[at_] = value_;
  }
  return out;
}

}  // namespace ferrowind::standin
