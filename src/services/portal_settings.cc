/*
 * Reads the desktop's appearance settings from the settings portal on the session bus and lays
 * them over the settings the host started with. `Start` asks for the bus connection; once it
 * arrives, the code subscribes to changes and then requests all current values. Both the reply and
 * later signals pass through `readPortalSetting` into one shared record, whose `publish` merges
 * and reports the result. Pending callbacks hold that record only weakly, so one that runs after
 * the owner is destroyed finds nothing to update. GIO delivers them through the main context in
 * which `Start` was called, which must therefore be running.
 */
#include "src/services/portal_settings.h"

#include <gio/gio.h>

#include <cmath>
#include <utility>

#include "internal/sessionbus/session_bus.h"

namespace ferrowind {
namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
constexpr const char* interfaceNamespace = "org.gnome.desktop.interface";

// An unsigned or signed integer of any width that fits in 32 unsigned bits.
std::optional<uint32_t> readUnsigned(GVariant* v) {
  int64_t n = 0;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) {
    n = g_variant_get_uint32(v);
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) {
    n = g_variant_get_int32(v);
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_BYTE)) {
    n = g_variant_get_byte(v);
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT16)) {
    n = g_variant_get_uint16(v);
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT16)) {
    n = g_variant_get_int16(v);
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT64)) {
    const guint64 u = g_variant_get_uint64(v);
    if (u > UINT32_MAX) return std::nullopt;
    n = static_cast<int64_t>(u);
  } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) {
    n = g_variant_get_int64(v);
  } else {
    return std::nullopt;
  }
  // Signed sources can be negative: an INT32 of -1 is refused here instead of turning into
  // 4294967295.
  if (n < 0 || n > int64_t(UINT32_MAX)) return std::nullopt;
  return static_cast<uint32_t>(n);
}

}  // namespace

// Stores one setting and returns true only when it was stored. An unknown key or a value of the
// wrong type or range leaves the earlier value in place. The caller keeps its own reference to
// `value`.
bool readPortalSetting(portalAppearance& appearance, std::string_view nameSpace,
                       std::string_view key, GVariant* value) {
  if (value == nullptr) return false;
  // The portal's Read wraps the value in one more variant than its signal does.
  GVariant* v = g_variant_ref(value);
  // Each round takes the inner value before releasing the outer one, which may be all that keeps
  // it alive. A uint32 inside two variants is reached after two rounds, a bare one after none.
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  bool taken = false;
  if (nameSpace == appearanceNamespace && key == "color-scheme") {
    if (auto scheme = readUnsigned(v)) {
      appearance.colorScheme = *scheme;
      taken = true;
    }
  } else if (nameSpace == interfaceNamespace && key == "text-scaling-factor") {
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
      const double factor = g_variant_get_double(v);
      // NaN, infinity, zero and negative factors are refused, so the last usable factor stays in
      // force.
      if (std::isfinite(factor) && factor > 0) {
        appearance.textScalingFactor = factor;
        taken = true;
      }
    }
  } else if (nameSpace == appearanceNamespace && (key == "contrast" || key == "reduced-motion")) {
    if (auto setting = readUnsigned(v)) {
      (key == "contrast" ? appearance.contrast : appearance.reducedMotion) = *setting;
      taken = true;
    }
  } else if (nameSpace == interfaceNamespace && key == "clock-format") {
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) {
      appearance.clockFormat = g_variant_get_string(v, nullptr);
      taken = true;
    }
  }
  g_variant_unref(v);
  return taken;
}

// Starts from `base` every time, never from the previous result, so a withdrawn preference
// restores the base value: with a "light" base, scheme 1 gives "dark" and a later 0 gives "light"
// again. Contrast and reduced motion are not merged; they travel only through `onAppearance`.
userSettings mergeSettings(const userSettings& base, const portalAppearance& appearance) {
  userSettings merged = base;
  if (appearance.colorScheme == 1u) merged.platformBrightness = "dark";
  if (appearance.colorScheme == 2u) merged.platformBrightness = "light";
  if (appearance.textScalingFactor) merged.textScaleFactor = *appearance.textScalingFactor;
  if (appearance.clockFormat == "24h") merged.alwaysUse24HourFormat = true;
  if (appearance.clockFormat == "12h") merged.alwaysUse24HourFormat = false;
  return merged;
}

struct portalSettings::state {
  userSettings base;
  // Starts equal to `base`, so portal values that change nothing cause no call.
  userSettings sent;  // the last set the application has
  portalAppearance appearance;
  std::function<void(const userSettings&)> onChange;
  std::function<void(const portalAppearance&)> onAppearance;  // may be empty
  GCancellable* cancellable = nullptr;
  // Null until the bus answers; from then on this record owns one reference.
  GDBusConnection* connection = nullptr;
  guint subscription = 0;

  // Tells the application when the merged set differs from the one it has.
  void publish() {
    // Called even when the merged set is unchanged, since that set would not show a new contrast
    // or reduced motion.
    if (onAppearance) onAppearance(appearance);
    userSettings merged = mergeSettings(base, appearance);
    if (merged == sent) return;
    sent = merged;
    onChange(sent);
  }
};

