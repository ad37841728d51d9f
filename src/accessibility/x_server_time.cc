/*
 * Open builds a private X connection with an unmapped window and an interned atom, and Now uses
 * both to provoke a property event and take the timestamp from it. Now blocks until that event
 * arrives or the connection breaks.
 */
#include "src/accessibility/x_server_time.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace ferrowind::accessibility {

internal::Expected<std::unique_ptr<XServerClock>> XServerClock::Open(const char* displayName) {
  // Owned from here on, so each early return below also disconnects through the destructor.
  std::unique_ptr<XServerClock> clock(new XServerClock());
  int screenNumber = 0;
  clock->connection = xcb_connect(displayName, &screenNumber);
  if (xcb_connection_has_error(clock->connection) != 0) {
    return internal::Fail("cannot connect to X display " +
                          std::string(displayName != nullptr ? displayName : "(default)"));
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(clock->connection));
  // For ":0.1" screenNumber is 1, so one step is taken; with a single screen, rem drops to 0 and
  // Open fails.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return internal::Fail("the X display has no such screen");

  static constexpr char kName[] = "_FERROWIND_SERVER_TIME";
  // The reply is collected only after the window request is queued, so the two share one round
  // trip.
  xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(clock->connection, 0, sizeof kName - 1, kName);
  // Never mapped: it only carries the property.
  clock->window = xcb_generate_id(clock->connection);
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(clock->connection, XCB_COPY_FROM_PARENT, clock->window, screens.data->root,
                    0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_EVENT_MASK, &events);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(clock->connection, cookie, nullptr);
  if (reply == nullptr) return internal::Fail("the X server did not name the time property");
  clock->atom = reply->atom;
  std::free(reply);
  return clock;
}

XServerClock::~XServerClock() {
  if (connection != nullptr) xcb_disconnect(connection);
}

std::optional<uint32_t> XServerClock::Now() {
  // Appending zero bytes still raises PropertyNotify, yet the property never grows however often
  // this runs.
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom, XCB_ATOM_STRING, 8, 0,
                      nullptr);
  // Without the flush the request could stay in xcb's buffer and the wait below would never end.
  xcb_flush(connection);
  // Only property changes of our window are selected; anything else is let go.
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    // The mask drops the top bit, which marks events sent by another client.
    const bool ours = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                      reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atom;
    // Copied out before the event is freed.
    const uint32_t time = ours ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
    std::free(event);
    if (ours) return time;
  }
  return std::nullopt;
}

}  // namespace ferrowind::accessibility
