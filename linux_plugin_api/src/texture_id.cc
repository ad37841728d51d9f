#include "linux_plugin_api/src/texture_id.h"

G_DEFINE_QUARK(fl-linux-texture-id, texture_id)

static void set_id(FlTexture* texture, int64_t id) {
  auto* stored = g_new(int64_t, 1);
  *stored = id;
  g_object_set_qdata_full(G_OBJECT(texture), texture_id_quark(), stored, g_free);
}

static int64_t get_id(FlTexture* texture) {
  auto* stored = static_cast<int64_t*>(g_object_get_qdata(G_OBJECT(texture), texture_id_quark()));
  return stored != nullptr ? *stored : -1;
}

void texture_id_iface_init(FlTextureInterface* iface) {
  iface->set_id = set_id;
  iface->get_id = get_id;
}
