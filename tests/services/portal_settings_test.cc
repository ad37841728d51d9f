// The desktop's appearance settings through the portal's settings interface: which values
// are taken and how they change what the application gets, then a real D-Bus round trip on a
// private bus where the test plays the portal (reads, a change signal, a missing portal).
#include "src/services/portal_settings.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ferrowind {
namespace {

// Checks how single portal values are read and laid over a base set of settings, then runs the
// follower against a small portal served from this process. Two tests call readPortalSetting and
// mergeSettings directly. The others share one private bus: startPortal puts an object and its
// name on it, follow starts the follower, and turn iterates the GLib context in which D-Bus calls,
// answers and signals are handled. Without turn nothing arrives, so the tests wait through it both
// for results and for the absence of results.
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kInterface = "org.gnome.desktop.interface";

TEST(PortalSettings, ValuesTakenAndMerged) {
  struct Case {
    const char* name;
    const char* nameSpace;
    const char* key;
    const char* value;  // GVariant text form
    bool taken;
    userSettings expected;  // merged over the base below
  };
  // The base is already light, so schemes 2 and 0 both expect it unchanged. For such rows the
  // `taken` flag is what separates an accepted value from a refused one.
  const userSettings base{.textScaleFactor = 1.0, .alwaysUse24HourFormat = false,
                          .platformBrightness = "light"};
  const userSettings dark{1.0, false, "dark"};
  const Case cases[] = {
      {"prefers dark", kAppearance, "color-scheme", "uint32 1", true, dark},
      {"prefers light", kAppearance, "color-scheme", "uint32 2", true, base},
      {"no preference keeps the environment's", kAppearance, "color-scheme", "uint32 0", true,
       base},
      {"as Read gives it: a variant in a variant", kAppearance, "color-scheme", "<<uint32 1>>",
       true, dark},
      {"a signed scheme", kAppearance, "color-scheme", "int32 1", true, dark},
      {"a scheme that is text", kAppearance, "color-scheme", "'dark'", false, base},
      {"larger text", kInterface, "text-scaling-factor", "1.25", true, {1.25, false, "light"}},
      {"a zero text factor", kInterface, "text-scaling-factor", "0.0", false, base},
      {"an integer text factor", kInterface, "text-scaling-factor", "int32 2", false, base},
      {"24-hour clock", kInterface, "clock-format", "'24h'", true, {1.0, true, "light"}},
      {"an unknown clock keeps the locale's", kInterface, "clock-format", "'36h'", true, base},
      {"another namespace", "org.example", "color-scheme", "uint32 1", false, base},
      {"another key", kAppearance, "accent-color", "(0.1, 0.2, 0.3)", false, base},
  };
  for (const Case& c : cases) {
    // With no type given, the text itself decides the type: "uint32 1" needs its prefix, as a bare
    // 1 would parse as int32. The result is a full reference, released at the end of the loop.
    GVariant* value = g_variant_parse(nullptr, c.value, nullptr, nullptr, nullptr);
    ASSERT_NE(value, nullptr) << c.value;
    // A new one for each row, otherwise a value taken earlier, such as dark, would still be merged
    // into later rows.
    portalAppearance appearance;
    EXPECT_EQ(readPortalSetting(appearance, c.nameSpace, c.key, value), c.taken) << c.name;
    EXPECT_EQ(mergeSettings(base, appearance), c.expected) << c.name;
    g_variant_unref(value);
  }
}

TEST(PortalSettings, TwelveHourClockOverridesTheLocale) {
  portalAppearance appearance;
  // A new GVariant starts with a floating reference; sinking it makes this test the owner, which
  // balances the unref below.
  GVariant* twelve = g_variant_ref_sink(g_variant_new_string("12h"));
  readPortalSetting(appearance, kInterface, "clock-format", twelve);
  g_variant_unref(twelve);
  // The base asks for 24 hours and the result must not, so a stored "12h" has to differ from no
  // clock setting at all.
  EXPECT_FALSE(mergeSettings({1.0, true, "light"}, appearance).alwaysUse24HourFormat);
}

// GDBus checks calls and replies against these signatures, so the value built in readAll must have
// exactly the type of the out argument here.
constexpr const char* kPortalXml = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/><arg type="s" name="key"/><arg type="v" name="value"/>
    </signal>
  </interface>
</node>)";

