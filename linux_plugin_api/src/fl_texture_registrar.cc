// The FlTextureRegistrar interface: thin dispatchers to its slots.
#include <flutter_linux/fl_texture_registrar.h>

// The G_TYPE_OBJECT prerequisite means that only GObject classes can implement this interface.
G_DEFINE_INTERFACE(FlTextureRegistrar, fl_texture_registrar, G_TYPE_OBJECT)

static void fl_texture_registrar_default_init(FlTextureRegistrarInterface*) {}

G_MODULE_EXPORT gboolean fl_texture_registrar_register_texture(FlTextureRegistrar* self,
                                                               FlTexture* texture) {
  g_return_val_if_fail(FL_IS_TEXTURE_REGISTRAR(self), FALSE);
  g_return_val_if_fail(FL_IS_TEXTURE(texture), FALSE);
  // The slot is called without a null check, so an implementation has to fill it. FALSE may come
  // from the checks above or from the implementation itself.
  return FL_TEXTURE_REGISTRAR_GET_IFACE(self)->register_texture(self, texture);
}

G_MODULE_EXPORT gboolean fl_texture_registrar_mark_texture_frame_available(
    FlTextureRegistrar* self,
    FlTexture* texture) {
  g_return_val_if_fail(FL_IS_TEXTURE_REGISTRAR(self), FALSE);
  g_return_val_if_fail(FL_IS_TEXTURE(texture), FALSE);
  // Both arguments have passed their type checks by now, so the slot receives a live registrar and
  // texture.
  return FL_TEXTURE_REGISTRAR_GET_IFACE(self)->mark_texture_frame_available(self, texture);
}

G_MODULE_EXPORT gboolean fl_texture_registrar_unregister_texture(FlTextureRegistrar* self,
                                                                 FlTexture* texture) {
  g_return_val_if_fail(FL_IS_TEXTURE_REGISTRAR(self), FALSE);
  g_return_val_if_fail(FL_IS_TEXTURE(texture), FALSE);
  // The result is the implementation's own; nothing about the registration is recorded here.
  return FL_TEXTURE_REGISTRAR_GET_IFACE(self)->unregister_texture(self, texture);
}
