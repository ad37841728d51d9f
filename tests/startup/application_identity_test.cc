// The application's identity: the default id of the tool's form, and the GLib application
// made the default one, never registered.
#include "src/startup/application_identity.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace ferrowind {
namespace {

TEST(ApplicationIdentity, DefaultIdFromTheExecutableName) {
  struct Case {
    const char* executable;
    const char* id;
  };
  const Case cases[] = {
      {"ferrowind", "com.example.ferrowind"},
      {"my_app", "com.example.my_app"},
      {"my-app", "com.example.my-app"},
      {"2048", "com.example._2048"},          // an element may not begin with a digit
      {"app.bin", "com.example.app_bin"},     // nor hold a dot of its own
      {"caf\xc3\xa9", "com.example.caf__"},  // ASCII only
      {"", "com.example._"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(defaultApplicationID(c.executable), c.id);
    EXPECT_TRUE(g_application_id_is_valid(defaultApplicationID(c.executable).c_str()));
  }
}

TEST(ApplicationIdentity, DefaultApplicationForItsLifetime) {
  {
    applicationIdentity identity("com.example.identity_test");
    GApplication* app = g_application_get_default();
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(g_application_get_application_id(app), "com.example.identity_test");
    EXPECT_FALSE(g_application_get_is_registered(app));
  }
  EXPECT_EQ(g_application_get_default(), nullptr);
  // An id GLib refuses makes no application.
  applicationIdentity refused("not an id");
  EXPECT_EQ(g_application_get_default(), nullptr);
}

}  // namespace
}  // namespace ferrowind
