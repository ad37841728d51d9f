/*
 * Derives a desktop id from an executable's name and holds a GLib application as the process
 * default from constructor to destructor.
 */
#include "src/startup/application_identity.h"

#include <gio/gio.h>

namespace ferrowind {

std::string defaultApplicationID(std::string_view executableName) {
  std::string element;
  for (char c : executableName) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
    element += allowed ? c : '_';
  }
  // "7zip" becomes "_7zip"; an empty name becomes "_", so the id never ends in a dot.
  if (element.empty() || (element[0] >= '0' && element[0] <= '9')) element.insert(0, "_");
  return "com.example." + element;
}

applicationIdentity::applicationIdentity(const std::string& id) {
  if (!g_application_id_is_valid(id.c_str())) return;
  application = g_application_new(id.c_str(), G_APPLICATION_NON_UNIQUE);
  g_application_set_default(application);
}

applicationIdentity::~applicationIdentity() {
  if (application == nullptr) return;
  // Clears the default only if it is still this one, and before the unref, since GLib's default
  // pointer holds no reference.
  if (g_application_get_default() == application) g_application_set_default(nullptr);
  g_object_unref(application);
}

}  // namespace ferrowind
