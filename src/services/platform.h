// platformPlugin: the handler of the application's system-service requests on
// "flutter/platform" (JSON method codec): the clipboard as plain text, the window title, the
// application's request to leave its last route, whether the clipboard holds text, the
// application's own request to exit, and the requests that are accepted without doing
// anything. It also holds the *application initialised* hooks, run after every title
// request (start-up adds the push of the initial route there).
//
// Closing: once the application has sent "System.initializationComplete", the window
// manager's request to close the window is first put to the application (`exitGate`); the
// window's close callback vetoes the close until the answer allows it. An application that
// controls its window itself (`closeRequested`) decides instead.
//
// GLFW's window and clipboard functions may only be called on the main thread, but the
// clipboard, title and pop handlers run on a task of their own per call. They hand each GLFW
// call to `glfwTasker` and wait until the main loop, which drains that queue once per turn,
// has run it. When the main loop has ended, `glfwTasker` is closed: a handler still waiting
// is released and answers with the error "main loop has ended", and later ones get it at once.
//
// Thread safety: InitPlugin and InitPluginGLFW run on the main thread during start-up, and
// every field is written there (or, for `popBehavior`, before the run) and only read
// afterwards; `flutterInitialized` is filled before the main loop begins, and `exitGate`
// belongs to the main thread. The handlers may run on any number of threads at once; they
// touch GLFW and `exitGate` only through `glfwTasker`.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/errors/failure.h"
#include "internal/tasker/tasker.h"
#include "plugin/channel_value.h"
#include "plugin/method_channel.h"
#include "src/startup/plugin_interfaces.h"
#include "src/services/app_exit.h"
#include "src/services/pop.h"

namespace ferrowind {

class platformPlugin : public Plugin, public PluginGLFW {
 public:
  std::string TypeName() const override { return "*flutter.platformPlugin"; }
  // Stores the messenger and makes `glfwTasker`.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  // Stores the window, creates the channel and registers the handlers.
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;
  // The restarted application is asked about closing only once it says it is ready again.
  void engineRestarted() override { exitGate.forgetReady(); }

  // The handlers, registered as asynchronous: each runs on a task of its own, never on the
  // main thread, and takes the call's arguments as raw JSON text. Clipboard.setData refuses
  // text holding U+0000 with the error "clipboard text contains U+0000", leaving the
  // clipboard as it was.
  internal::Expected<plugin::ChannelValue> handleClipboardSetData(
      const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleClipboardGetData(
      const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleWindowSetTitle(
      const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleSystemNavigatorPop(
      const plugin::ChannelValue& arguments);
  // {"value": true} when the clipboard holds non-empty text.
  internal::Expected<plugin::ChannelValue> handleClipboardHasStrings(
      const plugin::ChannelValue& arguments);
  // "System.exitApplication" {"type":"required"|"cancelable", "exitCode": N}: closes the
  // window, for "cancelable" only once the application, asked if it is ready, agrees, and
  // makes N (its low 8 bits; 0 when absent) the process's exit status. Answers
  // {"response":"exit"} or {"response":"cancel"}.
  internal::Expected<plugin::ChannelValue> handleExitApplication(
      const plugin::ChannelValue& arguments);

  // Main thread, once the main loop has ended: releases the handlers waiting for it.
  void mainLoopEnded();

  ::ferrowind::popBehavior popBehavior = PopBehaviorNone;
  plugin::BinaryMessenger* messenger = nullptr;
  // Made by InitPlugin; the main loop drains it once per turn and closes it when it ends.
  std::unique_ptr<internal::Tasker> glfwTasker;
  GLFWwindow* window = nullptr;
  std::optional<plugin::MethodChannel> channel;
  // Run in order, on the title handler's task, after every title request.
  std::vector<std::function<void()>> flutterInitialized;
  // Main thread, with the window's new title (screen readers name the window by it). Set and
  // cleared by the run sequence on the main thread.
  std::function<void(const std::string& title)> titleChanged;
  // Main thread only: whether the application may veto closing, and the question out.
  appExitGate exitGate;
  // Main thread: once set (by the window-control plugin, at the application's first call),
  // it alone decides each close request of the window manager, answering whether the window
  // may close; the exit gate is then not asked.
  std::function<bool()> closeRequested;
  // The status the process ends with: what the application's exit request named, else 0.
  // Main thread only.
  int exitStatus = 0;

 private:
  // Runs `job` on the main thread through `glfwTasker` and returns once it has run; fails
  // when the main loop has ended before running it.
  internal::Expected<void> runOnMainThread(std::function<void()> job);
  // Main thread: ends the main loop at its next test.
  void closeWindow();
};

}  // namespace ferrowind
