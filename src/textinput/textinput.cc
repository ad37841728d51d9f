#include "src/textinput/textinput.h"

#include <GLFW/glfw3.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "internal/logline/log_line.h"
#include "internal/utf8/utf8.h"
#include "plugin/json_method_codec.h"
#include "plugin/json_text.h"
#include "src/keyboard/x11_key_event.h"
#include "src/startup/default_plugins.h"
#include "src/window/window_manager.h"

namespace ferrowind {
namespace {

using internal::Expected;
using internal::Fail;
using internal::Wrapped;
using plugin::ChannelValue;
using plugin::JsonDocument;

// The editing state as the application sends it; members it leaves out stay empty, 0 or
// false.
struct argsEditingState {
  std::string Text;
  int64_t SelectionBase = 0;
  int64_t SelectionExtent = 0;
  std::string SelectionAffinity;
  bool SelectionIsDirectional = false;
  int64_t ComposingBase = 0;
  int64_t ComposingExtent = 0;
};

// The raw JSON text that the JSON method codec delivers as arguments.
std::string_view rawText(const ChannelValue& arguments) {
  if (const auto* raw = arguments.If<plugin::RawJson>()) return raw->text;
  return {};
}

// The modifier bits of the modifier keys that GLFW sees held in `window` now (either key of
// a pair). Main thread.
int heldModifiers(GLFWwindow* window) {
  const struct {
    int left, right, bit;
  } pairs[] = {
      {GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT, modShift},
      {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL, modControl},
      {GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT, modAlt},
      {GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER, modSuper},
  };
  int bits = 0;
  for (const auto& pair : pairs) {
    if (glfwGetKey(window, pair.left) == GLFW_PRESS ||
        glfwGetKey(window, pair.right) == GLFW_PRESS) {
      bits |= pair.bit;
    }
  }
  return bits;
}

internal::Failure wrongType(std::string_view member, std::string_view expected,
                            const JsonDocument& found) {
  return internal::Failure("member \"" + std::string(member) + "\": expected a JSON " +
                           std::string(expected) + ", found " + found.type_name());
}

// The member `name` of `object`, or null when it is absent or JSON null: such members leave
// the field they would fill as it is.
const JsonDocument* member(const JsonDocument& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

Expected<void> readString(const JsonDocument& object, const char* name, std::string& into) {
  const JsonDocument* value = member(object, name);
  if (value == nullptr) return {};
  if (!value->is_string()) return Fail(wrongType(name, "string", *value));
  into = value->get<std::string>();
  return {};
}

Expected<void> readBool(const JsonDocument& object, const char* name, bool& into) {
  const JsonDocument* value = member(object, name);
  if (value == nullptr) return {};
  if (!value->is_boolean()) return Fail(wrongType(name, "boolean", *value));
  into = value->get<bool>();
  return {};
}

// Integers only: a fraction, an exponent or a value outside 64 bits is refused rather than
// rounded into some other index.
Expected<void> readInteger(const JsonDocument& object, const char* name, int64_t& into) {
  const JsonDocument* value = member(object, name);
  if (value == nullptr) return {};
  if (!value->is_number_integer()) return Fail(wrongType(name, "integer", *value));
  if (value->is_number_unsigned() && value->get<uint64_t>() > uint64_t{INT64_MAX}) {
    return Fail("member \"" + std::string(name) + "\": " + value->dump() +
                " is out of the range of a 64-bit integer");
  }
  into = value->get<int64_t>();
  return {};
}

Expected<JsonDocument> readObject(std::string_view text) {
  auto doc = plugin::ReadJson(text);
  if (!doc) return Fail(doc.error());
  if (!doc->is_object()) {
    return Fail(std::string("expected a JSON object, found ") + doc->type_name());
  }
  return std::move(*doc);
}

Expected<argsEditingState> decodeEditingState(std::string_view text) {
  auto object = readObject(text);
  if (!object) return Fail(object.error());
  argsEditingState state;
  for (auto read : {
           readString(*object, "text", state.Text),
           readInteger(*object, "selectionBase", state.SelectionBase),
           readInteger(*object, "selectionExtent", state.SelectionExtent),
           readString(*object, "selectionAffinity", state.SelectionAffinity),
           readBool(*object, "selectionIsDirectional", state.SelectionIsDirectional),
           readInteger(*object, "composingBase", state.ComposingBase),
           readInteger(*object, "composingExtent", state.ComposingExtent),
       }) {
    if (!read) return Fail(read.error());
  }
  return state;
}

// The configuration object laid over `conf`: members present replace fields, absent ones keep
// them. `conf` is changed only when the whole object decodes.
Expected<void> decodeClientConf(std::string_view text, argSetClientConf& conf) {
  auto doc = plugin::ReadJson(text);
  if (!doc) return Fail(doc.error());
  if (doc->is_null()) return {};
  if (!doc->is_object()) {
    return Fail(std::string("expected a JSON object, found ") + doc->type_name());
  }
  argSetClientConf next = conf;
  if (const JsonDocument* inputType = member(*doc, "inputType")) {
    if (!inputType->is_object()) return Fail(wrongType("inputType", "object", *inputType));
    if (auto read = readString(*inputType, "name", next.InputType.Name); !read) {
      return Wrapped("member \"inputType\"", read.error());
    }
  }
  for (auto read : {
           readString(*doc, "inputAction", next.InputAction),
           readString(*doc, "textCapitalization", next.TextCapitalization),
           readBool(*doc, "obscureText", next.ObscureText),
           readBool(*doc, "enableDeltaModel", next.EnableDeltaModel),
       }) {
    if (!read) return Fail(read.error());
  }
  conf = std::move(next);
  return {};
}

Expected<double> readNumber(const JsonDocument& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number()) {
    return Fail("member \"" + std::string(name) + "\": expected a JSON number");
  }
  return it->get<double>();
}

// {"x", "y", "width", "height"} in logical pixels.
Expected<logicalRect> decodeRect(std::string_view text) {
  auto object = readObject(text);
  if (!object) return Fail(object.error());
  logicalRect rect;
  for (auto [name, into] : {std::pair{"x", &rect.x}, {"y", &rect.y}, {"width", &rect.width},
                            {"height", &rect.height}}) {
    auto value = readNumber(*object, name);
    if (!value) return Fail(value.error());
    *into = *value;
  }
  return rect;
}

// {"width", "height", "transform": 16 numbers, column-major}; only the transform is used.
Expected<columnMajorTransform> decodeTransform(std::string_view text) {
  auto object = readObject(text);
  if (!object) return Fail(object.error());
  auto it = object->find("transform");
  if (it == object->end() || !it->is_array() || it->size() != 16) {
    return Fail("member \"transform\": expected a JSON array of 16 numbers");
  }
  columnMajorTransform m;
  for (size_t i = 0; i < 16; ++i) {
    if (!(*it)[i].is_number()) return Fail("member \"transform\": expected 16 numbers");
    m[i] = (*it)[i].get<double>();
  }
  return m;
}

// X keysyms of the keys the editing model knows by name, as GLFW key codes.
int glfwKeyOfKeysym(uint32_t keysym) {
  switch (keysym) {
    case 0xff1b: return keyEscape;
    case 0xff0d: case 0xff8d: return keyEnter;   // Return, KP_Enter
    case 0xff08: return keyBackspace;
    case 0xffff: case 0xff9f: return keyDelete;  // Delete, KP_Delete
    case 0xff53: case 0xff98: return keyRight;
    case 0xff51: case 0xff96: return keyLeft;
    case 0xff50: case 0xff95: return keyHome;
    case 0xff57: case 0xff9c: return keyEnd;
    default: break;
  }
  // Letters by their upper case, as GLFW names the letter keys (the clipboard shortcuts).
  if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym);
  return -1;
}

}  // namespace

