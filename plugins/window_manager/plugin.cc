/*
 * Serves the window_manager channel by turning its calls into GLFW and X11 requests, and reports
 * window changes back as "onEvent" calls. InitPlugin stores the messenger that InitPluginGLFW
 * needs to build the channel, so it must run first. The first method call engages the plugin: it
 * reads the window's starting flags, takes over close requests, watches the X window state and
 * chains itself into GLFW's callbacks. Geometry crosses the channel in logical pixels and is
 * converted with logicalPerScreen; a requested move or resize stays pending, and is what getBounds
 * reports, until GLFW's callback confirms a change. engineRestarted undoes the engaging except for
 * the callback chain, and the next call engages again.
 */
#include "plugins/window_manager/plugin.h"

#include <GLFW/glfw3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "internal/logline/log_line.h"
#include "plugin/error.h"
#include "plugin/standard_method_codec.h"
#include "plugins/desktop_x11/glfw_native.h"
#include "plugins/window_manager/window_state_watch.h"
#include "plugins/window_manager/x11_window.h"
#include "src/startup/default_plugins.h"
#include "src/startup/glfw_session.h"
#include "src/window/largest_window.h"
#include "src/window/main_window_visibility.h"
#include "src/window/pointer_input.h"
#include "src/window/window_manager.h"