// A private session bus for the whole suite (GLib's session connection is process-wide),
// and on it, when asked, a portal that answers ReadAll with `values` and emits changes.
class PortalOnPrivateBus : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus);  // sets DBUS_SESSION_BUS_ADDRESS for this process
  }
  static void TearDownTestSuite() {
    // The daemon is stopped while the object is still held; the unref then releases the last thing
    // the suite owns.
    g_test_dbus_down(bus);
    g_object_unref(bus);
  }

  // The follower goes first, because its callback writes into this fixture. The values give back
  // the references sunk in startPortal. Closing the connection makes the bus drop the portal's
  // name, which lets the next test claim it. A test without a portal has a null service and skips
  // that part.
  void TearDown() override {
    following.reset();
    for (auto& [key, value] : values) g_variant_unref(value);
    if (service != nullptr) {
      if (registration != 0) g_dbus_connection_unregister_object(service, registration);
      g_dbus_connection_close_sync(service, nullptr, nullptr);
      g_object_unref(service);
    }
    // Let cancelled calls finish before the next test.
    turn([] { return false; }, std::chrono::milliseconds(100));
  }

  void startPortal(std::map<std::string, GVariant*> appearanceValues) {
    values = std::move(appearanceValues);
    // The test passes floating values; sinking them keeps them alive for every readAll until
    // TearDown.
    for (auto& [key, value] : values) g_variant_ref_sink(value);
    GError* error = nullptr;
    // A connection of its own, apart from GLib's shared session connection, makes the portal a
    // separate peer on the bus, as a real one would be.
    service = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(service, nullptr) << error->message;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXml, &error);
    ASSERT_NE(node, nullptr) << error->message;
    static const GDBusInterfaceVTable vtable{readAll, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so whoever sees the name also finds
    // the object. Calls to it are dispatched in the default context, which means readAll runs only
    // while turn iterates.
    registration = g_dbus_connection_register_object(service, "/org/freedesktop/portal/desktop",
                                                     node->interfaces[0], &vtable, this,
                                                     nullptr, &error);
    g_dbus_node_info_unref(node);
    ASSERT_NE(registration, 0u) << error->message;
    GVariant* owned = g_dbus_connection_call_sync(
        service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    ASSERT_NE(owned, nullptr) << error->message;
    g_variant_unref(owned);
  }

  // Ignores the namespaces asked for and answers with all of `values` under the appearance
  // namespace. The count lets a test tell that the question has arrived, and that it came once.
  static void readAll(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<PortalOnPrivateBus*>(data);
    self->reads++;
    GVariantBuilder entries;
    g_variant_builder_init(&entries, G_VARIANT_TYPE("a{sv}"));
    // The values are no longer floating, so the builder takes references of its own and a later
    // call can send them again.
    for (auto& [key, value] : self->values) g_variant_builder_add(&entries, "{sv}", key.c_str(), value);
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
    // Adding a builder to another one ends it, so neither needs clearing afterwards.
    g_variant_builder_add(&all, "{sa{sv}}", kAppearance, &entries);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &all));
  }

  // Takes over a floating `value`, so callers can pass a new one and forget it. The null
  // destination broadcasts the signal. `values` is not updated: a ReadAll after this would still
  // give the old value.
  void emitChange(const char* nameSpace, const char* key, GVariant* value) {
    g_dbus_connection_emit_signal(service, nullptr, "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", nameSpace, key, value), nullptr);
  }

  // Iterates GLib's default context, as the main loop does, until `done` or the time is up.
  static bool turn(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the first iteration, so one that already holds returns at
    // once. Iterations do not block, which keeps the deadline in force on a silent bus; the short
    // sleep avoids a busy loop.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    return true;
  }

  void follow() {
    following = portalSettings::Start(base, [this](const userSettings& s) { received.push_back(s); });
  }

  static inline GTestDBus* bus = nullptr;
  GDBusConnection* service = nullptr;
  guint registration = 0;
  std::map<std::string, GVariant*> values;
  int reads = 0;
  const userSettings base{1.0, false, "light"};
  std::vector<userSettings> received;
  std::unique_ptr<portalSettings> following;
};

TEST_F(PortalOnPrivateBus, FirstAnswerThenEachChange) {
  startPortal({{"color-scheme", g_variant_new_uint32(1)}});
  follow();
  ASSERT_TRUE(turn([&] { return !received.empty(); }));
  EXPECT_EQ(received.back().platformBrightness, "dark");

  emitChange(kAppearance, "color-scheme", g_variant_new_uint32(2));
  ASSERT_TRUE(turn([&] { return received.size() == 2; }));
  EXPECT_EQ(received.back().platformBrightness, "light");

  // A change that changes nothing the application gets sends nothing; the next one does.
  emitChange(kAppearance, "accent-color", g_variant_new("(ddd)", 0.1, 0.2, 0.3));
  emitChange(kInterface, "text-scaling-factor", g_variant_new_double(1.5));
  // Signals from one sender arrive in order. Had the accent colour led to a call, that record
  // would be the third, with factor 1.0, and the next comparison would fail.
  ASSERT_TRUE(turn([&] { return received.size() == 3; }));
  EXPECT_EQ(received.back(), (userSettings{1.5, false, "light"}));
  // Still one read after three signals: changes are taken from the signals themselves.
  EXPECT_EQ(reads, 1);
}

TEST_F(PortalOnPrivateBus, AnswerThatChangesNothingSendsNothing) {
  startPortal({{"color-scheme", g_variant_new_uint32(0)}});
  follow();
  // Waiting for the read first proves that the portal was asked; the extra 200 ms then give its
  // answer time to arrive and be merged.
  ASSERT_TRUE(turn([&] { return reads == 1; }));
  turn([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(received.empty());
}

TEST_F(PortalOnPrivateBus, WithoutAPortalNothingIsSent) {
  follow();
  // There is no event to wait for here, so the full half second passes before the list is checked.
  turn([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace ferrowind
