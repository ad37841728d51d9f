#include "src/services/platform.h"

#include <GLFW/glfw3.h>

#include <future>
#include <limits>
#include <memory>
#include <string_view>

#include "plugin/json_method_codec.h"
#include "plugin/json_text.h"
#include "src/startup/glfw_session.h"

namespace ferrowind {
namespace {

using internal::Expected;
using internal::Fail;
using plugin::ChannelValue;

// The raw JSON text of a JSON method call's arguments; empty when the call had none.
std::string_view argumentText(const ChannelValue& arguments) {
  if (const auto* raw = arguments.If<plugin::RawJson>()) return raw->text;
  return {};
}

// A text member; null reads as the empty text.
Expected<void> readTextMember(const plugin::RawJsonMember& member, std::string& out) {
  auto text = plugin::ReadJsonString(member.value.text);
  if (!text) return internal::Wrapped("member \"" + member.name + "\"", text.error());
  out = std::move(*text);
  return {};
}

// A signed 64-bit integer member; null reads as 0.
Expected<void> readInt64Member(const plugin::RawJsonMember& member, int64_t& out) {
  auto value = plugin::ReadJson(member.value.text);
  if (!value) return internal::Wrapped("member \"" + member.name + "\"", value.error());
  if (value->is_null()) {
    out = 0;
  } else if (value->is_number_integer() &&
             (!value->is_number_unsigned() ||
              value->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))) {
    out = value->get<int64_t>();
  } else {
    return Fail("member \"" + member.name + "\": expected a signed 64-bit integer, found " +
                std::string(value->type_name()));
  }
  return {};
}

struct clipboardData {
  std::string Text;  // "text"
};

Expected<clipboardData> decodeClipboardData(std::string_view text) {
  auto members = plugin::ReadJsonObjectRaw(text);
  if (!members) return Fail(members.error());
  clipboardData data;
  for (const auto& member : *members) {
    if (member.name == "text") {
      if (auto r = readTextMember(member, data.Text); !r) return Fail(r.error());
    }
  }
  return data;
}

struct appSwitcherDescription {
  std::string Label;         // "label"
  int64_t PrimaryColor = 0;  // "primaryColor", decoded and not used
};

Expected<appSwitcherDescription> decodeAppSwitcherDescription(std::string_view text) {
  auto members = plugin::ReadJsonObjectRaw(text);
  if (!members) return Fail(members.error());
  appSwitcherDescription description;
  for (const auto& member : *members) {
    if (member.name == "label") {
      if (auto r = readTextMember(member, description.Label); !r) return Fail(r.error());
    } else if (member.name == "primaryColor") {
      if (auto r = readInt64Member(member, description.PrimaryColor); !r) return Fail(r.error());
    }
  }
  return description;
}

// Handlers of requests the desktop has nothing to do for.
Expected<ChannelValue> accept(const ChannelValue&) { return ChannelValue(); }

// The plugin whose window's close callback is installed; GLFW callbacks carry no closure.
// Written on the main thread by InitPluginGLFW, read there by the callback.
platformPlugin* closingPlugin = nullptr;

// Main thread, inside GLFW's event processing: GLFW has just marked the window to close.
void glfwWindowCloseCallback(GLFWwindow* window) {
  platformPlugin* plugin = closingPlugin;
  if (plugin != nullptr && plugin->closeRequested) {
    if (!plugin->closeRequested()) glfwSetWindowShouldClose(window, GLFW_FALSE);
    return;
  }
  if (plugin == nullptr || !plugin->exitGate.ready()) return;  // closes as it always did
  glfwSetWindowShouldClose(window, GLFW_FALSE);
  // A request while a question is out joins it: the application is asked once.
  plugin->exitGate.ask([window](bool exit) {
    if (!exit) return;
    glfwSetWindowShouldClose(window, GLFW_TRUE);
    // The answer arrives inside an engine task, after which the loop would go back to sleep.
    wakeMainLoop();
  });
}

ChannelValue exitResponse(bool exit) {
  return ChannelValue(plugin::ChannelMap{
      {ChannelValue("response"), ChannelValue(exit ? "exit" : "cancel")}});
}

// The arguments of "System.exitApplication": the kind of exit and the status the process
// ends with (0 when the application names none).
struct exitRequest {
  std::string type;
  int64_t exitCode = 0;
};

Expected<exitRequest> decodeExitRequest(std::string_view text) {
  auto members = plugin::ReadJsonObjectRaw(text);
  if (!members) return Fail(members.error());
  exitRequest request;
  for (const auto& member : *members) {
    if (member.name == "type") {
      if (auto r = readTextMember(member, request.type); !r) return Fail(r.error());
    } else if (member.name == "exitCode") {
      if (auto r = readInt64Member(member, request.exitCode); !r) return Fail(r.error());
    }
  }
  if (request.type != "required" && request.type != "cancelable") {
    return Fail("member \"type\": expected \"required\" or \"cancelable\", found \"" +
                request.type + "\"");
  }
  return request;
}

}  // namespace

