#include "src/accessibility/atk_bus.h"

#include <atk-bridge.h>
#include <atk/atk.h>

#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace ferrowind::accessibility {
namespace {

// Main thread only, like every ATK call.
AtkObject* exposedRoot = nullptr;
bool bridgeRunning = false;

struct keyListener {
  AtkKeySnoopFunc function;
  gpointer data;
};
// By id; ids grow, so the map's order is the order listeners were added.
std::map<guint, keyListener> keyListeners;
guint lastKeyListenerId = 0;

std::function<void()> bridgeListening;
guint listeningIdle = 0;
// ATK's own global event listener, which this utility class wraps.
guint (*atkAddGlobalEventListener)(GSignalEmissionHook, const gchar*) = nullptr;

// Before a tree is exposed the root is a placeholder without children: a toolkit started
// first (GTK, for native plugins) connects to the root's signals at once, and a null root
// would be a critical each.
AtkObject* utilGetRoot() {
  if (exposedRoot != nullptr) return exposedRoot;
  static AtkObject* placeholder = [] {
    auto* object = ATK_OBJECT(g_object_new(ATK_TYPE_OBJECT, nullptr));
    atk_object_set_role(object, ATK_ROLE_APPLICATION);
    return object;
  }();
  return placeholder;
}
const gchar* utilToolkitName() { return "Ferrowind"; }
const gchar* utilToolkitVersion() { return "1.0"; }

guint utilAddKeyEventListener(AtkKeySnoopFunc function, gpointer data) {
  if (function == nullptr) return 0;
  keyListeners[++lastKeyListenerId] = {function, data};
  return lastKeyListenerId;
}

void utilRemoveKeyEventListener(guint id) { keyListeners.erase(id); }

bool isWindowActivation(std::string_view type) {
  return type == "window:activate" || type.ends_with("AtkWindow:activate");
}

guint utilAddGlobalEventListener(GSignalEmissionHook listener, const gchar* type) {
  const guint id = atkAddGlobalEventListener != nullptr ? atkAddGlobalEventListener(listener, type)
                                                        : 0;
  // The bridge connects the rest of its listeners right after this one, in the same call:
  // the news waits until that call is over.
  if (id != 0 && type != nullptr && isWindowActivation(type) && listeningIdle == 0) {
    listeningIdle = g_idle_add(
        [](gpointer) -> gboolean {
          listeningIdle = 0;
          if (bridgeListening) bridgeListening();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
  return id;
}

}  // namespace

void installHostUtility() {
  // The class is kept referenced for the process: the bridge asks it for the root later.
  static auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = utilGetRoot;
  util->get_toolkit_name = utilToolkitName;
  util->get_toolkit_version = utilToolkitVersion;
  util->add_key_event_listener = utilAddKeyEventListener;
  util->remove_key_event_listener = utilRemoveKeyEventListener;
  // Whoever installed a global event listener before us (ATK itself, or a toolkit) keeps
  // doing the work; this class only hears of it.
  if (util->add_global_event_listener != utilAddGlobalEventListener) {
    atkAddGlobalEventListener = util->add_global_event_listener;
    util->add_global_event_listener = utilAddGlobalEventListener;
  }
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
  if (listeningIdle != 0) {
    g_source_remove(listeningIdle);
    listeningIdle = 0;
  }
}

void onBridgeListening(std::function<void()> listening) { bridgeListening = std::move(listening); }

bool keyListenersRegistered() { return !keyListeners.empty(); }

bool offerToKeyListeners(AtkKeyEventStruct& event) {
  // A listener may add or remove listeners while it runs: the ones registered when the key
  // came are asked, each once, unless removed meanwhile.
  std::vector<guint> ids;
  ids.reserve(keyListeners.size());
  for (const auto& [id, listener] : keyListeners) ids.push_back(id);
  bool consumed = false;
  for (guint id : ids) {
    auto it = keyListeners.find(id);
    if (it == keyListeners.end()) continue;
    const keyListener listener = it->second;
    // Every listener hears the key, also after one consumed it, as in GTK.
    if (listener.function(&event, listener.data) != 0) consumed = true;
  }
  return consumed;
}

}  // namespace ferrowind::accessibility