namespace {

using statePtr = std::weak_ptr<portalSettings::state>;

// GLib holds a heap copy of the weak reference for each callback.
gpointer holdWeakly(const std::shared_ptr<portalSettings::state>& s) { return new statePtr(s); }
// Frees the subscription's weak reference, which has to outlast many signals, unlike the one-shot
// callbacks' own.
void dropWeak(gpointer data) { delete static_cast<statePtr*>(data); }

// A one-shot callback's view of the record: its weak reference is used up here.
std::shared_ptr<portalSettings::state> takeOnce(gpointer data) {
  std::unique_ptr<statePtr> weak(static_cast<statePtr*>(data));
  return weak->lock();
}

void onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, gpointer data) {
  // The strong reference keeps the record alive through `publish`, even if a listener destroys the
  // `portalSettings` meanwhile.
  std::shared_ptr<portalSettings::state> s = static_cast<statePtr*>(data)->lock();
  if (!s || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* nameSpace = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The two strings are borrowed from `parameters`; only `value` is a new reference to release.
  g_variant_get(parameters, "(&s&sv)", &nameSpace, &key, &value);
  if (readPortalSetting(s->appearance, nameSpace, key, value)) s->publish();
  g_variant_unref(value);
}

void onReadAll(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // Taken before the error check, so that the weak reference is freed on failure and cancellation
  // too.
  std::shared_ptr<portalSettings::state> s = takeOnce(data);
  if (reply == nullptr) {
    // No portal, or one without these settings: the environment's values stay.
    g_error_free(error);
    return;
  }
  if (s) {
    GVariantIter* namespaces = nullptr;
    g_variant_get(reply, "(a{sa{sv}})", &namespaces);
    const gchar* nameSpace = nullptr;
    GVariantIter* entries = nullptr;
    // `g_variant_iter_loop` releases the previous round's `entries` and `value` itself; leaving
    // either loop early would leak them.
    while (g_variant_iter_loop(namespaces, "{&sa{sv}}", &nameSpace, &entries)) {
      const gchar* key = nullptr;
      GVariant* value = nullptr;
      while (g_variant_iter_loop(entries, "{&sv}", &key, &value)) {
        // The result is ignored because one `publish` follows the whole reply: a dark scheme and a
        // new text scale reach the application together.
        readPortalSetting(s->appearance, nameSpace, key, value);
      }
    }
    g_variant_iter_free(namespaces);
    s->publish();
  }
  g_variant_unref(reply);
}

void onBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_finish(result, &error);
  std::shared_ptr<portalSettings::state> s = takeOnce(data);
  if (connection == nullptr) {
    g_error_free(error);  // no session bus: the environment's values stay
    return;
  }
  // The owner was destroyed while the bus was connecting, so nobody else would release this
  // reference.
  if (!s) {
    g_object_unref(connection);
    return;
  }
  s->connection = connection;
  // Subscribed before the first read, so that no change between the two is missed.
  s->subscription = g_dbus_connection_signal_subscribe(
      connection, portalName, settingsInterface, "SettingChanged", portalPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onSettingChanged, holdWeakly(s), dropWeak);
  const gchar* namespaces[] = {appearanceNamespace, interfaceNamespace, nullptr};
  // Naming the reply type makes GIO report a reply of another shape as an error, so `onReadAll`
  // can unpack without checking.
  g_dbus_connection_call(connection, portalName, portalPath, settingsInterface, "ReadAll",
                         g_variant_new("(^as)", namespaces), G_VARIANT_TYPE("(a{sa{sv}})"),
                         G_DBUS_CALL_FLAGS_NONE, -1, s->cancellable, onReadAll, holdWeakly(s));
}

}  // namespace

portalSettings::portalSettings(std::shared_ptr<state> st) : s(std::move(st)) {}

std::unique_ptr<portalSettings> portalSettings::Start(
    userSettings base, std::function<void(const userSettings&)> onChange,
    std::function<void(const portalAppearance&)> onAppearance) {
  auto s = std::make_shared<state>();
  // Copied first, because the next line moves `base` away.
  s->base = base;
  s->sent = std::move(base);
  s->onChange = std::move(onChange);
  s->onAppearance = std::move(onAppearance);
  s->cancellable = g_cancellable_new();
  // Without a session bus there is no portal; asking GIO would start a bus of its own.
  if (internal::SessionBusAvailable()) {
    g_bus_get(G_BUS_TYPE_SESSION, s->cancellable, onBus, holdWeakly(s));
  }
  return std::unique_ptr<portalSettings>(new portalSettings(std::move(s)));
}

// Cancelled requests still run their callbacks later, with an error, and free their weak
// references there. The subscription is removed while the connection is still held.
portalSettings::~portalSettings() {
  g_cancellable_cancel(s->cancellable);
  if (s->connection != nullptr) {
    if (s->subscription != 0) g_dbus_connection_signal_unsubscribe(s->connection, s->subscription);
    g_object_unref(s->connection);
  }
  g_object_unref(s->cancellable);
}

}  // namespace ferrowind
