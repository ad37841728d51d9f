#include "src/keyboard/keyboard_state.h"

#include <GLFW/glfw3.h>

#include <limits>

#include "internal/logline/log_line.h"
#include "internal/utf8/utf8.h"
#include "plugin/standard_method_codec.h"
#include "src/keyboard/key_tables.h"
#include "src/keyboard/x11_key_event.h"
#include "src/window/window_manager.h"

// Last: Xlib's macros (None, Status, ...) must not reach the headers above.
#include <X11/Xlib.h>

// GLFW's X11 access (glfw3native.h, which would also want the Xrandr headers): the display
// GLFW opened, or null when GLFW does not run on X11.
extern "C" Display* glfwGetX11Display(void);

namespace ferrowind {
namespace {

// The locks the record checks: the lock rows of the modifier table.
uint32_t lockMasks() {
  uint32_t masks = 0;
  for (const keytables::ModifierKey& m : keytables::modifierKeys()) {
    if (m.lock) masks |= m.mask;
  }
  return masks;
}

// An id as the framework's codec would write it: 32 bits when it fits.
plugin::ChannelValue keyIdValue(uint64_t id) {
  if (id <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    return plugin::ChannelValue(static_cast<int32_t>(id));
  }
  return plugin::ChannelValue(static_cast<int64_t>(id));
}

}  // namespace

internal::Expected<void> keyboardStatePlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  channel.emplace(messenger, "flutter/keyboard", plugin::StandardMethodCodec::GetInstance());
  channel->HandleFuncSync(
      "getKeyboardState",
      [this](const plugin::ChannelValue&) -> internal::Expected<plugin::ChannelValue> {
        plugin::ChannelMap held;
        for (const auto& [physical, logical] : record_.pressedKeys()) {
          held[keyIdValue(physical)] = keyIdValue(logical);
        }
        return plugin::ChannelValue(std::move(held));
      });
  return {};
}

void keyboardStatePlugin::openKeyboard() {
  Display* display = glfwGetX11Display();
  if (display != nullptr) {
    auto opened = XkbKeyboard::OpenDisplay(DisplayString(display));
    if (opened) {
      keyboard_ = std::move(*opened);
      return;
    }
    internal::logLine("ferrowind: cannot read the keyboard layout from the X server: " +
                      opened.error().text() + "; keys are named as on XKB's default layout");
  }
  auto fallback = XkbKeyboard::FromNames("", "");
  if (fallback) {
    keyboard_ = std::move(*fallback);
    return;
  }
  internal::logLine("ferrowind: no keyboard layout: " + fallback.error().text() +
                    "; key data is not sent");
}

void keyboardStatePlugin::useKeyboard(std::unique_ptr<XkbKeyboard> keyboard) {
  keyboard_ = std::move(keyboard);
}

KeyInput keyboardStatePlugin::inputFor(int scancode, int action, int modifiers) {
  keyboard_->Refresh();
  // GLFW's modifiers are those of the X event itself, so they are exact for this key even
  // when later keys have already changed the server's state; the group, the locks and the
  // modifiers GLFW does not report (AltGr's level three) come from XKB.
  const uint32_t reported = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  const uint32_t held = xModifiersOfGlfw(modifiers);
  XkbModifierState state = keyboard_->state();
  state.depressed = (state.depressed & ~reported) | held;
  state.latched &= ~reported;
  state.locked &= ~reported;
  KeyInput input;
  input.action = action;
  input.key = keyboard_->mapping().resolve(static_cast<uint32_t>(scancode), state);
  input.modifiers = held;
  input.locks = state.locked & lockMasks();
  return input;
}

keyboardStatePlugin::keyDataSent keyboardStatePlugin::sendKeyData(embedder::FlutterEngine* engine,
                                                                  int scancode, int action,
                                                                  int modifiers, answer onAnswer) {
  keyDataSent sent;
  if (keyboard_ == nullptr) return sent;
  const KeyInput input = inputFor(scancode, action, modifiers);
  if (action != GLFW_RELEASE && input.key.character) {
    const std::u32string typed = internal::DecodeUtf8(*input.key.character);
    if (!typed.empty()) sent.character = typed.front();
  }
  const KeyEvents events = record_.onKey(input);
  if (engine == nullptr || !engine->SupportsKeyData() || events.empty()) return sent;
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    engine->SendKeyEvent(events[i], onKeyDataAnswer, this);  // result deliberately not examined
  }
  // The engine only borrows the user data: the answer's function lives on the heap until the
  // answer comes (a key never answered keeps these few bytes).
  auto* ticket = new answer(std::move(onAnswer));
  if (engine->SendKeyEvent(events.back(), onKeyAnswer, ticket) != kSuccess) {
    delete ticket;
    return sent;
  }
  sent.answerAwaited = true;
  return sent;
}

void keyboardStatePlugin::focusLost(embedder::FlutterEngine* engine) {
  const KeyEvents events = record_.onFocusLost();
  if (engine == nullptr || !engine->SupportsKeyData()) return;
  for (const embedder::KeyEvent& event : events) {
    engine->SendKeyEvent(event, onKeyDataAnswer, this);
  }
}

void keyboardStatePlugin::engineRestarted() {
  for (const auto& [physical, logical] : record_.pressedKeys()) heldAtRestart_.insert(physical);
  record_ = KeyDataRecord{};
}

bool keyboardStatePlugin::releaseOfKeyBeforeRestart(int scancode, int action) {
  if (heldAtRestart_.empty()) return false;
  const uint64_t physical = keytables::physicalKeyForKeycode(static_cast<uint32_t>(scancode));
  if (action != GLFW_RELEASE) {
    // Pressed again (a new down after a release the window system lost): it is the new
    // framework's key from now on.
    if (action == GLFW_PRESS) heldAtRestart_.erase(physical);
    return false;
  }
  // A key the record holds again (a modifier brought in line since) is released normally.
  if (record_.heldLogical(physical)) {
    heldAtRestart_.erase(physical);
    return false;
  }
  return heldAtRestart_.erase(physical) > 0;
}

int keyboardStatePlugin::shortcutKey(int key, int scancode, int action, int modifiers) {
  if (keyboard_ == nullptr || action == GLFW_RELEASE) return key;
  const uint64_t physical = keytables::physicalKeyForKeycode(static_cast<uint32_t>(scancode));
  // A held key keeps the meaning it went down with, as its key data does.
  std::optional<uint64_t> logical = record_.heldLogical(physical);
  if (!logical) logical = inputFor(scancode, action, modifiers).key.logical;
  if (*logical >= 'a' && *logical <= 'z') return GLFW_KEY_A + static_cast<int>(*logical - 'a');
  if (*logical >= '0' && *logical <= '9') return GLFW_KEY_0 + static_cast<int>(*logical - '0');
  return key;
}

// The answers to synthesized events change nothing: no host step follows them.
void keyboardStatePlugin::onKeyDataAnswer(bool, void*) {}

void keyboardStatePlugin::onKeyAnswer(bool handled, void* ticket) {
  std::unique_ptr<answer> onAnswer(static_cast<answer*>(ticket));
  if (*onAnswer) (*onAnswer)(handled);
}

}  // namespace ferrowind
