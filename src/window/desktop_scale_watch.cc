/*
 * Follows the desktop's scale over a private X connection. Open selects events on the root window,
 * finds the settings manager, takes a first reading and hooks the connection's descriptor into
 * GLib. From then on Refresh drains the queued events, reduces them to "find the manager again" or
 * "read again", and calls `changed` if scale_ ends up different. findManager sets manager_, which
 * read depends on, so it has to run first whenever the manager may have changed. The replies are
 * awaited synchronously, so a reading blocks the calling thread for the server's round trips.
 */
#include "src/window/desktop_scale_watch.h"

#include <glib-unix.h>
#include <glib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <span>
#include <string_view>

#include "internal/logline/log_line.h"
#include "src/window/desktop_scale.h"
#include "src/window/xsettings.h"

namespace ferrowind {

namespace {

// xcb's replies are malloc'ed.
template <class T>
struct freed {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using reply = std::unique_ptr<T, freed<T>>;

uint32_t internAtom(xcb_connection_t* connection, std::string_view name) {
  // The 0 is only_if_exists: the atom is created if no client has named it yet, so it can be
  // compared with later events even when no manager has run so far. A failed request gives
  // XCB_ATOM_NONE.
  reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
      nullptr));
  return atom ? atom->atom : uint32_t{XCB_ATOM_NONE};
}

xcb_get_property_cookie_t askProperty(xcb_connection_t* connection, uint32_t window,
                                      uint32_t property, uint32_t type) {
  // The length is counted in 4-byte units, hence the division: 1048576 bytes are asked for as
  // 262144 units. Only sends the request; propertyBytes collects the reply.
  return xcb_get_property(connection, 0, window, property, type, 0,
                          desktopScaleWatch::MaximumPropertyBytes / 4);
}

// A property's bytes as read; none when the window or the property is gone or it has
// another type or format. `tooLarge` is set when it exceeds the bound.
std::optional<std::string> propertyBytes(xcb_connection_t* connection,
                                         xcb_get_property_cookie_t cookie, uint32_t type,
                                         bool& tooLarge) {
  reply<xcb_get_property_reply_t> got(xcb_get_property_reply(connection, cookie, nullptr));
  // A missing property is answered with type None and format 0, and one of another type with its
  // real type and no data, so both end here.
  if (!got || got->type != type || got->format != 8) return std::nullopt;
  // Bytes left on the server mean the value is longer than was asked for. A cut-off value is
  // dropped whole rather than parsed in part.
  if (got->bytes_after > 0) {
    tooLarge = true;
    return std::nullopt;
  }
  const auto* data = static_cast<const char*>(xcb_get_property_value(got.get()));
  return std::string(data, static_cast<size_t>(xcb_get_property_value_length(got.get())));
}

}  // namespace

internal::Expected<std::unique_ptr<desktopScaleWatch>> desktopScaleWatch::Open(
    const char* displayName) {
  // Owned from the start, so each early return below closes the connection through the destructor.
  // xcb_connect returns an object even when it fails, and that one must be disconnected too.
  std::unique_ptr<desktopScaleWatch> w(new desktopScaleWatch());
  int screenNumber = 0;
  w->connection_ = xcb_connect(displayName, &screenNumber);
  if (xcb_connection_has_error(w->connection_) != 0) {
    return internal::Fail(std::string("cannot connect to X display ") +
                          (displayName != nullptr ? displayName : "$DISPLAY"));
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(w->connection_));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    return internal::Fail("the X display has no screen " + std::to_string(screenNumber));
  }
  w->root_ = screens.data->root;
  w->selectionAtom_ = internAtom(w->connection_, "_XSETTINGS_S" + std::to_string(screenNumber));
  w->settingsAtom_ = internAtom(w->connection_, "_XSETTINGS_SETTINGS");
  w->managerAtom_ = internAtom(w->connection_, "MANAGER");

  // Changes first, then the readings: a change between the two is then not missed.
  // MANAGER messages go to the root window's structure listeners.
  const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  // The checked form waits for the server's verdict, so a refusal is known here instead of
  // arriving later as an event that Refresh would drop.
  reply<xcb_generic_error_t> refused(xcb_request_check(
      w->connection_, xcb_change_window_attributes_checked(w->connection_, w->root_,
                                                           XCB_CW_EVENT_MASK, &rootEvents)));
  if (refused) {
    return internal::Fail("the X server refused to report changes of the root window (error " +
                          std::to_string(refused->error_code) + ")");
  }
  w->findManager();
  w->read();
  w->watch();
  // Events that came with the replies wait in xcb's queue, where the watch never sees them.
  w->Refresh();
  return w;
}

desktopScaleWatch::~desktopScaleWatch() {
  // The source goes before the connection, whose descriptor it polls.
  if (watch_ != 0) g_source_remove(watch_);
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

void desktopScaleWatch::findManager() {
  if (manager_ != 0) {
    // No longer ours to follow; an error (it is gone) arrives as an event and is dropped.
    const uint32_t none = 0;
    xcb_change_window_attributes(connection_, manager_, XCB_CW_EVENT_MASK, &none);
    manager_ = 0;
  }
  reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, selectionAtom_), nullptr));
  // manager_ stays 0, and read then relies on the root window's resources alone.
  if (!owner || owner->owner == XCB_WINDOW_NONE) return;
  // Its property changes, and its destruction when the manager ends.
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  reply<xcb_generic_error_t> gone(xcb_request_check(
      connection_, xcb_change_window_attributes_checked(connection_, owner->owner,
                                                        XCB_CW_EVENT_MASK, &events)));
  if (!gone) manager_ = owner->owner;
}

