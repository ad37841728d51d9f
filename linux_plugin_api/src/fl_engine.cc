#include <flutter_linux/fl_engine.h>

#include "linux_plugin_api/src/fl_engine_private.h"

struct _FlEngine {
  GObject parent_instance;
  FlDartProject* project;
  FlBinaryMessenger* messenger;
  FlTextureRegistrar* texture_registrar;
};

G_DEFINE_TYPE(FlEngine, fl_engine, G_TYPE_OBJECT)

// Main thread. The host's engine, once the plugin host has made it.
static FlEngine* running_engine = nullptr;

static void fl_engine_dispose(GObject* object) {
  FlEngine* self = FL_ENGINE(object);
  g_clear_object(&self->project);
  g_clear_object(&self->messenger);
  g_clear_object(&self->texture_registrar);
  G_OBJECT_CLASS(fl_engine_parent_class)->dispose(object);
}

static void fl_engine_class_init(FlEngineClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = fl_engine_dispose;
}

static void fl_engine_init(FlEngine*) {}

FlEngine* fl_engine_new_for_host(FlDartProject* project,
                                 FlBinaryMessenger* messenger,
                                 FlTextureRegistrar* textures) {
  auto* self = FL_ENGINE(g_object_new(fl_engine_get_type(), nullptr));
  self->project = FL_DART_PROJECT(g_object_ref(project));
  self->messenger = FL_BINARY_MESSENGER(g_object_ref(messenger));
  self->texture_registrar = FL_TEXTURE_REGISTRAR(g_object_ref(textures));
  running_engine = self;
  return self;
}

void fl_engine_shutdown(FlEngine* self) {
  FL_BINARY_MESSENGER_GET_IFACE(self->messenger)->shutdown(self->messenger);
  FL_TEXTURE_REGISTRAR_GET_IFACE(self->texture_registrar)->shutdown(self->texture_registrar);
}

// This host runs one engine, started before any plugin: a plugin asking for another gets
// the running one.
static FlEngine* the_running_engine(const char* asked) {
  g_return_val_if_fail(running_engine != nullptr, nullptr);
  g_warning("%s: this host runs one engine; the running one is used", asked);
  return FL_ENGINE(g_object_ref(running_engine));
}

G_MODULE_EXPORT FlEngine* fl_engine_new(FlDartProject* project) {
  g_return_val_if_fail(FL_IS_DART_PROJECT(project), nullptr);
  return the_running_engine("fl_engine_new");
}

G_MODULE_EXPORT FlEngine* fl_engine_new_headless(FlDartProject* project) {
  g_return_val_if_fail(FL_IS_DART_PROJECT(project), nullptr);
  return the_running_engine("fl_engine_new_headless");
}

G_MODULE_EXPORT FlEngine* fl_engine_for_id(int64_t) {
  // The one running engine is the only one any id can name.
  return running_engine;
}

G_MODULE_EXPORT FlBinaryMessenger* fl_engine_get_binary_messenger(FlEngine* self) {
  g_return_val_if_fail(FL_IS_ENGINE(self), nullptr);
  return self->messenger;
}

G_MODULE_EXPORT FlTextureRegistrar* fl_engine_get_texture_registrar(FlEngine* self) {
  g_return_val_if_fail(FL_IS_ENGINE(self), nullptr);
  return self->texture_registrar;
}
