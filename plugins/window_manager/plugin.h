// WindowManagerPlugin: the window control that the window_manager package asks for on the
// method channel "window_manager" (standard method codec), served for the main window: show
// and hide, focus, maximise, minimise, restore, full screen, bounds, size limits and aspect
// ratio, abilities (resizable, minimisable, maximisable, closable), always on top or bottom,
// the taskbar, title and title bar, opacity, icon, the window manager's move and resize,
// keyboard grabs, and close interception. Each method answers what the package's Linux code
// answers, with the kinds its Dart side reads (doubles where it casts to double).
//
// Units: positions and sizes travel in the application's logical pixels, converted with the
// window metrics' pixel ratio and pixels per screen coordinate; positions are those of the
// window manager's frame, sizes those of the content, as on Linux.
//
// From the application's first call on, the plugin follows the window and sends "onEvent"
// {"eventName": NAME} for its changes, whoever made them: close, focus, blur, show, hide,
// resize, move, maximize, unmaximize, minimize, restore, enter-full-screen,
// leave-full-screen. It also then decides every close request alone: "close" is sent, and
// the window stays open exactly when the prevent-close flag is set ("destroy" clears it
// first). An application that never calls keeps the host's own close flow.
//
// When the window manager takes over a drag (startDragging, startResizing) the button's
// release goes to it, not to us: the engine is sent the pointer's up at the first pointer
// event after the drag, so that the application's pointer is not left pressed.
//
// Thread safety: InitPlugin and InitPluginGLFW run once on the main thread during start-up;
// every handler is synchronous and, with the window callbacks the plugin adds, runs on the
// main thread. No field needs a lock.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/errors/failure.h"
#include "plugin/channel_value.h"
#include "plugin/method_channel.h"
#include "src/services/pixel_buffer.h"
#include "src/startup/plugin_interfaces.h"

namespace ferrowind::window_manager {

class x11Window;
class windowStateWatch;

inline constexpr const char* kChannelName = "window_manager";

// Decodes the bytes of an image file into RGBA pixels (the host's PNG reader).
using ImageDecoder = std::function<internal::Expected<Image>(const std::vector<uint8_t>& bytes)>;

class WindowManagerPlugin : public Plugin, public PluginGLFW {
 public:
  explicit WindowManagerPlugin(ImageDecoder decodeIcon);
  ~WindowManagerPlugin() override;

  std::string TypeName() const override { return "*window_manager.WindowManagerPlugin"; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;
  internal::Expected<void> InitPluginGLFW(GLFWwindow* window) override;
  // Forgets the prevent-close flag and stops following the window for the application.
  void engineRestarted() override;

  // The window callbacks' side, main thread.
  void emit(const std::string& eventName);
  // A close request of the window manager or of "close"/"destroy"; true: the window closes.
  bool closeRequested();
  // A pointer event has come: ends a window manager drag's pressed pointer first.
  void pointerActivity();
  void buttonPressed(int glfwButton) { lastPressedButton = glfwButton + 1; }
  void positionChanged();
  void sizeChanged();

  struct sizeHints {
    // Logical pixels, so that they follow the desktop's scale (the window manager keeps
    // them, see window_size_limits.h).
    std::optional<std::pair<double, double>> minimum;
    std::optional<std::pair<double, double>> maximum;  // a component of -1: unlimited
    std::optional<double> aspectRatio;
  };

 private:
  using Handler = std::function<internal::Expected<plugin::ChannelValue>(const plugin::ChannelMap&)>;
  void handle(const std::string& method, Handler handler);
  void registerMethods();
  // The first call of the application: follow the window and take over closing.
  void engage();
  // The minimum and maximum, replacing the window's whole size limits (the start's too).
  void applyMinimumAndMaximum();
  void applyAspectRatio();
  // Logical pixels per screen coordinate of the main window.
  double logicalPerScreen() const;
  plugin::ChannelValue bounds() const;
  void setBounds(const plugin::ChannelMap& args);
  void hide();
  void show();
  void close();
  void beginDrag(int direction, int button);
  internal::Expected<plugin::ChannelValue> grabKeyboard();
  internal::Expected<plugin::ChannelValue> setIcon(const std::string& path);

  ImageDecoder decodeIcon;
  plugin::BinaryMessenger* messenger = nullptr;
  std::optional<plugin::MethodChannel> channel;
  GLFWwindow* window = nullptr;
  std::unique_ptr<x11Window> x11;
  std::unique_ptr<windowStateWatch> stateWatch;
  bool engaged = false;
  bool callbacksChained = false;  // the window callbacks that lead to `followed`
  bool preventClose = false;
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool skipTaskbar = false;
  bool closable = true;
  bool decorated = true;
  double opacity = 1.0;
  std::string titleBarStyle = "normal";
  sizeHints hints;
  // A frame position and content size asked for that the window manager has not confirmed
  // yet (screen coordinates): getBounds answers them, so that a centring right after a resize
  // uses the new size, as the toolkit's own bounds do.
  std::optional<std::pair<int, int>> pendingPosition;
  std::optional<std::pair<int, int>> pendingSize;
  // The window manager has a move or resize of ours: the release is still to be sent.
  bool dragging = false;
  int lastPressedButton = 1;  // X button number of the last press
  bool keyboardGrabbed = false;
};

}  // namespace ferrowind::window_manager
