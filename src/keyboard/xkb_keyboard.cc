/*
 * Keeps a keyboard mapping and modifier state in step with an X server, or builds a fixed mapping
 * from a layout name. For a display, one setup path connects, subscribes to XKB notifications,
 * reads the keymap and state, and then hooks the connection into the GLib main loop. From then on
 * arriving events go through Refresh, which updates the state directly and rereads the keymap when
 * the server says it changed. A keyboard built from names has no connection, so its mapping stays
 * as compiled.
 */
#include "src/keyboard/xkb_keyboard.h"

#include <glib-unix.h>
#include <glib.h>
// xcb's XKB header names a member `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace ferrowind {
namespace {

// The part every XKB event starts with; the XKB event type says which one it is.
struct xkbAnyEvent {
  // The fields repeat the order and sizes of xcb's own event structs, because received events are
  // cast to this type: 1 + 1 + 2 + 4 bytes put deviceID at offset 8.
  uint8_t response_type;
  uint8_t xkbType;
  uint16_t sequence;
  xcb_timestamp_t time;
  uint8_t deviceID;
};

// Yields the same six values that a state notification carries, so state_ has one form whether it
// was read at start or updated by an event.
XkbModifierState stateOf(xkb_state* state) {
  return XkbModifierState{
      .depressed = xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
      .latched = xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
      .locked = xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
      .baseGroup = static_cast<int32_t>(xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_DEPRESSED)),
      .latchedGroup = static_cast<int32_t>(xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_LATCHED)),
      .lockedGroup = static_cast<int32_t>(xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_LOCKED)),
  };
}

// Asks for what changes the keymap (a new keyboard, a new map) and for every state change
// that moves modifiers, locks or the group.
internal::Expected<void> selectEvents(xcb_connection_t* connection, int32_t deviceId) {
  constexpr uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                              XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  constexpr uint16_t newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  constexpr uint16_t mapParts =
      XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
      XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
      XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  constexpr uint16_t stateDetails =
      XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
      XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
      XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
  // The affect masks name the bits the request may alter and the details masks give their new
  // values; the same mask in both turns exactly those bits on. Map parts travel as arguments of
  // the call instead.
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = newKeyboardDetails;
  details.newKeyboardDetails = newKeyboardDetails;
  details.affectState = stateDetails;
  details.stateDetails = stateDetails;
  // The checked form holds a refusal back for xcb_request_check, which waits for the server; with
  // the unchecked form the error would turn up later in the event queue.
  xcb_void_cookie_t cookie = xcb_xkb_select_events_aux_checked(
      connection, static_cast<xcb_xkb_device_spec_t>(deviceId), events, 0, 0, mapParts, mapParts,
      &details);
  if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
    const int code = error->error_code;
    std::free(error);
    return internal::Fail("the X server refused XKB notifications (error " +
                          std::to_string(code) + ")");
  }
  return {};
}

}  // namespace

internal::Expected<std::unique_ptr<XkbKeyboard>> XkbKeyboard::OpenDisplay(const char* displayName) {
  // Created before anything can fail, so each early return runs the destructor, which releases
  // whatever has been acquired up to then.
  std::unique_ptr<XkbKeyboard> keyboard(new XkbKeyboard());
  keyboard->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (keyboard->context_ == nullptr) return internal::Fail("cannot create an XKB context");
  keyboard->connection_ = xcb_connect(displayName, nullptr);
  // xcb_connect returns a connection object even on failure, so the error is asked for instead of
  // testing for null, and the object must still be disconnected.
  if (xcb_connection_has_error(keyboard->connection_)) {
    return internal::Fail(std::string("cannot connect to X display ") +
                          (displayName != nullptr ? displayName : "$DISPLAY"));
  }
  // The server assigns the XKB event code at run time; it is stored because Refresh recognises XKB
  // events by it.
  if (!xkb_x11_setup_xkb_extension(keyboard->connection_, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                   XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                   &keyboard->firstXkbEvent_, nullptr)) {
    return internal::Fail("the X server has no usable XKB extension");
  }
  keyboard->deviceId_ = xkb_x11_get_core_keyboard_device_id(keyboard->connection_);
  if (keyboard->deviceId_ < 0) return internal::Fail("the X server names no core keyboard");
  // Notifications first, then the keymap: a change between the two is then not missed.
  if (auto selected = selectEvents(keyboard->connection_, keyboard->deviceId_); !selected) {
    return std::unexpected(selected.error());
  }
  if (auto read = keyboard->readKeymap(); !read) return std::unexpected(read.error());
  keyboard->watch();
  return keyboard;
}

