#include "src/keyboard/textinput.h"

#include <GLFW/glfw3.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "internal/logline/log_line.h"
#include "plugin/json_method_codec.h"
#include "plugin/json_text.h"
#include "src/startup/default_plugins.h"

namespace ferrowind {
namespace {

using internal::Expected;
using internal::Fail;
using internal::Wrapped;
using plugin::ChannelValue;
using plugin::JsonDocument;

const plugin::JSONMethodCodec textinputCodec;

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
       }) {
    if (!read) return Fail(read.error());
  }
  conf = std::move(next);
  return {};
}

}  // namespace

internal::Expected<void> textinputPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  return {};
}

internal::Expected<void> textinputPlugin::InitPluginGLFW(GLFWwindow* w) {
  window = w;
  channel.emplace(*messenger, "flutter/textinput", textinputCodec);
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
  // Current frameworks send these on every layout or focus change; a desktop host with a
  // physical keyboard and no input-method window has nothing to do with them, and a log line
  // for each would flood standard output while the user types.
  for (const char* method :
       {"TextInput.setEditableSizeAndTransform", "TextInput.setMarkedTextRect",
        "TextInput.setCaretRect", "TextInput.setStyle", "TextInput.requestAutofill",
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
  // it and sends no reply. Checked first, so that nothing changes.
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
  return ChannelValue();
}

internal::Expected<ChannelValue> textinputPlugin::handleClearClient(const ChannelValue&) {
  model.clientID = 0;
  return ChannelValue();
}

internal::Expected<ChannelValue> textinputPlugin::handleSetEditingState(
    const ChannelValue& arguments) {
  if (model.clientID == 0) return Fail("cannot set editing state when no client is selected");
  auto state = decodeEditingState(rawText(arguments));
  if (!state) {
    return Wrapped("failed to decode json arguments for handleSetEditingState", state.error());
  }
  if (state->SelectionBase < 0 || state->SelectionExtent < 0) {
    const std::string problem =
        "invalid text selection: selectionBase:" + std::to_string(state->SelectionBase) +
        ", selectionExtent:" + std::to_string(state->SelectionExtent) +
        ". Refer to ferrowind-desktop/ferrowind#221\n";
    model.SetEditingState(state->Text, textinputModel::textEnd, textinputModel::textEnd);
    updateEditingState();
    internal::logText("ferrowind: recover from wrong editingState: " + problem);
    return ChannelValue();
  }
  // An index beyond the text is clamped to its end; the application hears of the correction
  // at once, as it does of a negative index.
  if (model.SetEditingState(state->Text, state->SelectionBase, state->SelectionExtent)) {
    updateEditingState();
  }
  return ChannelValue();
}

void textinputPlugin::updateEditingState() {
  if (!channel) return;
  JsonDocument state = JsonDocument::object();
  state["text"] = encodeUtf8(model.word());
  state["selectionBase"] = model.selectionBase();
  state["selectionExtent"] = model.selectionExtent();
  state["selectionAffinity"] = "TextAffinity.downstream";
  state["selectionIsDirectional"] = false;
  state["composingBase"] = 0;
  state["composingExtent"] = 0;
  JsonDocument arguments = JsonDocument::array();
  arguments.push_back(model.clientID);
  arguments.push_back(std::move(state));
  (void)channel->InvokeMethod("TextInputClient.updateEditingState",
                              ChannelValue(std::move(arguments)));
}

void textinputPlugin::glfwKeyCallback(GLFWwindow*, int key, int, int action, int modifiers) {
  if (action == keyPress || action == keyRepeat) lastKeyModifiers = modifiers;
  const ClipboardReader clipboard = [this] {
    const char* text = window != nullptr ? glfwGetClipboardString(window) : nullptr;
    return std::string(text != nullptr ? text : "");
  };
  carryOut(model.Key(key, action, modifiers, keyBinding, keyboardLayout, clipboard));
}

void textinputPlugin::glfwCharCallback(GLFWwindow*, unsigned int codePoint) {
  // GLFW on X11 reports the character of a key pressed with Super (Cocoa does not); a key held
  // with the active set's command modifier (Super for mac, Ctrl for linux) is a command, and
  // its letter must not land in the text as well.
  if ((lastKeyModifiers & commandModifier) != 0) return;
  carryOut(model.Char(static_cast<char32_t>(codePoint)));
}

void textinputPlugin::carryOut(const TextInputEffects& effects) {
  for (const TextInputEffect& effect : effects) {
    switch (effect.kind) {
      case TextInputEffect::UpdateEditingState:
        updateEditingState();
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
    }
  }
}

// The navigation plugin owns "flutter/navigation"; its channel is set when the plugins are
// initialised, before any key can arrive.
internal::Expected<void> textinputPlugin::popRoute() {
  if (!defaultNavigationPlugin.channel) return Fail("failed to send methodcall: no messenger");
  return defaultNavigationPlugin.channel->InvokeMethod("popRoute", ChannelValue());
}

}  // namespace ferrowind
