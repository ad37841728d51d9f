// Fuzz target: the text-editing model under a sequence of operations read from the bytes:
// editing states with arbitrary texts and indices, typed characters (any 32-bit value), key
// events with arbitrary keys, actions and modifier bits through the macOS binding set, edit
// commands with pasted texts, and client changes. After every step the selection stays
// inside the text, the text holds Unicode scalar values only, and every text the model hands
// out is UTF-8.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "internal/utf8/utf8.h"
#include "src/startup/config.h"
#include "src/keyboard/key_bindings_mac.h"
#include "src/keyboard/textinput_model.h"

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
    size_t n = std::min<size_t>(byte(), size_ - std::min(at_, size_));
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

void CheckInvariants(const fw::textinputModel& model, const fw::TextInputEffects& effects) {
  const int64_t length = static_cast<int64_t>(model.word().size());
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

  for (int steps = 0; !in.done() && steps < 1000; ++steps) {
    fw::TextInputEffects effects;
    switch (in.byte() % 7) {
      case 0: {
        std::string text = in.text();
        const size_t length = ferrowind::internal::DecodeUtf8(text).size();
        const int64_t base = in.index(length);
        const int64_t extent = in.index(length);
        const bool clamped = model.SetEditingState(text, base, extent);
        const auto inside = [&](int64_t i) { return i >= 0 && i <= static_cast<int64_t>(length); };
        Require(clamped == !(inside(base) && inside(extent)),
                "an editing state reports exactly the indices it clamped");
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
    }
    CheckInvariants(model, effects);
  }
  return 0;
}
