// Fuzz target: the text-editing model under a sequence of operations read from the bytes:
// editing states with arbitrary texts and indices, typed characters (any 32-bit value), key
// events with arbitrary keys, actions and modifier bits through the macOS binding set, edit
// commands with pasted texts, input method preedits, commits and deletions, and client
// changes. After every step the selection and the composing range stay inside the text, the
// text holds Unicode scalar values only, every text the model hands out is UTF-8, and the
// deltas, applied one by one to the application's copy in UTF-16, give the model's text.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/unistr.h>

#include "fuzz/fuzz_check.h"
#include "internal/utf8/utf8.h"
#include "src/startup/config.h"
#include "src/textinput/key_bindings_mac.h"
#include "src/textinput/textinput_model.h"

using ferrowind::fuzz::Require;
namespace fw = ferrowind;

namespace {

// Reads the input front to back; past the end every read gives zeros, so any byte string is
// a complete sequence of operations.
class OperationReader {
 public:
  OperationReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool done() const { return at_ >= size_; }

  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  template <class T>
  T number() {
    uint8_t raw[sizeof(T)] = {};
    for (auto& b : raw) b = byte();
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
  }

  // A text of up to 255 bytes, taken as it is (maybe not UTF-8).
  std::string text() {
    const size_t wanted = byte();  // read first: it moves at_
    size_t n = std::min<size_t>(wanted, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

  // An index near the text (where the edge cases are) or any 64-bit value.
  int64_t index(size_t length) {
    uint8_t mode = byte();
    if (mode & 1) return number<int64_t>();
    return static_cast<int64_t>(mode >> 2) - 2 + static_cast<int64_t>(mode & 2 ? length : 0);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr int kNamedKeys[] = {fw::keyEscape, fw::keyEnter, fw::keyBackspace, fw::keyDelete,
                              fw::keyRight,  fw::keyLeft,  fw::keyHome,      fw::keyEnd,
                              'A',           'C',          'V',              'X'};

constexpr int kCommands = static_cast<int>(fw::EditCommand::Paste) + 1;

std::u16string utf16(const std::string& utf8) {
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
  return std::u16string(s.getBuffer(), static_cast<size_t>(s.length()));
}

// The application's copy of the text: every report, full or delta, brings it up to date; a
// delta must start from exactly the text the application holds.
void Report(fw::textinputModel& model, std::u16string& appText) {
  if (!model.clientConf.EnableDeltaModel) {
    model.MarkReported();
    appText = utf16(model.WireState().text);
    return;
  }
  const std::optional<fw::editingDelta> delta = model.TakeDelta();
  if (!delta) {
    Require(appText == utf16(model.WireState().text), "no delta only when nothing changed");
    return;
  }
  Require(utf16(delta->oldText) == appText, "a delta starts from the application's text");
  if (delta->deltaStart >= 0) {
    Require(delta->deltaStart <= delta->deltaEnd &&
                delta->deltaEnd <= static_cast<int64_t>(appText.size()),
            "a delta's range lies in the old text");
    appText.replace(delta->deltaStart, delta->deltaEnd - delta->deltaStart,
                    utf16(delta->deltaText));
  } else {
    Require(delta->deltaText.empty(), "a selection-only delta carries no text");
  }
  Require(appText == utf16(model.WireState().text), "the delta gives the model's text");
}

void CheckInvariants(const fw::textinputModel& model, const fw::TextInputEffects& effects) {
  const int64_t length = static_cast<int64_t>(model.word().size());
  Require(!model.composing() || model.composingEnd() <= model.word().size(),
          "the composing range lies in the text");
  Require(model.selectionBase() >= 0 && model.selectionBase() <= length &&
              model.selectionExtent() >= 0 && model.selectionExtent() <= length,
          "0 <= base, extent <= length", [&] {
            return "base " + std::to_string(model.selectionBase()) + " extent " +
                   std::to_string(model.selectionExtent()) + " length " + std::to_string(length);
          });
  for (char32_t c : model.word()) {
    Require(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF), "the text holds scalar values only",
            [&] { return std::to_string(static_cast<uint32_t>(c)); });
  }
  const std::string utf8 = fw::encodeUtf8(model.word());
  Require(ferrowind::internal::DecodeUtf8(utf8) == model.word(), "the text survives UTF-8");
  Require(ferrowind::internal::IsValidUtf8(model.getSelectedText().text),
          "the selected text is UTF-8");
  for (const fw::TextInputEffect& effect : effects) {
    if (effect.kind == fw::TextInputEffect::SetClipboard) {
      Require(ferrowind::internal::IsValidUtf8(effect.text), "clipboard text is UTF-8");
      Require(!effect.text.empty(), "an empty selection never reaches the clipboard");
      Require(effect.text.find('\0') == std::string::npos,
              "the clipboard never gets U+0000, which would cut its C string short");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OperationReader in(data, size);
  fw::textinputModel model;
  model.clientID = 1;
  const fw::KeyboardShortcuts shortcuts = fw::defaultApplicationConfig.keyboardLayout;
  std::string clipboard;
  const fw::ClipboardReader readClipboard = [&] { return clipboard; };
  std::u16string appText;

  for (int steps = 0; !in.done() && steps < 1000; ++steps) {
    fw::TextInputEffects effects;
    switch (in.byte() % 8) {
      case 0: {
        std::string text = in.text();
        const size_t length = utf16(fw::encodeUtf8(ferrowind::internal::DecodeUtf8(text))).size();
        const int64_t base = in.index(length);
        const int64_t extent = in.index(length);
        const bool corrected =
            model.SetEditingState(text, base, extent, in.index(length), in.index(length));
        const fw::wireEditingState wire = model.WireState();
        Require(corrected == (wire.selectionBase != base || wire.selectionExtent != extent),
                "an editing state reports exactly the positions it corrected");
        appText = utf16(wire.text);
        break;
      }
      case 1:
        effects = model.Char(in.number<char32_t>());
        break;
      case 2: {
        const uint8_t pick = in.byte();
        const int key = pick < std::size(kNamedKeys) ? kNamedKeys[pick] : in.number<int16_t>();
        const int action = in.byte() % 4;  // release, press, repeat, and one GLFW never sends
        const int modifiers = in.byte();
        effects = model.Key(key, action, modifiers, fw::macKeyBinding, shortcuts, readClipboard);
        break;
      }
      case 3:
        effects = model.Apply(static_cast<fw::EditCommand>(in.byte() % kCommands), readClipboard);
        break;
      case 4:
        clipboard = in.text();
        break;
      case 5: {
        const uint8_t flags = in.byte();
        model.clientID = flags & 1;
        model.clientConf.InputType.Name = flags & 2 ? "TextInputType.multiline" : "TextInputType.text";
        model.clientConf.TextCapitalization =
            flags & 4 ? "TextCapitalization.characters" : "TextCapitalization.none";
        model.clientConf.InputAction = flags & 8 ? "TextInputAction.newline" : "TextInputAction.done";
        model.clientConf.EnableDeltaModel = flags & 16;
        break;
      }
      case 6:
        switch (in.byte() % 4) {
          case 0:
            model.sliceLeftWord();
            break;
          case 1:
            model.extendSelectionLeftLine();
            break;
          case 2:
            model.extendSelectionRightLine();
            break;
          case 3:
            model.removeSelectedText();
            break;
        }
        break;
      case 7: {
        const uint8_t kind = in.byte() % 3;
        const std::u32string text = ferrowind::internal::DecodeUtf8(in.text());
        if (kind == 0) effects = model.Preedit(text, in.byte());
        if (kind == 1) effects = model.Commit(text);
        if (kind == 2) effects = model.DeleteSurrounding(in.number<int32_t>(), in.number<uint32_t>());
        break;
      }
    }
    CheckInvariants(model, effects);
    for (const fw::TextInputEffect& effect : effects) {
      if (effect.kind == fw::TextInputEffect::UpdateEditingState) Report(model, appText);
    }
  }
  return 0;
}