internal::Expected<std::unique_ptr<XkbKeyboard>> XkbKeyboard::FromNames(
    const std::string& layout, const std::string& variant) {
  std::unique_ptr<XkbKeyboard> keyboard(new XkbKeyboard());
  keyboard->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (keyboard->context_ == nullptr) return internal::Fail("cannot create an XKB context");
  // A null layout lets libxkbcommon choose its default. The pointers borrow from the arguments,
  // which outlive the compile call.
  const xkb_rule_names names{.rules = nullptr,
                             .model = nullptr,
                             .layout = layout.empty() ? nullptr : layout.c_str(),
                             .variant = variant.empty() ? nullptr : variant.c_str(),
                             .options = nullptr};
  xkb_keymap* keymap =
      xkb_keymap_new_from_names(keyboard->context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) {
    return internal::Fail("cannot compile an XKB keymap for layout \"" + layout + "\"");
  }
  keyboard->mapping_ = std::make_unique<KeyMapping>(keymap);
  xkb_keymap_unref(keymap);
  keyboard->keymapsRead_ = 1;
  return keyboard;
}

XkbKeyboard::~XkbKeyboard() {
  // The source holds a raw pointer to this object and watches the connection's descriptor, so it
  // goes before either does.
  if (watch_ != 0) g_source_remove(watch_);
  mapping_.reset();
  if (connection_ != nullptr) xcb_disconnect(connection_);
  if (context_ != nullptr) xkb_context_unref(context_);
}

// Members change only after both the keymap and the state have been obtained, so a failure leaves
// the previous mapping, state and count untouched.
internal::Expected<void> XkbKeyboard::readKeymap() {
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, connection_, deviceId_,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) return internal::Fail("cannot read the keymap from the X server");
  xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, deviceId_);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return internal::Fail("cannot read the keyboard state from the X server");
  }
  state_ = stateOf(state);
  xkb_state_unref(state);
  mapping_ = std::make_unique<KeyMapping>(keymap);
  xkb_keymap_unref(keymap);
  ++keymapsRead_;
  return {};
}

void XkbKeyboard::watch() {
  const int fd = xcb_get_file_descriptor(connection_);
  // Hang-up and error conditions wake the callback too, so a lost connection is noticed even when
  // no data arrives.
  watch_ = g_unix_fd_add(
      fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int, GIOCondition, gpointer self) -> gboolean {
        auto* keyboard = static_cast<XkbKeyboard*>(self);
        keyboard->Refresh();
        if (!xcb_connection_has_error(keyboard->connection_)) return G_SOURCE_CONTINUE;
        // Returning G_SOURCE_REMOVE destroys the source, so the id is cleared to keep the
        // destructor from removing it a second time.
        keyboard->watch_ = 0;  // a lost server sends nothing more
        return G_SOURCE_REMOVE;
      },
      this);
}

void XkbKeyboard::Refresh() {
  if (connection_ == nullptr) return;
  bool keymapChanged = false;
  // Polling does not block: the loop ends when no event is waiting or the connection has failed.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    const auto* any = reinterpret_cast<const xkbAnyEvent*>(event);
    // The mask strips the bit that marks events sent by a client: with a first event of 85, both
    // 85 and 213 (85 + 128) match. All XKB events share this one code, so xkbType tells them
    // apart.
    if ((event->response_type & 0x7f) == firstXkbEvent_ && any->deviceID == deviceId_) {
      switch (any->xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
          const auto* e = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
          if (e->changed & XCB_XKB_NKN_DETAIL_KEYCODES) keymapChanged = true;
          break;
        }
        case XCB_XKB_MAP_NOTIFY:
          // Only noted here, so three map notifications in one batch cost a single reread after
          // the loop. That reread also refreshes state_.
          keymapChanged = true;
          break;
        case XCB_XKB_STATE_NOTIFY: {
          const auto* e = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
          // Each notification carries the complete state, so overwriting is enough and the last
          // one in a batch wins.
          state_ = XkbModifierState{.depressed = e->baseMods,
                                    .latched = e->latchedMods,
                                    .locked = e->lockedMods,
                                    .baseGroup = e->baseGroup,
                                    .latchedGroup = e->latchedGroup,
                                    .lockedGroup = e->lockedGroup};
          break;
        }
        default:
          break;
      }
    }
    // xcb hands over ownership of every event, including those skipped above.
    std::free(event);
  }
  // A keymap that cannot be read keeps the previous one: keys still map, if to the old
  // layout, until the next notification brings a readable one.
  if (keymapChanged) (void)readKeymap();
}

}  // namespace ferrowind