namespace ferrowind::window_manager {
namespace {

using internal::Expected;
using plugin::ChannelList;
using plugin::ChannelMap;
using plugin::ChannelValue;

// The plugin the chained window callbacks reach; GLFW callbacks carry no closure. Main
// thread.
WindowManagerPlugin* followed = nullptr;

// The callbacks installed before ours, which ours call first.
GLFWwindowfocusfun previousFocus = nullptr;
GLFWwindowposfun previousPos = nullptr;
GLFWwindowsizefun previousSize = nullptr;
GLFWcursorenterfun previousEnter = nullptr;
GLFWcursorposfun previousCursorPos = nullptr;
GLFWmousebuttonfun previousButton = nullptr;

// A missing key and an explicit null both give a null pointer, so callers fall back to the same
// default for either. The pointer refers into args and is valid only as long as that map.
const ChannelValue* member(const ChannelMap& args, const char* key) {
  auto it = args.find(ChannelValue(key));
  return it == args.end() || it->second.IsNull() ? nullptr : &it->second;
}

bool boolArg(const ChannelMap& args, const char* key, bool fallback) {
  const ChannelValue* v = member(args, key);
  const bool* b = v != nullptr ? v->If<bool>() : nullptr;
  return b != nullptr ? *b : fallback;
}

// A number of either kind: the Dart side sends doubles, a hand-written caller may not.
std::optional<double> numberArg(const ChannelMap& args, const char* key) {
  const ChannelValue* v = member(args, key);
  if (v == nullptr) return std::nullopt;
  // Infinities and NaN count as absent. NaN would pass through std::clamp unchanged, and
  // converting it to an int afterwards is undefined.
  if (const double* d = v->If<double>()) return std::isfinite(*d) ? std::optional(*d) : std::nullopt;
  if (auto i = v->AsInteger()) return static_cast<double>(*i);
  return std::nullopt;
}

std::string textArg(const ChannelMap& args, const char* key) {
  const ChannelValue* v = member(args, key);
  const std::string* s = v != nullptr ? v->If<std::string>() : nullptr;
  return s != nullptr ? *s : std::string();
}

// The X protocol's ranges: positions are 16-bit signed, sizes 16-bit unsigned but at least
// 1; a request outside them fails with BadValue, which Xlib's default handler ends the
// process for. Sizes stop at the largest window the GL can draw, within that.
constexpr int kMinPosition = -32768, kMaxPosition = 32767;

// A screen coordinate from a logical value, cut to what X takes: clamped after the scaling,
// since a logical value in range can leave it.
int toScreen(double logical, double logicalPerScreen, int lowest, int highest) {
  // With 0.5 logical pixels per screen unit, a logical 300 becomes 600. A logical 20000 becomes
  // 40000, which the clamp cuts to 32767 for a position; clamping before the cast also keeps the
  // value within int.
  const double screen = std::trunc(logical / logicalPerScreen);
  return static_cast<int>(std::clamp(screen, double(lowest), double(highest)));
}
int toScreenPosition(double logical, double logicalPerScreen) {
  return toScreen(logical, logicalPerScreen, kMinPosition, kMaxPosition);
}
int toScreenSize(double logical, double logicalPerScreen) {
  return toScreen(logical, logicalPerScreen, 1, largestWindowSide());
}

Expected<ChannelValue> ok(ChannelValue v = ChannelValue(true)) { return v; }

// An icon file is read whole on the main thread, so only a regular file of bounded size is:
// a device (/dev/zero) or a pipe would block it or never end, a directory reads as nothing.
// Opened without blocking, so that even opening a FIFO returns at once. Null when the file
// cannot be opened (the answer is then false, as for a file that is no image).
constexpr off_t kMaxIconFileSize = 16 << 20;

// There are three outcomes: the bytes, an empty optional when the file cannot be opened or
// examined, and a failure when it is not a regular file or is too large. setIcon turns the second
// into the answer false and passes the third on as an error.
Expected<std::optional<std::vector<uint8_t>>> readIconFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Closes the descriptor on every return below, including the failures.
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } closeLater{fd};
  struct stat info {};
  // Examines the open descriptor, not the path, so the file checked is the file read even if the
  // path is replaced in between.
  if (::fstat(fd, &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) {
    return internal::Fail(plugin::Error{"the icon " + path + " is not a regular file",
                                        "invalid-argument"}.AsFailure());
  }
  if (info.st_size > kMaxIconFileSize) {
    return internal::Fail(plugin::Error{"the icon " + path + " is larger than 16 MiB",
                                        "invalid-argument"}.AsFailure());
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  // Bounded even if the file grows while it is read.
  while (bytes.size() <= static_cast<size_t>(kMaxIconFileSize)) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal has delivered nothing and is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // At exactly 16777216 bytes the loop reads once more, so a file of just that size meets its end
  // and is accepted, while a longer one passes the limit and is refused here. At most one chunk,
  // 65536 bytes, is held beyond the limit.
  if (bytes.size() > static_cast<size_t>(kMaxIconFileSize)) {
    return internal::Fail(plugin::Error{"the icon " + path + " is larger than 16 MiB",
                                        "invalid-argument"}.AsFailure());
  }
  return std::optional(std::move(bytes));
}

}  // namespace

WindowManagerPlugin::WindowManagerPlugin(ImageDecoder decodeIcon) : decodeIcon(std::move(decodeIcon)) {}
WindowManagerPlugin::~WindowManagerPlugin() = default;

Expected<void> WindowManagerPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  return {};
}

Expected<void> WindowManagerPlugin::InitPluginGLFW(GLFWwindow* w) {
  window = w;
  x11 = std::make_unique<x11Window>(glfwGetX11Display(), glfwGetX11Window(w));
  // The channel has to exist before registerMethods, because handle dereferences the optional.
  channel.emplace(*messenger, kChannelName, plugin::StandardMethodCodec::GetInstance());
  registerMethods();
  return {};
}

// Wraps a handler so that any method call engages the plugin before it runs. Arguments that are
// not a map become an empty one, so handlers see absent values and use their defaults instead of
// failing.
void WindowManagerPlugin::handle(const std::string& method, Handler handler) {
  channel->HandleFuncSync(method, [this, handler = std::move(handler)](const ChannelValue& arguments) {
    engage();
    static const ChannelMap none;
    const ChannelMap* args = arguments.If<ChannelMap>();
    return handler(args != nullptr ? *args : none);
  });
}

