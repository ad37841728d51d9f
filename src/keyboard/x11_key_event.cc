#include "src/keyboard/x11_key_event.h"

// Before Xlib, whose macros (None, ...) would clash with the model's names.
#include "src/textinput/textinput_model.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <utility>

namespace ferrowind {

xKeyEvent xKeyEventOf(Display* display, int xKeycode, int glfwModifiers, bool release) {
  uint32_t state = xModifiersOfGlfw(glfwModifiers);
  xKeyEvent event;
  event.keycode = xKeycode >= 8 ? static_cast<uint32_t>(xKeycode - 8) : 0;
  if (display != nullptr && xKeycode >= 8 && xKeycode <= 255) {
    // GLFW reports neither the lock keys (without its lock-key mode, which would change the
    // raw key events) nor level three nor the group: XKB knows them.
    XkbStateRec xkb;
    if (XkbGetState(display, XkbUseCoreKbd, &xkb) == Success) {
      state |= xkb.locked_mods & (LockMask | Mod2Mask);
      state |= xkb.mods & Mod5Mask;
      state = XkbBuildCoreState(state, xkb.group);
    }
    KeySym keysym = NoSymbol;
    unsigned int consumed = 0;
    if (XkbLookupKeySym(display, static_cast<KeyCode>(xKeycode), state, &consumed, &keysym)) {
      event.keysym = static_cast<uint32_t>(keysym);
    }
  }
  event.state = state | (release ? xKeyEvent::releaseBit : 0);
  return event;
}

namespace {

// GLFW's modifier bits and the X core masks they are read from.
constexpr std::pair<int, uint32_t> modifierMasks[] = {
    {modShift, ShiftMask}, {modControl, ControlMask}, {modAlt, Mod1Mask}, {modSuper, Mod4Mask}};

}  // namespace

int glfwModifiersOf(uint32_t xState) {
  int modifiers = 0;
  for (const auto& [glfw, x] : modifierMasks) {
    if (xState & x) modifiers |= glfw;
  }
  return modifiers;
}

uint32_t xModifiersOfGlfw(int glfwModifiers) {
  uint32_t state = 0;
  for (const auto& [glfw, x] : modifierMasks) {
    if (glfwModifiers & glfw) state |= x;
  }
  return state;
}

}  // namespace ferrowind
