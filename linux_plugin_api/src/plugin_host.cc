// The library's entry point for the host: starts GTK the careful way, makes the objects
// plugins reach (the engine with the host's messenger and textures, the view in a toplevel
// that stands for the host's window) and registers plugins with registrars of their own.
//
// GTK is started here, on the main thread and GLib's default main context, which the host's
// main loop already iterates. gtk_init would set the process's locale and install GTK's own
// accessibility utility, starting a second accessibility bridge beside the host's: the
// locale is left alone, the host's utility is installed before the call (GTK then keeps
// it), and NO_AT_BRIDGE keeps GTK's bridge from starting during it.
#include <flutter_linux/flutter_linux.h>

#include <memory>
#include <optional>
#include <string>

#include "internal/logline/log_line.h"
#include "linux_plugin_api/src/fl_engine_private.h"
#include "linux_plugin_api/src/fl_view_private.h"
#include "linux_plugin_api/src/host_bridge.h"
#include "linux_plugin_api/src/host_messenger.h"
#include "linux_plugin_api/src/host_registrar.h"
#include "linux_plugin_api/src/host_texture_registrar.h"
#include "linux_plugin_api/src/host_toplevel.h"

namespace {

using ferrowind::linux_plugin_api::HostServices;
using ferrowind::linux_plugin_api::PluginHost;

// The id of the application's one view.
constexpr int64_t kImplicitViewId = 0;

bool start_gtk(const HostServices& services) {
  gtk_disable_setlocale();
  if (services.installAccessibilityUtility) services.installAccessibilityUtility();
  std::optional<std::string> previous;
  if (const gchar* value = g_getenv("NO_AT_BRIDGE")) previous = value;
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  const bool started = gtk_init_check(nullptr, nullptr);
  if (previous) {
    g_setenv("NO_AT_BRIDGE", previous->c_str(), TRUE);
  } else {
    g_unsetenv("NO_AT_BRIDGE");
  }
  return started;
}

class pluginHost final : public PluginHost {
 public:
  pluginHost(FlEngine* engine, FlView* view) : engine(engine), view(view) {}

  void RegisterPlugin(const std::string& pluginClass,
                      void (*registerWithRegistrar)(void* registrar)) override {
    g_autoptr(FlPluginRegistrar) registrar =
        view != nullptr ? fl_plugin_registry_get_registrar_for_plugin(FL_PLUGIN_REGISTRY(view),
                                                                      pluginClass.c_str())
                        : FL_PLUGIN_REGISTRAR(fl_host_registrar_new(
                              fl_engine_get_binary_messenger(engine),
                              fl_engine_get_texture_registrar(engine), nullptr));
    registerWithRegistrar(registrar);
  }

  void Shutdown() override { fl_engine_shutdown(engine); }

 private:
  FlEngine* const engine;  // kept until the process ends
  FlView* const view;      // likewise; null when GTK could not start
};

}  // namespace

extern "C" G_MODULE_EXPORT PluginHost* ferrowind_start_plugin_host(const HostServices* services,
                                                                   std::string* error) {
  if (services == nullptr || services->messenger == nullptr || services->textures == nullptr) {
    *error = "the host lent no messenger or textures";
    return nullptr;
  }
  const bool gtk = start_gtk(*services);
  if (!gtk) {
    ferrowind::internal::logLine(
        "ferrowind: GTK could not start (no display?): native plugins get no view");
  }

  g_autoptr(FlDartProject) project = fl_dart_project_new();
  fl_dart_project_set_assets_path(project, const_cast<gchar*>(services->assetsPath.c_str()));
  fl_dart_project_set_icu_data_path(project, const_cast<gchar*>(services->icuDataPath.c_str()));
  fl_dart_project_set_aot_library_path(project, services->aotLibraryPath.c_str());
  g_autoptr(FlHostMessenger) messenger = fl_host_messenger_new(services->messenger);
  g_autoptr(FlHostTextureRegistrar) textures =
      fl_host_texture_registrar_new(services->textures);
  // Kept until the process ends, like everything plugins may hold.
  FlEngine* engine = fl_engine_new_for_host(project, FL_BINARY_MESSENGER(messenger),
                                            FL_TEXTURE_REGISTRAR(textures));

  FlView* view = nullptr;
  if (gtk) {
    view = fl_view_new_with_id(engine, kImplicitViewId);
    g_object_ref_sink(view);
    // The host's window as GTK sees it: a dialog a plugin makes transient for it is so on
    // the window system too, and what plugins do to it, the host's window does.
    GtkWidget* toplevel = fl_host_toplevel_new(services->x11Window);
    gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
  }
  return new pluginHost(engine, view);
}
