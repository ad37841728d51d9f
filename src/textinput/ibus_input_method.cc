#include "src/textinput/ibus_input_method.h"

#include <ibus.h>

#include <algorithm>

#include "internal/logline/log_line.h"
#include "internal/utf8/utf8.h"
#include "src/textinput/textinput_model.h"

namespace ferrowind {
namespace {

// Preedit text, focus, and surrounding text so that "delete surrounding text" works.
constexpr guint32 capabilities = IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_FOCUS | IBUS_CAP_SURROUNDING_TEXT;

// Surrounding text is sent again after every change; an engine looks at a few words around
// the caret, so a long text is cut to this many code points on either side.
constexpr size_t surroundingReach = 1000;

std::u32string textOf(IBusText* text) {
  const gchar* utf8 = text != nullptr ? ibus_text_get_text(text) : nullptr;
  return utf8 != nullptr ? internal::DecodeUtf8(utf8) : std::u32string();
}

inputMethodListener& listenerOf(gpointer data) {
  return *static_cast<inputMethodListener*>(data);
}

void onCommitText(IBusInputContext*, IBusText* text, gpointer data) {
  listenerOf(data).imCommit(textOf(text));
}

void onUpdatePreeditText(IBusInputContext*, IBusText* text, guint cursor, gboolean visible,
                         gpointer data) {
  listenerOf(data).imPreedit(textOf(text), cursor, visible);
}

void onShowPreeditText(IBusInputContext*, gpointer data) { listenerOf(data).imShowPreedit(); }

void onHidePreeditText(IBusInputContext*, gpointer data) { listenerOf(data).imHidePreedit(); }

void onDeleteSurroundingText(IBusInputContext*, gint offset, guint count, gpointer data) {
  listenerOf(data).imDeleteSurrounding(offset, count);
}

void onForwardKeyEvent(IBusInputContext*, guint keysym, guint keycode, guint state,
                       gpointer data) {
  listenerOf(data).imForwardKey({keysym, keycode, state}, ibus_keyval_to_unicode(keysym));
}

}  // namespace

std::unique_ptr<ibusInputMethod> ibusInputMethod::Connect(inputMethodListener& listener,
                                                          std::string& whyNot) {
  ibus_init();
  // Read first, so that no bus object (which would create IBus's configuration directory and
  // watch it) exists on a desktop without the daemon.
  if (ibus_get_address() == nullptr) {
    whyNot = "no IBus daemon runs for this display";
    return nullptr;
  }
  // A client only: the host owns no bus name. Connected synchronously, at start-up.
  IBusBus* bus = IBUS_BUS(g_object_new(IBUS_TYPE_BUS, "connect-async", FALSE, "client-only",
                                       TRUE, nullptr));
  if (!ibus_bus_is_connected(bus)) {
    g_object_unref(bus);
    whyNot = "cannot connect to the IBus daemon";
    return nullptr;
  }
  IBusInputContext* context = ibus_bus_create_input_context(bus, "ferrowind");
  if (context == nullptr) {
    g_object_unref(bus);
    whyNot = "the IBus daemon refused an input context";
    return nullptr;
  }
  ibus_input_context_set_capabilities(context, capabilities);
  std::unique_ptr<ibusInputMethod> im(new ibusInputMethod(bus, context, listener));
  im->connectSignals();
  return im;
}

ibusInputMethod::ibusInputMethod(IBusBus* bus, IBusInputContext* context,
                                 inputMethodListener& listener)
    : bus(bus), context(context), listener(listener) {}

void ibusInputMethod::connectSignals() {
  gpointer data = &listener;
  g_signal_connect(context, "commit-text", G_CALLBACK(onCommitText), data);
  g_signal_connect(context, "update-preedit-text", G_CALLBACK(onUpdatePreeditText), data);
  g_signal_connect(context, "show-preedit-text", G_CALLBACK(onShowPreeditText), data);
  g_signal_connect(context, "hide-preedit-text", G_CALLBACK(onHidePreeditText), data);
  g_signal_connect(context, "delete-surrounding-text", G_CALLBACK(onDeleteSurroundingText), data);
  g_signal_connect(context, "forward-key-event", G_CALLBACK(onForwardKeyEvent), data);
}

ibusInputMethod::~ibusInputMethod() {
  g_signal_handlers_disconnect_by_data(context, &listener);
  // Asks the daemon to drop the context; the proxy goes with the last reference.
  ibus_proxy_destroy(IBUS_PROXY(context));
  g_object_unref(context);
  g_object_unref(bus);
}

void ibusInputMethod::FocusIn() {
  ibus_input_context_focus_in(context);
  // The daemon forgets the location with the focus.
  cursorLocation = {-1, -1, -1, -1};
}

void ibusInputMethod::FocusOut() { ibus_input_context_focus_out(context); }

void ibusInputMethod::Reset() { ibus_input_context_reset(context); }

bool ibusInputMethod::ProcessKey(const xKeyEvent& key) {
  // libibus's own synchronous call waits for the default D-Bus time-out (25 s) and its
  // asynchronous one would need the key's later steps held back; a short bounded wait keeps
  // the key path in order and a hung daemon from freezing the window.
  GError* error = nullptr;
  GVariant* result = g_dbus_proxy_call_sync(
      G_DBUS_PROXY(context), "ProcessKeyEvent",
      g_variant_new("(uuu)", key.keysym, key.keycode, key.state), G_DBUS_CALL_FLAGS_NONE,
      static_cast<gint>(keyAnswerBound.count()), nullptr, &error);
  if (result == nullptr) {
    if (!keyTimeoutLogged) {
      keyTimeoutLogged = true;
      internal::logLine(std::string("ferrowind: the input method did not answer a key: ") +
                        (error != nullptr ? error->message : "unknown error"));
    }
    g_clear_error(&error);
    return false;
  }
  gboolean consumed = FALSE;
  g_variant_get(result, "(b)", &consumed);
  g_variant_unref(result);
  // The daemon sends the key's commit and preedit signals before its answer, and GDBus has
  // queued them on the default main context by the time the answer is here: dispatching them
  // now applies them before the key's later steps (key data, raw message) go out, as the
  // order of events on the wire should be. Main thread, which owns the context.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  return consumed != FALSE;
}

void ibusInputMethod::SetSurroundingText(std::u32string_view text, size_t cursor,
                                         size_t anchor) {
  cursor = std::min(cursor, text.size());
  const size_t from = cursor > surroundingReach ? cursor - surroundingReach : 0;
  const size_t to = std::min(text.size(), cursor + surroundingReach);
  anchor = std::clamp(anchor, from, to);
  IBusText* around = ibus_text_new_from_string(encodeUtf8(text.substr(from, to - from)).c_str());
  // Owned here whether or not libibus sinks the floating reference.
  g_object_ref_sink(around);
  ibus_input_context_set_surrounding_text(context, around, static_cast<guint32>(cursor - from),
                                          static_cast<guint32>(anchor - from));
  g_object_unref(around);
}

void ibusInputMethod::SetCursorLocation(const screenRect& where) {
  if (where == cursorLocation) return;
  cursorLocation = where;
  ibus_input_context_set_cursor_location(context, where.x, where.y, where.width, where.height);
}

}  // namespace ferrowind