internal::Expected<void> textinputPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  return {};
}

internal::Expected<void> textinputPlugin::InitPluginGLFW(GLFWwindow* w) {
  window = w;
  channel.emplace(*messenger, "flutter/textinput", plugin::JSONMethodCodec::GetInstance());
  channel->HandleFuncSync("TextInput.setClient",
                          [this](const ChannelValue& args) { return handleSetClient(args); });
  channel->HandleFuncSync("TextInput.clearClient",
                          [this](const ChannelValue& args) { return handleClearClient(args); });
  channel->HandleFuncSync("TextInput.setEditingState",
                          [this](const ChannelValue& args) { return handleSetEditingState(args); });
  channel->HandleFunc("TextInput.show", [this](const ChannelValue&) -> Expected<ChannelValue> {
    if (virtualKeyboardShow) virtualKeyboardShow();
    return ChannelValue();
  });
  channel->HandleFunc("TextInput.hide", [this](const ChannelValue&) -> Expected<ChannelValue> {
    if (virtualKeyboardHide) virtualKeyboardHide();
    return ChannelValue();
  });
  // Where the field and its caret are: the input method's candidate window goes there.
  channel->HandleFuncSync("TextInput.setEditableSizeAndTransform", [this](const ChannelValue& args) {
    return handleSetEditableSizeAndTransform(args);
  });
  channel->HandleFuncSync("TextInput.setMarkedTextRect", [this](const ChannelValue& args) {
    return handleSetRect(args, markedRect, "handleSetMarkedTextRect");
  });
  channel->HandleFuncSync("TextInput.setCaretRect", [this](const ChannelValue& args) {
    return handleSetRect(args, caretRect, "handleSetCaretRect");
  });
  // Current frameworks send these on every layout or focus change; a desktop host with a
  // physical keyboard has nothing to do with them, and a log line for each would flood
  // standard output while the user types.
  for (const char* method : {"TextInput.setStyle", "TextInput.requestAutofill",
                             "TextInput.finishAutofillContext", "TextInput.setSelectionRects"}) {
    channel->HandleFuncSync(method, [](const ChannelValue&) -> Expected<ChannelValue> {
      return ChannelValue();
    });
  }
  return {};
}