Expected<void> platformPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  exitGate.setMessenger(&m);
  // A job handed over must wake the main loop: at rest nothing else ends its wait.
  glfwTasker = std::make_unique<internal::Tasker>(wakeMainLoop);
  return {};
}

Expected<void> platformPlugin::InitPluginGLFW(GLFWwindow* w) {
  window = w;
  channel.emplace(*messenger, "flutter/platform", plugin::JSONMethodCodec::GetInstance());
  // The plugin lives as long as the process, so the handlers may hold on to it.
  channel->HandleFunc("Clipboard.setData",
                      [this](const ChannelValue& a) { return handleClipboardSetData(a); });
  channel->HandleFunc("Clipboard.getData",
                      [this](const ChannelValue& a) { return handleClipboardGetData(a); });
  channel->HandleFunc("SystemChrome.setApplicationSwitcherDescription",
                      [this](const ChannelValue& a) { return handleWindowSetTitle(a); });
  channel->HandleFunc("SystemNavigator.pop",
                      [this](const ChannelValue& a) { return handleSystemNavigatorPop(a); });
  channel->HandleFuncSync("SystemChrome.setSystemUIOverlayStyle", accept);
  channel->HandleFuncSync("HapticFeedback.vibrate", accept);
  channel->HandleFuncSync("SystemSound.play", accept);
  // Current frameworks also ask whether a paste is possible, to enable their paste buttons,
  // and await these four at start-up or on every route change; a desktop window has no
  // system UI modes or orientations to change.
  channel->HandleFunc("Clipboard.hasStrings",
                      [this](const ChannelValue& a) { return handleClipboardHasStrings(a); });
  // From here on the application is asked before its window closes.
  channel->HandleFuncSync("System.initializationComplete", [this](const ChannelValue&) {
    exitGate.markReady();
    return Expected<ChannelValue>(ChannelValue());
  });
  channel->HandleFunc("System.exitApplication",
                      [this](const ChannelValue& a) { return handleExitApplication(a); });
  channel->HandleFuncSync("SystemChrome.setEnabledSystemUIMode", accept);
  channel->HandleFuncSync("SystemChrome.setPreferredOrientations", accept);
  channel->HandleFuncSync("SystemChrome.restoreSystemUIOverlays", accept);
  closingPlugin = this;
  glfwSetWindowCloseCallback(window, glfwWindowCloseCallback);
  return {};
}

void platformPlugin::mainLoopEnded() {
  glfwTasker->Close();
  exitGate.release();
}

void platformPlugin::closeWindow() {
  glfwSetWindowShouldClose(window, GLFW_TRUE);
  wakeMainLoop();
}

Expected<void> platformPlugin::runOnMainThread(std::function<void()> job) {
  if (!glfwTasker->Do(std::move(job))) return Fail("main loop has ended");
  return {};
}