void WindowManagerPlugin::engage() {
  if (engaged) return;
  engaged = true;
  // Read from the window so that the fields start out true to it. decorated matters even to
  // setClosable, which has to send both Motif flags together and would otherwise change the
  // decoration by accident.
  decorated = glfwGetWindowAttrib(window, GLFW_DECORATED) == GLFW_TRUE;
  alwaysOnTop = glfwGetWindowAttrib(window, GLFW_FLOATING) == GLFW_TRUE;
  followed = this;
  defaultPlatformPlugin.closeRequested = [this] { return closeRequested(); };
  // One change of state can yield several event names; they are sent in the order stateEvents
  // returns them.
  stateWatch = windowStateWatch::Open(x11->id(), [this](const WindowStateFlags& before,
                                                        const WindowStateFlags& after) {
    for (const std::string& name : stateEvents(before, after)) emit(name);
  });
  // Chained once: after a hot restart they are still in place and only `followed` changes.
  if (callbacksChained) return;
  // Chaining a second time would hand back our own callbacks as the previous ones, and each would
  // then call itself without end.
  callbacksChained = true;
  // By now every other part of the host has installed its window callbacks.
  previousFocus = glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
    if (previousFocus != nullptr) previousFocus(w, focused);
    if (followed != nullptr) followed->emit(focused ? "focus" : "blur");
  });
  // For focus, position and size the earlier callback runs first, so the host has dealt with the
  // change before the application hears of it and perhaps calls back.
  previousPos = glfwSetWindowPosCallback(window, [](GLFWwindow* w, int x, int y) {
    if (previousPos != nullptr) previousPos(w, x, y);
    if (followed != nullptr) followed->positionChanged();
  });
  previousSize = glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int width, int height) {
    if (previousSize != nullptr) previousSize(w, width, height);
    if (followed != nullptr) followed->sizeChanged();
  });
  // The pointer callbacks use the opposite order: pointerActivity first releases buttons left over
  // from a drag, so that the earlier callback handles the new pointer event after those releases.
  previousEnter = glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
    if (followed != nullptr) followed->pointerActivity();
    if (previousEnter != nullptr) previousEnter(w, entered);
  });
  previousCursorPos = glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    if (followed != nullptr) followed->pointerActivity();
    if (previousCursorPos != nullptr) previousCursorPos(w, x, y);
  });
  previousButton = glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int mods) {
    if (followed != nullptr) {
      followed->pointerActivity();
      if (action == GLFW_PRESS) followed->buttonPressed(button);
    }
    if (previousButton != nullptr) previousButton(w, button, action, mods);
  });
}

// Sends a map with the single entry "eventName". The callers are window callbacks with nobody to
// return an error to, so a failed send is logged and the event dropped.
void WindowManagerPlugin::emit(const std::string& eventName) {
  if (!channel) return;
  const ChannelValue arguments(ChannelMap{{ChannelValue("eventName"), ChannelValue(eventName)}});
  if (auto sent = channel->InvokeMethod("onEvent", arguments); !sent) {
    internal::logLine("ferrowind: failed to send the window event: " + sent.error().text());
  }
}

void WindowManagerPlugin::engineRestarted() {
  // Cleared so that the restarted application, once it engages the plugin again, does not inherit
  // a refusal to close that it never asked for.
  preventClose = false;
  if (!engaged) return;
  // Until the restarted application calls again, nobody listens for window events and the
  // host's own close flow is back.
  engaged = false;
  // The chained callbacks stay installed; with followed null they only pass their events on to the
  // earlier ones.
  followed = nullptr;
  defaultPlatformPlugin.closeRequested = nullptr;
  stateWatch.reset();
}

// Returns whether the window may close. The event goes out even when closing is prevented, so an
// application that prevents it still learns of the request and can end the window later with
// "destroy".
bool WindowManagerPlugin::closeRequested() {
  emit("close");
  return !preventClose;
}

void WindowManagerPlugin::close() {
  if (!closeRequested()) return;
  glfwSetWindowShouldClose(window, GLFW_TRUE);
  // Inside an engine task, after which the loop would go back to sleep before its test.
  wakeMainLoop();
}