internal::Expected<ChannelValue> textinputPlugin::handleSetClient(const ChannelValue& arguments) {
  auto elements = plugin::ReadJsonArrayRaw(rawText(arguments));
  if (!elements) {
    return Wrapped("failed to decode json arguments for handleSetClient", elements.error());
  }
  // A short array is a fault of the caller's code, not a decoding error: the channel reports
  // it with a stack trace (and answers with the error). Checked first, so that nothing
  // changes.
  if (elements->size() < 2) {
    throw std::out_of_range("TextInput.setClient arguments hold " +
                            std::to_string(elements->size()) + " elements, 2 needed");
  }
  auto id = plugin::ReadJson((*elements)[0].text);
  if (id && !id->is_number())
    id = Fail(std::string("expected a JSON number, found ") + id->type_name());
  if (!id) return Wrapped("failed to decode clientID for handleSetClient", id.error());
  model.clientID = id->get<double>();
  if (auto conf = decodeClientConf((*elements)[1].text, model.clientConf); !conf) {
    return Wrapped("failed to decode clientConf for handleSetClient", conf.error());
  }
  // The new client starts from the text it is given next; until then deltas count from what
  // the model holds.
  model.MarkReported();
  // Whatever the input method was composing belonged to the previous field.
  resetInputMethod();
  markedRect.reset();
  caretRect.reset();
  updateInputMethodFocus();
  return ChannelValue();
}

void textinputPlugin::engineRestarted() {
  if (imFocused) resetInputMethod();
  model = textinputModel{};
  preeditText.clear();
  preeditCursor = 0;
  editableTransform = identityTransform;
  markedRect.reset();
  caretRect.reset();
  updateInputMethodFocus();
}