void desktopScaleWatch::read() {
  // Both requests are sent before either reply is awaited, so the two properties cost one round
  // trip instead of two.
  const auto resourcesAsked = askProperty(connection_, root_, XCB_ATOM_RESOURCE_MANAGER,
                                          XCB_ATOM_STRING);
  std::optional<xcb_get_property_cookie_t> settingsAsked;
  if (manager_ != 0) {
    settingsAsked = askProperty(connection_, manager_, settingsAtom_, settingsAtom_);
  }
  std::vector<std::string> lines;
  bool resourcesTooLarge = false;
  const std::string resources =
      propertyBytes(connection_, resourcesAsked, XCB_ATOM_STRING, resourcesTooLarge)
          .value_or("");
  if (resourcesTooLarge) {
    lines.push_back("ferrowind: the root window's resources exceed " +
                    std::to_string(MaximumPropertyBytes) + " bytes: Xft.dpi ignored");
  }
  std::optional<XSettings> settings;
  if (settingsAsked) {
    bool tooLarge = false;
    const std::optional<std::string> bytes =
        propertyBytes(connection_, *settingsAsked, settingsAtom_, tooLarge);
    if (tooLarge) {
      lines.push_back("ferrowind: the XSETTINGS manager's settings exceed " +
                      std::to_string(MaximumPropertyBytes) + " bytes: ignored");
    } else if (bytes) {
      auto parsed = parseXSettings(std::span(reinterpret_cast<const uint8_t*>(bytes->data()),
                                             bytes->size()));
      if (parsed) {
        settings = std::move(*parsed);
      } else {
        lines.push_back("ferrowind: " + parsed.error().text() +
                        ": the XSETTINGS manager's settings ignored");
      }
    }
  }
  // Without parsed settings the null pointer sends desktopScaleOf straight to the resources.
  DesktopScale now = desktopScaleOf(settings ? &*settings : nullptr, resources);
  lines.insert(lines.end(), now.Lines.begin(), now.Lines.end());
  log(lines);
  scale_ = now.Scale;
}

void desktopScaleWatch::log(const std::vector<std::string>& lines) {
  // An empty list is remembered as well, so a problem that goes away and comes back is logged
  // again.
  if (lines == lastLines_) return;
  lastLines_ = lines;
  for (const std::string& line : lines) internal::logLine(line);
}

void desktopScaleWatch::watch() {
  // HUP and ERR are watched so that the loss of the server also runs the callback, which then ends
  // the source.
  watch_ = g_unix_fd_add(
      xcb_get_file_descriptor(connection_),
      static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int, GIOCondition, gpointer self) -> gboolean {
        auto* w = static_cast<desktopScaleWatch*>(self);
        w->Refresh();
        if (xcb_connection_has_error(w->connection_) == 0) return G_SOURCE_CONTINUE;
        // Cleared because returning G_SOURCE_REMOVE destroys the source; the destructor would
        // otherwise remove an id that no longer exists.
        w->watch_ = 0;  // a lost server sends nothing more; the last scale stays
        return G_SOURCE_REMOVE;
      },
      this);
}

void desktopScaleWatch::Refresh() {
  // Compared once at the end, so several readings in one call give at most one report, with the
  // final value. During Open `changed` is still empty and nothing is called.
  const std::optional<double> before = scale_;
  // Each reading waits for replies, and events that come meanwhile join xcb's queue: keep
  // going until a round finds none.
  for (;;) {
    bool seen = false, reread = false, newManager = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      seen = true;
      // The top bit marks events another client sent with SendEvent. MANAGER messages come that
      // way, so the bit is masked off before comparing.
      switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
          const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
          if ((e->window == root_ && e->atom == XCB_ATOM_RESOURCE_MANAGER) ||
              (manager_ != 0 && e->window == manager_ && e->atom == settingsAtom_)) {
            reread = true;
          }
          break;
        }
        case XCB_DESTROY_NOTIFY: {
          const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
          if (manager_ != 0 && e->window == manager_) {
            // Zeroed here so that findManager doesn't try to deselect events on a destroyed
            // window.
            manager_ = 0;
            newManager = true;  // another may own the selection already
          }
          break;
        }
        case XCB_CLIENT_MESSAGE: {
          const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
          // In a MANAGER message data32[0] is a timestamp and data32[1] the selection taken, so
          // managers of other selections are passed over.
          if (e->type == managerAtom_ && e->format == 32 && e->data.data32[1] == selectionAtom_) {
            newManager = true;
          }
          break;
        }
        default:
          break;  // errors of requests whose window went away, and the like
      }
      std::free(event);
    }
    if (!seen) break;
    // Must come before read, which asks the window in manager_. A new manager forces a reading
    // even without a property event, and so does one that ended with no successor.
    if (newManager) findManager();
    if (reread || newManager) read();
  }
  // Optionals compare by presence too, so going from 1.5 to none counts as a change.
  if (scale_ != before && changed) changed(scale_);
}

}  // namespace ferrowind
