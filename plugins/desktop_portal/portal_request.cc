/*
 * Makes asynchronous D-Bus calls to the desktop portal and turns the outcome of each into one
 * callback. Calls go through one process-wide connection: work is queued until connecting has
 * ended, then run with the connection, or with null when there is none. A request is shared
 * between the handler of its Response signal and the callback of its method call; whichever brings
 * an answer first ends it, and a flag keeps a second answer from getting through. The connection
 * state and the token counter have no lock, so the code that uses them must stay on the main
 * thread.
 */
#include "plugins/desktop_portal/portal_request.h"

#include <gio/gio.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "internal/sessionbus/session_bus.h"

namespace ferrowind::desktop_portal {
namespace {

// The session bus, once asked for: connecting is asynchronous, and callers that come while
// it is under way wait in `waiting`. Main thread.
struct busState {
  // Together with `waiting` this gives the state: not asked; asked with callers waiting, so
  // connecting is under way; asked with none waiting, so `connection` is final, null included.
  // Nothing resets it, so a failed connection is not tried again.
  bool asked = false;
  GDBusConnection* connection = nullptr;  // owned; null without a bus
  std::vector<std::function<void(GDBusConnection*)>> waiting;
};

busState& bus() {
  static busState* state = new busState();  // used by GLib callbacks until the process ends
  return *state;
}

// Hands the connection (or null) to everyone waiting for it.
void deliverBus() {
  // The list is emptied before the callbacks run, so that one which calls withBus again is served
  // at once instead of changing the list under the loop.
  auto waiting = std::move(bus().waiting);
  bus().waiting.clear();
  for (auto& w : waiting) w(bus().connection);
}

void withBus(std::function<void(GDBusConnection*)> use) {
  busState& b = bus();
  if (b.asked && b.waiting.empty()) {
    use(b.connection);
    return;
  }
  b.waiting.push_back(std::move(use));
  if (b.asked) return;
  b.asked = true;
  // Without a bus the callbacks run inside this call, before withBus returns.
  if (!internal::SessionBusAvailable()) {
    deliverBus();
    return;
  }
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        bus().connection = g_bus_get_finish(result, &error);
        if (error != nullptr) g_error_free(error);
        deliverBus();
      },
      nullptr);
}

template <class F>
gpointer boxed(F f) {
  // GLib callbacks carry one untyped pointer. The receiving callback casts it back and frees it,
  // so F must be exactly the type named in that cast.
  return new F(std::move(f));
}

// One request between its call and its Response signal.
struct pendingRequest {
  GDBusConnection* connection = nullptr;  // borrowed: the process-wide bus
  guint subscription = 0;
  bool answered = false;
  std::function<void(const PortalAnswer&)> answered_fn;

  void answer(const PortalAnswer& a) {
    if (answered) return;
    answered = true;
    // Ending the subscription lets GLib free its holder; the callbacks keep a shared pointer of
    // their own while this runs, so the request outlives it.
    if (subscription != 0) g_dbus_connection_signal_unsubscribe(connection, subscription);
    subscription = 0;
    answered_fn(a);
  }
};

uint64_t nextToken = 0;

}  // namespace

// For ":1.42" and "ferrowind1" the path is
// "/org/freedesktop/portal/desktop/request/1_42/ferrowind1"; an object path may not contain dots.
std::string requestPath(std::string_view uniqueName, std::string_view token) {
  std::string sender(uniqueName.starts_with(':') ? uniqueName.substr(1) : uniqueName);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + std::string(token);
}

std::string x11ParentWindow(unsigned long windowId) {
  if (windowId == 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "x11:%lx", windowId);
  return text;
}

void interfaceVersion(const char* interfaceName,
                      std::function<void(std::optional<uint32_t>)> answer) {
  std::string name = interfaceName;
  withBus([name, answer = std::move(answer)](GDBusConnection* connection) mutable {
    if (connection == nullptr) {
      answer(std::nullopt);
      return;
    }
    using answerFn = std::function<void(std::optional<uint32_t>)>;
    // Not started for the asking: a portal that does not run counts as none.
    g_dbus_connection_call(
        connection, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", name.c_str(), "version"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<answerFn> answer(static_cast<answerFn*>(data));
          GError* error = nullptr;
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          // A name without an owner, an interface that is not offered and a failed call all end
          // here as none.
          if (reply == nullptr) {
            g_error_free(error);
            (*answer)(std::nullopt);
            return;
          }
          GVariant* value = nullptr;
          g_variant_get(reply, "(v)", &value);
          std::optional<uint32_t> version;
          if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
            version = g_variant_get_uint32(value);
          }
          g_variant_unref(value);
          g_variant_unref(reply);
          (*answer)(version);
        },
        boxed(answerFn(std::move(answer))));
  });
}