internal::Expected<ChannelValue> textinputPlugin::handleClearClient(const ChannelValue&) {
  model.clientID = 0;
  if (imFocused) {
    resetInputMethod();
    model.EndComposing();
  }
  updateInputMethodFocus();
  return ChannelValue();
}

internal::Expected<ChannelValue> textinputPlugin::handleSetEditingState(
    const ChannelValue& arguments) {
  if (model.clientID == 0) return Fail("cannot set editing state when no client is selected");
  auto state = decodeEditingState(rawText(arguments));
  if (!state) {
    return Wrapped("failed to decode json arguments for handleSetEditingState", state.error());
  }
  // A text changed from the application's side ends what the input method was composing.
  if (imFocused && internal::DecodeUtf8(state->Text) != model.word()) resetInputMethod();
  if (state->SelectionBase < 0 || state->SelectionExtent < 0) {
    const std::string problem =
        "invalid text selection: selectionBase:" + std::to_string(state->SelectionBase) +
        ", selectionExtent:" + std::to_string(state->SelectionExtent) +
        ". Refer to ferrowind-desktop/ferrowind#221\n";
    model.SetEditingState(state->Text, textinputModel::textEnd, textinputModel::textEnd);
    updateEditingState();
    tellEditingChanged();
    internal::logText("ferrowind: recover from wrong editingState: " + problem);
    updateInputMethodContext();
    return ChannelValue();
  }
  // Positions count UTF-16 units. One beyond the text is clamped to its end and one between
  // the halves of a surrogate pair moves to the pair's start; the application hears of such a
  // correction at once, as it does of a negative index, and of nothing else.
  if (model.SetEditingState(state->Text, state->SelectionBase, state->SelectionExtent,
                            state->ComposingBase, state->ComposingExtent)) {
    updateEditingState();
  }
  tellEditingChanged();
  updateInputMethodContext();
  return ChannelValue();
}

internal::Expected<ChannelValue> textinputPlugin::handleSetEditableSizeAndTransform(
    const ChannelValue& arguments) {
  auto transform = decodeTransform(rawText(arguments));
  if (!transform) {
    return Wrapped("failed to decode json arguments for handleSetEditableSizeAndTransform",
                   transform.error());
  }
  editableTransform = *transform;
  updateCursorLocation();
  return ChannelValue();
}

internal::Expected<ChannelValue> textinputPlugin::handleSetRect(const ChannelValue& arguments,
                                                                std::optional<logicalRect>& into,
                                                                const char* handler) {
  auto rect = decodeRect(rawText(arguments));
  if (!rect) {
    return Wrapped(std::string("failed to decode json arguments for ") + handler, rect.error());
  }
  into = *rect;
  updateCursorLocation();
  return ChannelValue();
}

void textinputPlugin::updateEditingState() {
  if (!channel) return;
  if (model.clientConf.EnableDeltaModel) {
    sendDelta();
    return;
  }
  const wireEditingState wire = model.WireState();
  model.MarkReported();
  JsonDocument state = JsonDocument::object();
  state["text"] = wire.text;
  state["selectionBase"] = wire.selectionBase;
  state["selectionExtent"] = wire.selectionExtent;
  state["selectionAffinity"] = "TextAffinity.downstream";
  state["selectionIsDirectional"] = false;
  // Without composing text a full state carries the 0/0 that applications have always been
  // sent; -1/-1 is the delta model's "none".
  state["composingBase"] = wire.composingBase < 0 ? 0 : wire.composingBase;
  state["composingExtent"] = wire.composingExtent < 0 ? 0 : wire.composingExtent;
  JsonDocument arguments = JsonDocument::array();
  arguments.push_back(model.clientID);
  arguments.push_back(std::move(state));
  (void)channel->InvokeMethod("TextInputClient.updateEditingState",
                              ChannelValue(std::move(arguments)));
}