// Ends a drag on the first pointer event after it began. During such a drag the window manager
// holds the pointer, so the button's release may never reach this window, and the host would go on
// believing it pressed. dragging is cleared first, so this happens once per drag. With
// pointerButton 5, releases are sent for masks 1 and 4.
void WindowManagerPlugin::pointerActivity() {
  if (!dragging) return;
  dragging = false;
  windowManager* manager = mainWindowManager();
  if (manager == nullptr) return;
  for (int bit = 0; bit < 63; ++bit) {
    const int64_t mask = int64_t{1} << bit;
    if ((manager->pointerButton & mask) != 0) handleButtonPhase(window, GLFW_RELEASE, mask);
  }
}

void WindowManagerPlugin::positionChanged() {
  // Dropped before the event is sent, so that a getBounds prompted by it reads the real position
  // from GLFW.
  pendingPosition.reset();
  emit("move");
}

void WindowManagerPlugin::sizeChanged() {
  pendingSize.reset();
  emit("resize");
  // As on Linux, where any change of the frame's geometry is a move as well.
  emit("move");
}

double WindowManagerPlugin::logicalPerScreen() const {
  // For example, 1 pixel per screen coordinate and a pixel ratio of 2 give 0.5, so 800 screen
  // units are 400 logical ones. Without a manager or a positive ratio the units are taken as
  // equal, which also avoids dividing by zero.
  const windowManager* manager = mainWindowManager();
  if (manager == nullptr || manager->pixelRatio <= 0) return 1.0;
  return manager->pixelsPerScreenCoordinate / manager->pixelRatio;
}

// The position is that of the outer frame, while the size is that of the content. GLFW reports the
// content's corner, so the frame's borders are subtracted: content at (105, 130) with a left
// border of 5 and a top one of 30 gives (100, 100). The pending position replaces the result only
// after that, because it is stored as a frame position already.
ChannelValue WindowManagerPlugin::bounds() const {
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetWindowPos(window, &x, &y);
  glfwGetWindowSize(window, &width, &height);
  const FrameExtents frame = x11->frameExtents();
  x -= static_cast<int>(frame.left);
  y -= static_cast<int>(frame.top);
  if (pendingPosition) std::tie(x, y) = *pendingPosition;
  if (pendingSize) std::tie(width, height) = *pendingSize;
  const double scale = logicalPerScreen();
  return ChannelValue(ChannelMap{
      {ChannelValue("x"), ChannelValue(double(x) * scale)},
      {ChannelValue("y"), ChannelValue(double(y) * scale)},
      {ChannelValue("width"), ChannelValue(double(width) * scale)},
      {ChannelValue("height"), ChannelValue(double(height) * scale)},
  });
}

void WindowManagerPlugin::setBounds(const ChannelMap& args) {
  const double scale = logicalPerScreen();
  const auto x = numberArg(args, "x"), y = numberArg(args, "y");
  const auto width = numberArg(args, "width"), height = numberArg(args, "height");
  // Position and size are independent, and each is applied only when both of its numbers are
  // there; a call with only x and y moves the window without resizing it.
  if (x && y) {
    const FrameExtents frame = x11->frameExtents();
    const int frameX = toScreenPosition(*x, scale), frameY = toScreenPosition(*y, scale);
    int currentX = 0, currentY = 0;
    glfwGetWindowPos(window, &currentX, &currentY);
    // GLFW places the content, so the borders are added back: a logical x of 100 at scale 0.5 is
    // frame position 200, and with a left border of 5 the content goes to 205. The second clamp is
    // needed because adding a border to 32767 would leave X's range.
    const int contentX = std::clamp(frameX + static_cast<int>(frame.left), kMinPosition, kMaxPosition);
    const int contentY = std::clamp(frameY + static_cast<int>(frame.top), kMinPosition, kMaxPosition);
    glfwSetWindowPos(window, contentX, contentY);
    // A request for the place the window already has may bring no callback to clear the pending
    // value, so none is stored. The stored one is derived from the clamped position, to match what
    // bounds would compute from GLFW.
    if (contentX != currentX || contentY != currentY) {
      pendingPosition = {contentX - static_cast<int>(frame.left), contentY - static_cast<int>(frame.top)};
    }
  }
  if (width && height) {
    const int w = toScreenSize(*width, scale), h = toScreenSize(*height, scale);
    int current = 0, currentHeight = 0;
    glfwGetWindowSize(window, &current, &currentHeight);
    glfwSetWindowSize(window, w, h);
    if (w != current || h != currentHeight) pendingSize = {w, h};
  }
}

