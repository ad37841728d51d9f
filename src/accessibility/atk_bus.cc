#include "src/accessibility/atk_bus.h"

#include <atk-bridge.h>
#include <atk/atk.h>

namespace ferrowind::accessibility {
namespace {

// Main thread only, like every ATK call.
AtkObject* exposedRoot = nullptr;
bool bridgeRunning = false;
bool utilityInstalled = false;

AtkObject* utilGetRoot() { return exposedRoot; }
const gchar* utilToolkitName() { return "Ferrowind"; }
const gchar* utilToolkitVersion() { return "1.0"; }

}  // namespace

void installHostUtility() {
  if (utilityInstalled) return;
  utilityInstalled = true;
  // The class is kept referenced for the process: the bridge asks it for the root later.
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = utilGetRoot;
  util->get_toolkit_name = utilToolkitName;
  util->get_toolkit_version = utilToolkitVersion;
}

internal::Expected<void> exposeOnBus(AtkObject* root) {
  exposedRoot = root;
  if (bridgeRunning) return {};
  installHostUtility();
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    return internal::Fail("the accessibility bridge could not reach the accessibility bus");
  }
  bridgeRunning = true;
  return {};
}

void leaveBus() {
  if (!bridgeRunning) return;
  atk_bridge_adaptor_cleanup();
  bridgeRunning = false;
  exposedRoot = nullptr;
}

}  // namespace ferrowind::accessibility
