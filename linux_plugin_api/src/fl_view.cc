#include <flutter_linux/fl_plugin_registry.h>
#include <flutter_linux/fl_view.h>

#include "linux_plugin_api/src/fl_view_private.h"
#include "linux_plugin_api/src/host_registrar.h"

struct _FlView {
  GtkBox parent_instance;
  FlEngine* engine;
  int64_t view_id;
  GdkRGBA background_color;
};

static void fl_view_plugin_registry_iface_init(FlPluginRegistryInterface* iface);

G_DEFINE_TYPE_WITH_CODE(FlView, fl_view, GTK_TYPE_BOX,
                        G_IMPLEMENT_INTERFACE(fl_plugin_registry_get_type(),
                                              fl_view_plugin_registry_iface_init))

static void fl_view_dispose(GObject* object) {
  g_clear_object(&FL_VIEW(object)->engine);
  G_OBJECT_CLASS(fl_view_parent_class)->dispose(object);
}

static void fl_view_class_init(FlViewClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = fl_view_dispose;
}

static void fl_view_init(FlView* self) {
  self->view_id = -1;
  self->background_color = {0, 0, 0, 1};
}

static FlPluginRegistrar* get_registrar_for_plugin(FlPluginRegistry* registry, const gchar*) {
  FlView* self = FL_VIEW(registry);
  return FL_PLUGIN_REGISTRAR(fl_host_registrar_new(fl_engine_get_binary_messenger(self->engine),
                                                   fl_engine_get_texture_registrar(self->engine),
                                                   self));
}

static void fl_view_plugin_registry_iface_init(FlPluginRegistryInterface* iface) {
  iface->get_registrar_for_plugin = get_registrar_for_plugin;
}

FlView* fl_view_new_with_id(FlEngine* engine, int64_t view_id) {
  auto* self = FL_VIEW(g_object_new(fl_view_get_type(), nullptr));
  self->engine = FL_ENGINE(g_object_ref(engine));
  self->view_id = view_id;
  return self;
}

G_MODULE_EXPORT FlView* fl_view_new(FlDartProject* project) {
  g_return_val_if_fail(FL_IS_DART_PROJECT(project), nullptr);
  g_autoptr(FlEngine) engine = fl_engine_new(project);
  if (engine == nullptr) return nullptr;
  return fl_view_new_with_id(engine, -1);
}

G_MODULE_EXPORT FlView* fl_view_new_for_engine(FlEngine* engine) {
  g_return_val_if_fail(FL_IS_ENGINE(engine), nullptr);
  // Another view of the application would need a window the host does not make.
  return fl_view_new_with_id(engine, -1);
}

G_MODULE_EXPORT FlEngine* fl_view_get_engine(FlView* self) {
  g_return_val_if_fail(FL_IS_VIEW(self), nullptr);
  return self->engine;
}

G_MODULE_EXPORT int64_t fl_view_get_id(FlView* self) {
  g_return_val_if_fail(FL_IS_VIEW(self), -1);
  return self->view_id;
}

G_MODULE_EXPORT void fl_view_set_background_color(FlView* self, const GdkRGBA* color) {
  g_return_if_fail(FL_IS_VIEW(self));
  g_return_if_fail(color != nullptr);
  // The application draws into the host's window, whose background is its own.
  self->background_color = *color;
}