// Rebuilds both limits from hints on each call, so changing one keeps the other. They stay in
// logical units and travel with the scale, 2 screen units per logical one when logicalPerScreen is
// 0.5. A negative side of the maximum means no limit on that side: (800, -1) bounds only the
// width.
void WindowManagerPlugin::applyMinimumAndMaximum() {
  windowSizeLimits limits;
  limits.minimum = hints.minimum;
  if (hints.maximum) {
    if (hints.maximum->first >= 0) limits.maximumWidth = hints.maximum->first;
    if (hints.maximum->second >= 0) limits.maximumHeight = hints.maximum->second;
  }
  limits.screenPerLogical = 1.0 / logicalPerScreen();
  if (windowManager* manager = mainWindowManager()) {
    manager->setSizeLimits(window, limits);
  } else {
    applySizeLimits(window, toScreenSizeLimits(limits));
  }
}

void WindowManagerPlugin::applyAspectRatio() {
  // A ratio of sizes, the same in every unit: it needs no following of the scale.
  if (hints.aspectRatio) {
    constexpr int denominator = 10000;
    // GLFW takes the ratio as two integers, so 16:9, about 1.7778, becomes 17778 to 10000. A ratio
    // that rounds to 0, such as 0.00001, or one too large for the int range kept here, removes the
    // constraint instead.
    const double numerator = std::round(*hints.aspectRatio * denominator);
    if (numerator >= 1 && numerator <= 1e9) {
      glfwSetWindowAspectRatio(window, static_cast<int>(numerator), denominator);
      return;
    }
  }
  glfwSetWindowAspectRatio(window, GLFW_DONT_CARE, GLFW_DONT_CARE);
}

void WindowManagerPlugin::hide() {
  // Visibility and geometry are read before the window is hidden: the first decides whether there
  // is a change to report, the second is needed to place the window again below.
  const bool wasVisible = glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_TRUE;
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetWindowPos(window, &x, &y);
  glfwGetWindowSize(window, &width, &height);
  hideMainWindowForApplication(window);
  // Placed again while hidden, so that the next show brings it back where it was.
  glfwSetWindowPos(window, x, y);
  glfwSetWindowSize(window, width, height);
  if (wasVisible) emit("hide");
}

void WindowManagerPlugin::show() {
  const bool wasVisible = glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_TRUE;
  showMainWindowForApplication(window);
  if (!wasVisible) emit("show");
}

// Hands the pointer to the window manager for a move or a resize, starting from its current
// position on the root window. The button is the one the drag is held with: startDragging passes
// 1, startResizing lastPressedButton. Setting dragging lets the next pointer event clean up
// through pointerActivity.
void WindowManagerPlugin::beginDrag(int direction, int button) {
  const auto [rootX, rootY] = x11->pointerOnRoot();
  x11->beginMoveResize(static_cast<MoveResize>(direction), button, rootX, rootY);
  dragging = true;
}

Expected<ChannelValue> WindowManagerPlugin::grabKeyboard() {
  // The error's code is GDK's name of the grab's result, which the application may test.
  if (keyboardGrabbed) {
    return internal::Fail(
        plugin::Error{"The keyboard is grabbed already.", "GDK_GRAB_FAILED"}.AsFailure());
  }
  const int status = x11->grabKeyboard();
  // Zero is X's GrabSuccess. keyboardGrabbed is set only after it, so ungrabKeyboard releases
  // nothing that was not obtained.
  if (status != 0) {
    return internal::Fail(
        plugin::Error{"Grabbing the keyboard failed.", grabStatusName(status)}.AsFailure());
  }
  keyboardGrabbed = true;
  return ChannelValue(true);
}

