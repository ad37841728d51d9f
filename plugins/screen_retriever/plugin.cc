/*
 * Answers display and pointer queries from GLFW and X11 and sends an event when a monitor comes or
 * goes. InitPlugin stores the messenger from which InitPluginGLFW builds its two channels, so it
 * has to run first. Each handler begins with followMonitors, so the first call of whatever kind
 * installs the monitor callback. That callback finds the plugin through the file-level
 * `announcing` pointer and reports through sendEvent.
 */
#include "plugins/screen_retriever/plugin.h"

#include <GLFW/glfw3.h>

#include "internal/logline/log_line.h"
#include "plugin/standard_method_codec.h"
#include "plugins/desktop_x11/glfw_native.h"
#include "plugins/desktop_x11/x11_properties.h"
#include "plugins/screen_retriever/displays.h"
#include "src/window/window_manager.h"

namespace ferrowind::screen_retriever {
namespace {

using internal::Expected;
using plugin::ChannelList;
using plugin::ChannelMap;
using plugin::ChannelValue;

// The plugin GLFW's monitor callback reaches, and the callback installed before ours, which
// ours calls first. Main thread.
ScreenRetrieverPlugin* announcing = nullptr;
GLFWmonitorfun previousMonitor = nullptr;

// From the application's first call on, monitors coming and going are announced. GLFW has
// one monitor callback: by then the rest of the host has installed its own, which ours
// chains.
void followMonitors(ScreenRetrieverPlugin* plugin) {
  // Without this guard a second call would store our own callback in `previousMonitor`, and the
  // callback would then call itself without end.
  if (announcing != nullptr) return;
  // Set before the callback is installed, because the callback uses it without a null check.
  announcing = plugin;
  // GLFW takes a plain function pointer, so the lambda can capture nothing and reads the two
  // variables above instead.
  previousMonitor = glfwSetMonitorCallback([](GLFWmonitor* monitor, int event) {
    if (previousMonitor != nullptr) previousMonitor(monitor, event);
    announcing->sendEvent(event == GLFW_CONNECTED ? "display-added" : "display-removed");
  });
}

MonitorInfo describe(GLFWmonitor* monitor) {
  MonitorInfo info;
  // GLFW owns the string and may return null; the copy stays valid after the monitor is gone.
  if (const char* name = glfwGetMonitorName(monitor)) info.name = name;
  glfwGetMonitorPos(monitor, &info.x, &info.y);
  // Without a video mode, width and height keep their initial 0.
  if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
    info.width = mode->width;
    info.height = mode->height;
  }
  glfwGetMonitorWorkarea(monitor, &info.areaX, &info.areaY, &info.areaWidth, &info.areaHeight);
  return info;
}

double logicalPerScreen() {
  const windowManager* manager = mainWindowManager();
  // The factor 1.0 leaves lengths unchanged when there is no main window manager or its ratio
  // cannot serve as a divisor.
  if (manager == nullptr || manager->pixelRatio <= 0) return 1.0;
  // With 1 pixel per screen coordinate and a ratio of 2 the factor is 0.5, so 1920 screen units
  // become 960 logical pixels; with 2 and 2 it is 1.0.
  return manager->pixelsPerScreenCoordinate / manager->pixelRatio;
}

double scaleFactor() {
  const windowManager* manager = mainWindowManager();
  return manager != nullptr ? manager->pixelRatio : 1.0;
}

ChannelValue displayOf(GLFWmonitor* monitor) {
  return displayMap(describe(monitor), logicalPerScreen(), scaleFactor());
}

}  // namespace

Expected<void> ScreenRetrieverPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  return {};
}

Expected<void> ScreenRetrieverPlugin::InitPluginGLFW(GLFWwindow*) {
  const auto& codec = plugin::StandardMethodCodec::GetInstance();
  channel.emplace(*messenger, kChannelName, codec);
  // The handlers hold `this`, as `announcing` does, so the plugin must stay at its address for as
  // long as calls or monitor events can arrive.
  channel->HandleFuncSync("getCursorScreenPoint", [this](const ChannelValue&) -> Expected<ChannelValue> {
    followMonitors(this);
    const auto [x, y] = desktop_x11::pointerOnRoot(glfwGetX11Display());
    return pointMap(x, y, logicalPerScreen());
  });
  channel->HandleFuncSync("getPrimaryDisplay", [this](const ChannelValue&) -> Expected<ChannelValue> {
    followMonitors(this);
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    // Without a primary monitor the first one in GLFW's list stands in; with no monitor at all the
    // answer is an empty value.
    if (primary == nullptr) {
      int count = 0;
      GLFWmonitor** monitors = glfwGetMonitors(&count);
      if (count == 0) return ChannelValue();
      primary = monitors[0];
    }
    return displayOf(primary);
  });
  channel->HandleFuncSync("getAllDisplays", [this](const ChannelValue&) -> Expected<ChannelValue> {
    followMonitors(this);
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    ChannelList displays;
    // With no monitors the answer is still a map, whose "displays" is an empty list.
    for (int i = 0; i < count; ++i) displays.push_back(displayOf(monitors[i]));
    return ChannelValue(ChannelMap{{ChannelValue("displays"), ChannelValue(std::move(displays))}});
  });
  eventChannel.emplace(*messenger, kEventChannelName, codec);
  // One handler serves both "listen" and "cancel": it makes sure monitors are followed and
  // acknowledges the call. Sending itself keeps no record of listeners.
  auto accept = [this](const ChannelValue&) -> Expected<ChannelValue> {
    followMonitors(this);
    return ChannelValue();
  };
  eventChannel->HandleFuncSync("listen", accept);
  eventChannel->HandleFuncSync("cancel", accept);
  return {};
}

void ScreenRetrieverPlugin::sendEvent(const std::string& type) {
  // Events travel as success envelopes, the form a Flutter event channel decodes on the Dart side.
  auto envelope = plugin::StandardMethodCodec::GetInstance().EncodeSuccessEnvelope(
      ChannelValue(ChannelMap{{ChannelValue("type"), ChannelValue(type)}}));
  if (envelope) {
    // A failed send is only logged, since the GLFW callback that leads here cannot return an
    // error.
    if (auto sent = messenger->Send(kEventChannelName, *envelope); !sent) {
      internal::logLine("ferrowind: failed to send the display event: " + sent.error().text());
    }
  }
}

}  // namespace ferrowind::screen_retriever