void request(const char* interfaceName, const char* method, const std::string& first,
             const std::string& second, GVariantBuilder* options,
             std::function<void(const PortalAnswer&)> answered) {
  // The names are copied because the work may run after the caller's strings are gone.
  std::string iface = interfaceName, name = method;
  withBus([iface, name, first, second, options,
           answered = std::move(answered)](GDBusConnection* connection) mutable {
    if (connection == nullptr) {
      g_variant_builder_unref(options);
      answered(PortalAnswer{.error = "no session bus"});
      return;
    }
    const std::string token = "ferrowind" + std::to_string(++nextToken);
    // The path below is built from this same token; if the two differed, the Response signal would
    // not reach the handler.
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    const std::string path =
        requestPath(g_dbus_connection_get_unique_name(connection), token);

    // The signal handler and the call's callback each hold a share, so the request lives until
    // both are done with it, in whatever order they run.
    auto pending = std::make_shared<pendingRequest>();
    pending->connection = connection;
    pending->answered_fn = std::move(answered);
    using holder = std::shared_ptr<pendingRequest>;
    pending->subscription = g_dbus_connection_signal_subscribe(
        connection, kPortalName, "org.freedesktop.portal.Request", "Response", path.c_str(),
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer data) {
          holder p = *static_cast<holder*>(data);
          PortalAnswer a;
          if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
            a.error = "the portal answered with " +
                      std::string(g_variant_get_type_string(parameters));
            p->answer(a);
            return;
          }
          // The "@" hands out a new reference to the results, released right after the answer; a
          // callback that keeps them must take its own.
          g_variant_get(parameters, "(u@a{sv})", &a.response, &a.results);
          p->answer(a);
          g_variant_unref(a.results);
        },
        new holder(pending), [](gpointer data) { delete static_cast<holder*>(data); });

    g_dbus_connection_call(
        connection, kPortalName, kPortalPath, iface.c_str(), name.c_str(),
        g_variant_new("(ssa{sv})", first.c_str(), second.c_str(), options),
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<holder> p(static_cast<holder*>(data));
          GError* error = nullptr;
          GVariant* reply =
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (reply == nullptr) {
            (*p)->answer(PortalAnswer{.error = std::string(error->message)});
            g_error_free(error);
            return;
          }
          // Success of the call means only that the request was made. The answer comes with the
          // signal, so nothing is reported here.
          g_variant_unref(reply);
        },
        new holder(pending));
    // Building the call's arguments emptied the builder; this drops the reference taken over from
    // the caller.
    g_variant_builder_unref(options);
  });
}

std::vector<std::string> chosenPaths(GVariant* results) {
  std::vector<std::string> paths;
  if (results == nullptr) return paths;
  g_autoptr(GVariant) uris = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY);
  if (uris == nullptr) return paths;
  gsize count = 0;
  // Only the array is freed here; its strings belong to `uris`, which must outlive the loop.
  g_autofree const gchar** items = g_variant_get_strv(uris, &count);
  for (gsize i = 0; i < count; ++i) {
    g_autofree gchar* path = g_filename_from_uri(items[i], nullptr, nullptr);
    if (path != nullptr) paths.emplace_back(path);
  }
  return paths;
}

// A caller that already owns the default context gets the job run before this returns; from other
// threads it is queued. The destroy callback frees the job after its single run.
void onMainContext(std::function<void()> job) {
  using jobFn = std::function<void()>;
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<jobFn*>(data))();
        return G_SOURCE_REMOVE;
      },
      new jobFn(std::move(job)), [](gpointer data) { delete static_cast<jobFn*>(data); });
}

}  // namespace ferrowind::desktop_portal