void textinputPlugin::sendDelta() {
  const std::optional<editingDelta> delta = model.TakeDelta();
  // Nothing changed since the last report: a delta client hears nothing.
  if (!delta) return;
  JsonDocument d = JsonDocument::object();
  d["oldText"] = delta->oldText;
  d["deltaText"] = delta->deltaText;
  d["deltaStart"] = delta->deltaStart;
  d["deltaEnd"] = delta->deltaEnd;
  d["selectionBase"] = delta->selectionBase;
  d["selectionExtent"] = delta->selectionExtent;
  d["selectionAffinity"] = "TextAffinity.downstream";
  d["selectionIsDirectional"] = false;
  d["composingBase"] = delta->composingBase;
  d["composingExtent"] = delta->composingExtent;
  JsonDocument deltas = JsonDocument::object();
  deltas["deltas"] = JsonDocument::array({std::move(d)});
  JsonDocument arguments = JsonDocument::array();
  arguments.push_back(model.clientID);
  arguments.push_back(std::move(deltas));
  (void)channel->InvokeMethod("TextInputClient.updateEditingStateWithDeltas",
                              ChannelValue(std::move(arguments)));
}

void textinputPlugin::glfwKeyCallback(GLFWwindow*, int key, int, int action, int modifiers) {
  const ClipboardReader clipboard = [this] {
    const char* text = window != nullptr ? glfwGetClipboardString(window) : nullptr;
    return std::string(text != nullptr ? text : "");
  };
  carryOut(model.Key(key, action, modifiers, keyBinding, keyboardLayout, clipboard));
}

void textinputPlugin::useInputMethod(inputMethod* next, keyTranslator translate) {
  if (imFocused) im->FocusOut();
  imFocused = false;
  im = next;
  translateKey = std::move(translate);
  // Detached at teardown, when the window may be gone: only a new input method asks it.
  if (im != nullptr && window != nullptr) {
    windowFocused = glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
  }
  updateInputMethodFocus();
}

bool textinputPlugin::inputMethodKey(GLFWwindow*, int, int scancode, int action,
                                     int modifiers) {
  const bool press = action == keyPress || action == keyRepeat;
  if (!imFocused || !translateKey || (!press && action != keyRelease)) return false;
  // The window may have moved since the candidate window was last placed.
  updateCursorLocation();
  return im->ProcessKey(translateKey(scancode, modifiers, action == keyRelease));
}

void textinputPlugin::glfwFocusCallback(GLFWwindow*, bool focused) {
  windowFocused = focused;
  updateInputMethodFocus();
}

void textinputPlugin::updateInputMethodFocus() {
  const bool wanted = im != nullptr && windowFocused && model.clientID != 0 &&
                      !model.clientConf.ObscureText;
  if (wanted == imFocused) return;
  imFocused = wanted;
  if (!wanted) {
    im->FocusOut();
    return;
  }
  im->FocusIn();
  updateInputMethodContext();
}

void textinputPlugin::updateInputMethodContext() {
  if (!imFocused) return;
  const textinputModel::surroundingText around = model.SurroundingText();
  im->SetSurroundingText(around.text, around.cursor, around.anchor);
  updateCursorLocation();
}

void textinputPlugin::resetInputMethod() {
  if (!imFocused) return;
  im->Reset();
  preeditText.clear();
}

void textinputPlugin::updateCursorLocation() {
  if (!imFocused) return;
  // The composing text's rectangle while there is one, the caret's otherwise.
  const std::optional<logicalRect>& first = model.composing() ? markedRect : caretRect;
  const std::optional<logicalRect>& rect = first ? first : (markedRect ? markedRect : caretRect);
  if (!rect) return;
  const auto [x, y] = mainWindowPosition(window);
  const windowManager* metrics = mainWindowManager();
  im->SetCursorLocation(
      caretRectOnScreen(*rect, editableTransform, metrics ? metrics->pixelRatio : 1.0, x, y));
}