// A handler task.
Expected<ChannelValue> platformPlugin::handleClipboardSetData(const ChannelValue& arguments) {
  auto data = decodeClipboardData(argumentText(arguments));
  if (!data) {
    return internal::Wrapped("failed to decode json arguments for handleClipboardSetData",
                             data.error());
  }
  // GLFW takes the text as a C string and would silently cut it at U+0000; the application
  // hears that its copy failed instead, and the clipboard keeps what it had.
  if (data->Text.find('\0') != std::string::npos) return Fail("clipboard text contains U+0000");
  GLFWwindow* w = window;
  if (auto r = runOnMainThread([w, &data] { glfwSetClipboardString(w, data->Text.c_str()); }); !r) {
    return Fail(r.error());
  }
  return ChannelValue();
}

// A handler task.
Expected<ChannelValue> platformPlugin::handleClipboardGetData(const ChannelValue& arguments) {
  auto format = plugin::ReadJsonString(argumentText(arguments));
  if (!format) {
    return internal::Wrapped("failed to decode json arguments for handleClipboardGetData",
                             format.error());
  }
  if (*format != "text/plain") {
    return Fail("obtaining mime type " + *format +
                " from clipboard is not yet supported in ferrowind");
  }
  std::string text;
  GLFWwindow* w = window;
  auto r = runOnMainThread([w, &text] {
    // Null when the clipboard holds no text; GLFW's string is only valid until its next
    // clipboard call, so it is copied here, on the main thread.
    if (const char* current = glfwGetClipboardString(w)) text = current;
  });
  if (!r) return Fail(r.error());
  // Bytes that are not UTF-8 (another program's clipboard) go out as U+FFFD.
  return ChannelValue(plugin::ChannelMap{{ChannelValue("text"), ChannelValue(std::move(text))}});
}

// A handler task. Only plain text is ever on offer, so the format asked for is not checked.
Expected<ChannelValue> platformPlugin::handleClipboardHasStrings(const ChannelValue&) {
  bool hasText = false;
  GLFWwindow* w = window;
  auto r = runOnMainThread([w, &hasText] {
    const char* current = glfwGetClipboardString(w);
    hasText = current != nullptr && *current != '\0';
  });
  if (!r) return Fail(r.error());
  return ChannelValue(plugin::ChannelMap{{ChannelValue("value"), ChannelValue(hasText)}});
}

// A handler task.
Expected<ChannelValue> platformPlugin::handleWindowSetTitle(const ChannelValue& arguments) {
  auto description = decodeAppSwitcherDescription(argumentText(arguments));
  if (!description) return internal::Wrapped("failed to decode arguments", description.error());
  GLFWwindow* w = window;
  auto r = runOnMainThread([this, w, &description] {
    glfwSetWindowTitle(w, description->Label.c_str());
    if (titleChanged) titleChanged(description->Label);
  });
  if (!r) return Fail(r.error());
  for (const auto& hook : flutterInitialized) hook();
  return ChannelValue();
}

}  // namespace ferrowind

namespace ferrowind {

// A handler task. The answer to a required exit may not reach the application: the window
// closes at once, and the engine stops with it.
Expected<ChannelValue> platformPlugin::handleExitApplication(const ChannelValue& arguments) {
  auto request = decodeExitRequest(argumentText(arguments));
  if (!request) return internal::Wrapped("failed to decode arguments", request.error());

  // Set on the main thread, by the job below or by the application's answer.
  auto decision = std::make_shared<std::promise<bool>>();
  std::future<bool> decided = decision->get_future();
  const bool required = request->type == "required";
  // A process's exit status holds 8 bits: the status the shell reports for exit(code).
  const int status = static_cast<int>(static_cast<uint64_t>(request->exitCode) & 0xff);
  auto r = runOnMainThread([this, required, status, decision] {
    if (required || !exitGate.ready()) {
      exitStatus = status;
      closeWindow();
      decision->set_value(true);
      return;
    }
    exitGate.ask([this, status, decision](bool exit) {
      if (exit) {
        exitStatus = status;
        closeWindow();
      }
      decision->set_value(exit);
    });
  });
  if (!r) return Fail(r.error());
  return exitResponse(decided.get());
}

}  // namespace ferrowind
