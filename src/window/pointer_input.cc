/*
 * Turns GLFW's mouse callbacks into engine pointer events in two layers. The inner functions take
 * a windowManager, build the events and update its pointer state; the callbacks read the cursor,
 * call them on the main window manager and pass the result to sendAll. pointerButton, pointerPhase
 * and pointerCurrentlyAdded carry the state from one callback to the next, so the order in which
 * they change decides what each event reports. Plain motion has no phase of its own: it uses the
 * one that the last button or enter event left in pointerPhase.
 */
#include "src/window/pointer_input.h"

namespace ferrowind {

namespace {

// Main thread only: set by installPointerCallbacks, read by the scroll callback.
double configuredScrollAmount = 100.0;

constexpr int glfwPress = GLFW_PRESS;
constexpr int glfwRelease = GLFW_RELEASE;

// Sends in list order. Without an engine the events are dropped, although the manager's state has
// already moved on by then.
void sendAll(GLFWwindow* window, const PointerEvents& events) {
  embedder::FlutterEngine* engine = engineOfWindow(window);
  if (engine == nullptr) return;
  for (const embedder::PointerEvent& event : events) {
    engine->SendPointerEvent(event);  // result deliberately not examined
  }
}

struct CursorPosition {
  double X = 0, Y = 0;
};

CursorPosition cursorPosition(GLFWwindow* window) {
  CursorPosition p;
  glfwGetCursorPos(window, &p.X, &p.Y);
  return p;
}

}  // namespace

std::optional<int64_t> pointerButtonBit(int button) {
  switch (button) {
    case GLFW_MOUSE_BUTTON_LEFT:
      return kFlutterPointerButtonMousePrimary;
    case GLFW_MOUSE_BUTTON_RIGHT:
      return kFlutterPointerButtonMouseSecondary;
    case GLFW_MOUSE_BUTTON_MIDDLE:
      return kFlutterPointerButtonMouseMiddle;
    default:
      // The range check stands before the shift, so a negative number never reaches it. Button 3
      // gives 8, and button 7, GLFW's last, gives 128.
      if (button < 0 || button > GLFW_MOUSE_BUTTON_LAST) return std::nullopt;
      return int64_t{1} << button;
  }
}

// The buttons are read at the moment of the call, so a caller picks the set an event reports by
// changing pointerButton before or after it.
embedder::PointerEvent pointerEventAt(const windowManager& manager, int32_t phase, double x,
                                      double y) {
  return embedder::PointerEvent{
      .Phase = phase,
      .X = x * manager.pixelsPerScreenCoordinate,
      .Y = y * manager.pixelsPerScreenCoordinate,
      .SignalKind = kFlutterPointerSignalKindNone,
      .ScrollDeltaX = 0,
      .ScrollDeltaY = 0,
      .Buttons = manager.pointerButton,
  };
}

PointerEvents pointerEvents(windowManager& manager, int32_t phase, double x, double y) {
  PointerEvents out;
  if (!manager.pointerCurrentlyAdded && phase != kAdd) {
    // Recurses one level only: with kAdd this branch is skipped, and the nested call sets
    // pointerCurrentlyAdded. For an absent pointer a hover thus yields add, hover, and a remove
    // yields add, hover, remove.
    out = pointerEvents(manager, kAdd, x, y);
  }
  if (manager.pointerCurrentlyAdded && phase == kAdd) return out;
  const embedder::PointerEvent event = pointerEventAt(manager, phase, x, y);
  if (phase == kRemove) {
    embedder::PointerEvent hover = event;
    hover.Phase = kHover;
    out.push_back(hover);
  }
  out.push_back(event);
  if (phase == kAdd) manager.pointerCurrentlyAdded = true;
  if (phase == kRemove) manager.pointerCurrentlyAdded = false;
  return out;
}

embedder::PointerEvent scrollPointerEvent(const windowManager& manager, double x, double y,
                                          double deltaX, double deltaY) {
  embedder::PointerEvent event = pointerEventAt(manager, manager.pointerPhase, x, y);
  event.SignalKind = kFlutterPointerSignalKindScroll;
  event.ScrollDeltaX = deltaX;
  event.ScrollDeltaY = deltaY;
  return event;
}

embedder::PointerEvent wheelScrollEvent(const windowManager& manager, double x, double y,
                                        double xoffset, double yoffset, double scrollAmount) {
  // Negated because GLFW counts scrolling up as positive while the engine's positive delta scrolls
  // down: with an amount of 100 and a ratio of 2, a yoffset of 1 becomes -200.
  const double perNotch = -scrollAmount * manager.pixelRatio;
  return scrollPointerEvent(manager, x, y, xoffset * perNotch, yoffset * perNotch);
}

PointerEvents cursorEnterEvents(windowManager& manager, bool entered, double x, double y) {
  if (entered) {
    PointerEvents out = pointerEvents(manager, kAdd, x, y);
    // With a button held the phase stays at the kMove that the press set, so a drag that comes
    // back in goes on as a drag.
    if (manager.pointerButton == 0) manager.pointerPhase = kHover;
    return out;
  }
  // The pointer stays added while a drag is outside, so the add on re-entry yields nothing.
  if (manager.pointerButton != 0) return {};
  return pointerEvents(manager, kRemove, x, y);
}

PointerEvents buttonPhaseEvents(windowManager& manager, int action, int64_t bit, double x,
                                double y) {
  PointerEvents out;
  const bool held = (manager.pointerButton & bit) != 0;
  if (action == glfwPress) {
    if (held) return out;
    // Set before the event is built, so that the event includes the new button and the comparison
    // finds whether it is the only one. Left alone gives kDown with buttons 1; right pressed after
    // it gives kMove with buttons 3.
    manager.pointerButton |= bit;
    out.push_back(pointerEventAt(manager, manager.pointerButton == bit ? kDown : kMove, x, y));
    manager.pointerPhase = kMove;
  } else if (action == glfwRelease) {
    if (!held) return out;
    // This move still carries the released button; the event after the bit is cleared carries what
    // remains. Releasing right from 3 gives moves with 3 and then 1; releasing left from 1 gives a
    // move with 1 and then kUp with 0.
    out.push_back(pointerEventAt(manager, kMove, x, y));
    manager.pointerButton &= ~bit;
    if (manager.pointerButton == 0) {
      out.push_back(pointerEventAt(manager, kUp, x, y));
      manager.pointerPhase = kHover;
    } else {
      out.push_back(pointerEventAt(manager, kMove, x, y));
    }
  }
  return out;
}

void sendPointerEvent(GLFWwindow* window, int32_t phase, double x, double y) {
  windowManager* manager = mainWindowManager();
  if (manager == nullptr) return;
  sendAll(window, pointerEvents(*manager, phase, x, y));
}

void sendPointerEventScroll(GLFWwindow* window, double deltaX, double deltaY) {
  windowManager* manager = mainWindowManager();
  if (manager == nullptr) return;
  const CursorPosition p = cursorPosition(window);
  sendAll(window, {scrollPointerEvent(*manager, p.X, p.Y, deltaX, deltaY)});
}

void sendPointerEventWheel(GLFWwindow* window, double xoffset, double yoffset) {
  windowManager* manager = mainWindowManager();
  if (manager == nullptr) return;
  const CursorPosition p = cursorPosition(window);
  sendAll(window, {wheelScrollEvent(*manager, p.X, p.Y, xoffset, yoffset, configuredScrollAmount)});
}

void glfwCursorEnterCallback(GLFWwindow* window, int entered) {
  windowManager* manager = mainWindowManager();
  if (manager == nullptr) return;
  const CursorPosition p = cursorPosition(window);
  sendAll(window, cursorEnterEvents(*manager, entered != GLFW_FALSE, p.X, p.Y));
}

void glfwCursorPosCallback(GLFWwindow* window, double x, double y) {
  windowManager* manager = mainWindowManager();
  if (manager == nullptr) return;
  // Kept in screen coordinates; the scaling to pixels happens later, in pointerEventAt.
  manager->lastCursorX = x;
  manager->lastCursorY = y;
  sendPointerEvent(window, manager->pointerPhase, x, y);
}

void glfwMouseButtonCallback(GLFWwindow* window, int button, int action, int /*modifiers*/) {
  if (const std::optional<int64_t> bit = pointerButtonBit(button)) {
    handleButtonPhase(window, action, *bit);
  }
}

void handleButtonPhase(GLFWwindow* window, int action, int64_t buttonBit) {
  windowManager* manager = mainWindowManager();
  if (manager == nullptr) return;
  // One reading serves every event of this press or release: they describe one instant.
  const CursorPosition p = cursorPosition(window);
  sendAll(window, buttonPhaseEvents(*manager, action, buttonBit, p.X, p.Y));
}

void installPointerCallbacks(GLFWwindow* window, double scrollAmount) {
  // GLFW's scroll callback has no parameter for the amount, so it goes through this one variable;
  // a later call replaces it for every window.
  configuredScrollAmount = scrollAmount;
  glfwSetCursorEnterCallback(window, glfwCursorEnterCallback);
  glfwSetCursorPosCallback(window, glfwCursorPosCallback);
  glfwSetMouseButtonCallback(window, glfwMouseButtonCallback);
  glfwSetScrollCallback(window, sendPointerEventWheel);
}

}  // namespace ferrowind
