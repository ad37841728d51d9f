// XkbKeyboard: the keyboard as the X server's XKB extension describes it: the active keymap
// (with the key mapping derived from it) and the modifier, lock and group state.
//
// GLFW reads key events on its own X connection and swallows XKB's notifications, and its
// key callback reports neither the group nor the locks without changing what it reports as
// modifiers. So the keyboard is read on a connection of its own, which asks the server for
// state and keymap notifications. They are taken in by `Refresh`, which the key callback
// calls before each lookup (so a layout switched just before a key press is already in
// force for it) and which a GLib watch on the connection runs whenever notifications arrive
// (so a new layout is read while no key is pressed). The watch is a source of GLib's default
// main context, which the main loop iterates on the main thread and wakes through its one
// wake-up; it never polls.
//
// Without a server (`FromNames`), the keymap is compiled from XKB rule names and the state
// stays at rest: no modifier, no lock, first group.
//
// Thread safety: main thread only, every member, including construction and destruction
// (the GLib watch is dispatched there).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "internal/errors/failure.h"
#include "src/keyboard/key_mapping.h"

struct xkb_context;
struct xcb_connection_t;

namespace ferrowind {

class XkbKeyboard {
 public:
  // Reads the core keyboard of X display `displayName` (null: $DISPLAY) on a new connection
  // and watches it for changes. Errors name what failed ("cannot connect to X display ...",
  // "the X server has no usable XKB extension", ...).
  static internal::Expected<std::unique_ptr<XkbKeyboard>> OpenDisplay(const char* displayName);

  // A keymap compiled from rule names, for example layout "fr" or "us,ru" and an empty
  // variant; empty names take XKB's defaults (and its XKB_DEFAULT_* variables).
  static internal::Expected<std::unique_ptr<XkbKeyboard>> FromNames(const std::string& layout,
                                                                    const std::string& variant);

  ~XkbKeyboard();
  XkbKeyboard(const XkbKeyboard&) = delete;
  XkbKeyboard& operator=(const XkbKeyboard&) = delete;

  // Takes in every notification that has arrived, without waiting: the new state, and a
  // keymap read again when the layout changed. Nothing without a server.
  void Refresh();

  KeyMapping& mapping() { return *mapping_; }
  const XkbModifierState& state() const { return state_; }

  // How often the keymap has been read (1 after opening); for tests and diagnostics.
  uint64_t keymapsRead() const { return keymapsRead_; }

 private:
  XkbKeyboard() = default;
  internal::Expected<void> readKeymap();
  void watch();

  xkb_context* context_ = nullptr;            // owned
  xcb_connection_t* connection_ = nullptr;    // owned; null without a server
  int32_t deviceId_ = -1;                     // the core keyboard's XKB device
  uint8_t firstXkbEvent_ = 0;                 // the extension's first event code
  unsigned int watch_ = 0;                    // GLib source id, 0 when none
  std::unique_ptr<KeyMapping> mapping_;       // never null once opened
  XkbModifierState state_;
  uint64_t keymapsRead_ = 0;
};

}  // namespace ferrowind
