/*
 * Holds the messenger, the texture registrar and the view for a plugin and hands them out through
 * the registrar interface. The constructor takes a reference on each one given, the getters lend
 * the stored pointers without adding one, and dispose gives the references back.
 */
#include "linux_plugin_api/src/host_registrar.h"

struct _FlHostRegistrar {
  GObject parent_instance;
  FlBinaryMessenger* messenger;
  FlTextureRegistrar* textures;
  FlView* view;
};

static void fl_host_registrar_iface_init(FlPluginRegistrarInterface* iface);

G_DEFINE_TYPE_WITH_CODE(FlHostRegistrar, fl_host_registrar, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(fl_plugin_registrar_get_type(),
                                              fl_host_registrar_iface_init))

static void fl_host_registrar_dispose(GObject* object) {
  FlHostRegistrar* self = FL_HOST_REGISTRAR(object);
  // GObject may dispose an object more than once; g_clear_object nulls each field, so a second
  // pass releases nothing twice and the getters then return NULL.
  g_clear_object(&self->messenger);
  g_clear_object(&self->textures);
  g_clear_object(&self->view);
  G_OBJECT_CLASS(fl_host_registrar_parent_class)->dispose(object);
}

static void fl_host_registrar_class_init(FlHostRegistrarClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = fl_host_registrar_dispose;
}

static void fl_host_registrar_init(FlHostRegistrar*) {}

FlHostRegistrar* fl_host_registrar_new(FlBinaryMessenger* messenger,
                                       FlTextureRegistrar* textures,
                                       FlView* view) {
  auto* self = FL_HOST_REGISTRAR(g_object_new(fl_host_registrar_get_type(), nullptr));
  self->messenger = FL_BINARY_MESSENGER(g_object_ref(messenger));
  self->textures = FL_TEXTURE_REGISTRAR(g_object_ref(textures));
  // g_object_ref does not accept NULL, so a missing view is stored as NULL and get_view returns
  // that.
  self->view = view != nullptr ? FL_VIEW(g_object_ref(view)) : nullptr;
  return self;
}

// The result is borrowed: a caller that keeps it past the registrar's life needs its own
// reference.
static FlBinaryMessenger* get_messenger(FlPluginRegistrar* registrar) {
  return FL_HOST_REGISTRAR(registrar)->messenger;
}

static FlTextureRegistrar* get_texture_registrar(FlPluginRegistrar* registrar) {
  return FL_HOST_REGISTRAR(registrar)->textures;
}

static FlView* get_view(FlPluginRegistrar* registrar) {
  return FL_HOST_REGISTRAR(registrar)->view;
}

static void fl_host_registrar_iface_init(FlPluginRegistrarInterface* iface) {
  iface->get_messenger = get_messenger;
  iface->get_texture_registrar = get_texture_registrar;
  iface->get_view = get_view;
}