void textinputPlugin::imCommit(std::u32string_view text) {
  preeditText.clear();
  carryOut(model.Commit(text));
}

void textinputPlugin::imPreedit(std::u32string_view text, size_t cursor, bool visible) {
  preeditText = text;
  preeditCursor = cursor;
  carryOut(model.Preedit(visible ? text : std::u32string_view(), cursor));
}

void textinputPlugin::imShowPreedit() { carryOut(model.Preedit(preeditText, preeditCursor)); }

void textinputPlugin::imHidePreedit() { carryOut(model.Preedit({}, 0)); }

void textinputPlugin::imDeleteSurrounding(int32_t offset, uint32_t count) {
  carryOut(model.DeleteSurrounding(offset, count));
}

void textinputPlugin::imForwardKey(const xKeyEvent& key, char32_t character) {
  // Handled like a typed key: releases edit nothing.
  if (key.release()) return;
  const int modifiers = glfwModifiersOf(key.state);
  glfwKeyCallback(window, glfwKeyOfKeysym(key.keysym), static_cast<int>(key.keycode + 8),
                  keyPress, modifiers);
  // The forwarded key carries the modifiers it was typed with, which may be up by now: a
  // command's letter is no text.
  if (character >= 0x20 && character != 0x7f) {
    keyCharacters(std::u32string_view(&character, 1), modifiers);
  }
}

void textinputPlugin::keyCharacters(std::u32string_view characters, int modifiers) {
  // A command's letter is no text (GLFW on X11 reports the character of a key pressed with
  // Super).
  if ((modifiers & commandModifier) != 0) return;
  for (char32_t c : characters) carryOut(model.Char(c));
}

void textinputPlugin::glfwCharCallback(GLFWwindow* w, unsigned int codePoint) {
  // GLFW on X11 reports the character of a key pressed with Super (Cocoa does not); a key held
  // with the active set's command modifier (Super for mac, Ctrl for linux) is a command, and
  // its letter must not land in the text as well. Judged by the modifier keys held now, not
  // by the last key press: a character can come without one (an input method's commit).
  if (GLFWwindow* keys = w != nullptr ? w : window;
      keys != nullptr && (heldModifiers(keys) & commandModifier) != 0) {
    return;
  }
  carryOut(model.Char(static_cast<char32_t>(codePoint)));
}

void textinputPlugin::carryOut(const TextInputEffects& effects) {
  bool updated = false;
  for (const TextInputEffect& effect : effects) {
    switch (effect.kind) {
      case TextInputEffect::UpdateEditingState:
        updateEditingState();
        updated = true;
        break;
      case TextInputEffect::PerformAction:
        if (channel) {
          (void)channel->InvokeMethod(
              "TextInputClient.performAction",
              plugin::ChannelList{ChannelValue(model.clientID), ChannelValue(effect.text)});
        }
        break;
      case TextInputEffect::PopRoute:
        if (auto popped = popRoute(); !popped) {
          internal::logLine("ferrowind: failed to pop route after escape key press: " +
                            popped.error().text());
        }
        break;
      case TextInputEffect::SetClipboard:
        if (window != nullptr) glfwSetClipboardString(window, effect.text.c_str());
        break;
      case TextInputEffect::LogLine:
        internal::logLine(effect.text);
        break;
    }
  }
  if (updated) {
    tellEditingChanged();
    updateInputMethodContext();
  }
}

void textinputPlugin::tellEditingChanged() {
  if (!editingChanged) return;
  const wireEditingState state = model.WireState();
  editingChanged(state.text, state.selectionBase, state.selectionExtent);
}

// The navigation plugin owns "flutter/navigation"; its channel is set when the plugins are
// initialised, before any key can arrive.
internal::Expected<void> textinputPlugin::popRoute() {
  if (!defaultNavigationPlugin.channel) return Fail("failed to send methodcall: no messenger");
  return defaultNavigationPlugin.channel->InvokeMethod("popRoute", ChannelValue());
}

}  // namespace ferrowind