Expected<ChannelValue> WindowManagerPlugin::setIcon(const std::string& path) {
  auto bytes = readIconFile(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (!*bytes || !decodeIcon) return ChannelValue(false);
  auto image = decodeIcon(**bytes);
  // GLFW reads width times height times 4 bytes from the pointer, 40000 for a 100 by 100 icon, so
  // the image is checked before it gets there. GLFW copies the pixels before returning, and the
  // local image may then go.
  if (!image || !holdsPixels(*image)) return ChannelValue(false);
  GLFWimage icon{static_cast<int>(image->Width), static_cast<int>(image->Height), image->Pix.data()};
  glfwSetWindowIcon(window, 1, &icon);
  return ChannelValue(true);
}

void WindowManagerPlugin::registerMethods() {
  // Builds a handler that gives a fixed reply. Registered through handle like the others, it still
  // engages the plugin, so even "ensureInitialized" as the first call starts the window events.
  auto answer = [](ChannelValue v) { return [v](const ChannelMap&) { return ok(v); }; };
  const ChannelValue yes(true);

  // Closing and lifecycle.
  handle("ensureInitialized", answer(yes));
  handle("waitUntilReadyToShow", answer(yes));
  handle("setAsFrameless", [this](const ChannelMap&) {
    decorated = false;
    x11->setMotifHints(decorated, closable);
    return ok();
  });
  handle("destroy", [this](const ChannelMap&) {
    // Lifted first, because close would otherwise stop at the prevention. The "close" event is
    // still sent on this path.
    preventClose = false;
    close();
    return ok();
  });
  handle("close", [this](const ChannelMap&) {
    close();
    return ok();
  });
  handle("setPreventClose", [this](const ChannelMap& a) {
    preventClose = boolArg(a, "isPreventClose", false);
    return ok();
  });
  handle("isPreventClose", [this](const ChannelMap&) { return ok(ChannelValue(preventClose)); });

  // Focus, visibility, window state.
  handle("focus", [this](const ChannelMap&) {
    glfwFocusWindow(window);
    return ok();
  });
  handle("blur", answer(yes));
  handle("isFocused", [this](const ChannelMap&) {
    return ok(ChannelValue(glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE));
  });
  handle("show", [this](const ChannelMap&) {
    show();
    return ok();
  });
  handle("hide", [this](const ChannelMap&) {
    hide();
    return ok();
  });
  handle("isVisible", [this](const ChannelMap&) {
    return ok(ChannelValue(glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_TRUE));
  });
  handle("isMaximized", [this](const ChannelMap&) {
    // Both directions are required: a window stretched only to the screen's full height does not
    // count as maximized.
    return ok(ChannelValue(x11->hasState("_NET_WM_STATE_MAXIMIZED_VERT") &&
                           x11->hasState("_NET_WM_STATE_MAXIMIZED_HORZ")));
  });
  handle("maximize", [this](const ChannelMap&) {
    x11->setState(true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    return ok();
  });
  handle("unmaximize", [this](const ChannelMap&) {
    x11->setState(false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    return ok();
  });
  handle("isMinimized", [this](const ChannelMap&) {
    return ok(ChannelValue(glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_TRUE ||
                           x11->hasState("_NET_WM_STATE_HIDDEN")));
  });
  handle("minimize", [this](const ChannelMap&) {
    glfwIconifyWindow(window);
    return ok();
  });
  handle("restore", [this](const ChannelMap&) {
    glfwRestoreWindow(window);
    glfwFocusWindow(window);
    return ok();
  });
  handle("isFullScreen", [this](const ChannelMap&) {
    return ok(ChannelValue(x11->hasState("_NET_WM_STATE_FULLSCREEN")));
  });
  handle("setFullScreen", [this](const ChannelMap& a) {
    x11->setState(boolArg(a, "isFullScreen", false), "_NET_WM_STATE_FULLSCREEN");
    return ok();
  });
  handle("isDockable", answer(ChannelValue(false)));
  handle("isDocked", answer(ChannelValue()));
  handle("dock", answer(yes));
  handle("undock", answer(yes));

  // Geometry.
  handle("getBounds", [this](const ChannelMap&) { return ok(bounds()); });
  handle("setBounds", [this](const ChannelMap& a) {
    setBounds(a);
    return ok();
  });
  handle("setMinimumSize", [this](const ChannelMap& a) {
    const double w = numberArg(a, "width").value_or(-1), h = numberArg(a, "height").value_or(-1);
    // The minimum needs both sides; if one is missing or negative, the whole minimum is removed.
    // setMaximumSize differs in treating each side on its own.
    if (w >= 0 && h >= 0) {
      hints.minimum = std::pair(w, h);
    } else {
      hints.minimum.reset();
    }
    applyMinimumAndMaximum();
    return ok();
  });
  handle("setMaximumSize", [this](const ChannelMap& a) {
    const double w = numberArg(a, "width").value_or(-1), h = numberArg(a, "height").value_or(-1);
    hints.maximum = std::pair(w < 0 ? -1.0 : w, h < 0 ? -1.0 : h);
    applyMinimumAndMaximum();
    return ok();
  });
  handle("setAspectRatio", [this](const ChannelMap& a) {
    const double ratio = numberArg(a, "aspectRatio").value_or(-1);
    if (ratio > 0) {
      hints.aspectRatio = ratio;
    } else {
      hints.aspectRatio.reset();
    }
    applyAspectRatio();
    return ok();
  });

  // Abilities and flags.
  handle("isResizable", [this](const ChannelMap&) {
    return ok(ChannelValue(glfwGetWindowAttrib(window, GLFW_RESIZABLE) == GLFW_TRUE));
  });
  handle("setResizable", [this](const ChannelMap& a) {
    glfwSetWindowAttrib(window, GLFW_RESIZABLE, boolArg(a, "isResizable", true) ? GLFW_TRUE : GLFW_FALSE);
    return ok();
  });
  handle("isMinimizable", [this](const ChannelMap&) {
    const bool minimized = glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_TRUE;
    return ok(ChannelValue(!minimized && x11->isNormalType()));
  });
  handle("isMaximizable", [this](const ChannelMap&) {
    const bool resizable = glfwGetWindowAttrib(window, GLFW_RESIZABLE) == GLFW_TRUE;
    const bool maximized = x11->hasState("_NET_WM_STATE_MAXIMIZED_VERT") &&
                           x11->hasState("_NET_WM_STATE_MAXIMIZED_HORZ");
    return ok(ChannelValue(resizable && !maximized && x11->isNormalType()));
  });
  // Both switch the one window type, and answer null, as on Linux.
  handle("setMinimizable", [this](const ChannelMap& a) {
    x11->setNormalType(boolArg(a, "isMinimizable", true));
    return ok(ChannelValue());
  });
  // Since the type is shared, the later call decides for both: setMinimizable with false followed
  // by setMaximizable with true leaves the window with its normal type.
  handle("setMaximizable", [this](const ChannelMap& a) {
    x11->setNormalType(boolArg(a, "isMaximizable", true));
    return ok(ChannelValue());
  });
  handle("isClosable", [this](const ChannelMap&) { return ok(ChannelValue(closable)); });
  handle("setClosable", [this](const ChannelMap& a) {
    closable = boolArg(a, "isClosable", true);
    x11->setMotifHints(decorated, closable);
    return ok();
  });
  // Answers from the field, which holds the value last set here or read on engaging, and not from
  // the window manager's current state. isAlwaysOnBottom and isSkipTaskbar answer from their
  // fields as well.
  handle("isAlwaysOnTop", [this](const ChannelMap&) { return ok(ChannelValue(alwaysOnTop)); });
  handle("setAlwaysOnTop", [this](const ChannelMap& a) {
    alwaysOnTop = boolArg(a, "isAlwaysOnTop", false);
    x11->setState(alwaysOnTop, "_NET_WM_STATE_ABOVE");
    return ok();
  });
  handle("isAlwaysOnBottom", [this](const ChannelMap&) { return ok(ChannelValue(alwaysOnBottom)); });
  handle("setAlwaysOnBottom", [this](const ChannelMap& a) {
    alwaysOnBottom = boolArg(a, "isAlwaysOnBottom", false);
    x11->setState(alwaysOnBottom, "_NET_WM_STATE_BELOW");
    return ok();
  });
  handle("isSkipTaskbar", [this](const ChannelMap&) { return ok(ChannelValue(skipTaskbar)); });
  handle("setSkipTaskbar", [this](const ChannelMap& a) {
    skipTaskbar = boolArg(a, "isSkipTaskbar", false);
    x11->setState(skipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR");
    return ok();
  });

  // Title and look.
  handle("getTitle", [this](const ChannelMap&) { return ok(ChannelValue(x11->title())); });
  handle("setTitle", [this](const ChannelMap& a) {
    const std::string title = textArg(a, "title");
    glfwSetWindowTitle(window, title.c_str());
    if (defaultPlatformPlugin.titleChanged) defaultPlatformPlugin.titleChanged(title);
    return ok();
  });
  handle("setTitleBarStyle", [this](const ChannelMap& a) {
    titleBarStyle = textArg(a, "titleBarStyle");
    // Only "hidden" removes the decoration; any other text, or none, brings it back.
    decorated = titleBarStyle != "hidden";
    x11->setMotifHints(decorated, closable);
    return ok();
  });
  // The window manager draws the title bar: the window has no title bar of its own.
  handle("getTitleBarHeight", answer(ChannelValue(int32_t{0})));
  // What the engine draws covers the whole window: there is no background of the host's to
  // colour, and no part of the window the host draws in a theme.
  handle("setBackgroundColor", answer(yes));
  handle("setBrightness", answer(yes));
  // The value set, as the toolkit keeps it: read back from the server, the opacity would be
  // 1 whenever no compositing manager runs.
  handle("getOpacity", [this](const ChannelMap&) { return ok(ChannelValue(opacity)); });
  handle("setOpacity", [this](const ChannelMap& a) {
    // A missing or non-finite value means fully opaque, and 1.7 is cut to 1. The clamped value is
    // kept, so getOpacity returns what was applied and not what was asked for.
    opacity = std::clamp(numberArg(a, "opacity").value_or(1.0), 0.0, 1.0);
    glfwSetWindowOpacity(window, static_cast<float>(opacity));
    return ok();
  });
  handle("setIcon", [this](const ChannelMap& a) { return setIcon(textArg(a, "iconPath")); });

  // Pointer and keyboard.
  handle("popUpWindowMenu", [this](const ChannelMap&) {
    const auto [rootX, rootY] = x11->pointerOnRoot();
    x11->showWindowMenu(rootX, rootY);
    return ok(ChannelValue(1.0));
  });
  handle("startDragging", [this](const ChannelMap&) {
    beginDrag(static_cast<int>(MoveResize::move), 1);
    return ok();
  });
  handle("startResizing", [this](const ChannelMap& a) {
    beginDrag(static_cast<int>(resizeDirection(textArg(a, "resizeEdge"))), lastPressedButton);
    return ok();
  });
  handle("grabKeyboard", [this](const ChannelMap&) { return grabKeyboard(); });
  handle("ungrabKeyboard", [this](const ChannelMap&) {
    // Without a grab there is nothing to release, and the answer is true all the same, so the
    // application may call this at any time.
    if (keyboardGrabbed) x11->ungrabKeyboard();
    keyboardGrabbed = false;
    return ok();
  });
}

}  // namespace ferrowind::window_manager
