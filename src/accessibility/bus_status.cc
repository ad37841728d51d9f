#include "src/accessibility/bus_status.h"

#include <gio/gio.h>

#include "internal/sessionbus/session_bus.h"

namespace ferrowind::accessibility {
namespace {

bool boolProperty(GDBusProxy* proxy, const char* name) {
  GVariant* v = g_dbus_proxy_get_cached_property(proxy, name);
  if (v == nullptr) return false;
  const bool on = g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(v);
  g_variant_unref(v);
  return on;
}

}  // namespace

// What outlives the watcher until GLib lets go of it: the proxy and the cancellable of its
// creation. `owner` is cleared when the watcher goes away.
struct BusStatusWatcher::state {
  BusStatusWatcher* owner = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  GDBusProxy* proxy = nullptr;
  gulong propertiesHandler = 0, ownerHandler = 0;
  ~state() {
    if (proxy != nullptr) {
      g_signal_handler_disconnect(proxy, propertiesHandler);
      g_signal_handler_disconnect(proxy, ownerHandler);
      g_object_unref(proxy);
    }
    g_object_unref(cancellable);
  }
};

BusStatusWatcher::BusStatusWatcher(Changed changed)
    : changed(std::move(changed)), s(std::make_shared<state>()) {
  s->owner = this;
}

BusStatusWatcher::~BusStatusWatcher() {
  s->owner = nullptr;
  g_cancellable_cancel(s->cancellable);
}

std::unique_ptr<BusStatusWatcher> BusStatusWatcher::Start(Changed changed) {
  std::unique_ptr<BusStatusWatcher> w(new BusStatusWatcher(std::move(changed)));
  if (!internal::SessionBusAvailable()) return w;
  // The creation's callback holds its own reference to the state, so a watcher destroyed
  // before the proxy arrives leaves nothing dangling.
  auto* hold = new std::shared_ptr<state>(w->s);
  g_dbus_proxy_new_for_bus(
      G_BUS_TYPE_SESSION,
      static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START |
                                   G_DBUS_PROXY_FLAGS_GET_INVALIDATED_PROPERTIES),
      nullptr, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", w->s->cancellable,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<state>> held(static_cast<std::shared_ptr<state>*>(data));
        GError* error = nullptr;
        GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
        if (proxy == nullptr) {
          // Cancelled, or no bus after all: the status stays all false.
          g_clear_error(&error);
          return;
        }
        state& st = **held;
        if (st.owner == nullptr) {
          g_object_unref(proxy);
          return;
        }
        st.proxy = proxy;
        st.propertiesHandler = g_signal_connect(
            proxy, "g-properties-changed",
            G_CALLBACK(+[](GDBusProxy*, GVariant*, GStrv, gpointer owner) {
              static_cast<BusStatusWatcher*>(owner)->reread();
            }),
            st.owner);
        // The launcher going away takes its properties with it.
        st.ownerHandler = g_signal_connect(
            proxy, "notify::g-name-owner",
            G_CALLBACK(+[](GObject*, GParamSpec*, gpointer owner) {
              static_cast<BusStatusWatcher*>(owner)->reread();
            }),
            st.owner);
        st.owner->reread();
      },
      hold);
  return w;
}

void BusStatusWatcher::reread() {
  BusStatus now;
  if (s->proxy != nullptr) {
    gchar* owner = g_dbus_proxy_get_name_owner(s->proxy);
    if (owner != nullptr) {
      now.isEnabled = boolProperty(s->proxy, "IsEnabled");
      now.screenReaderEnabled = boolProperty(s->proxy, "ScreenReaderEnabled");
      g_free(owner);
    }
  }
  if (now == status) return;
  status = now;
  if (changed) changed(status);
}

}  // namespace ferrowind::accessibility
