#include "linux_plugin_api/src/texture_id.h"

// The registrar has nothing to give: the id is fixed by the object.
static void set_id(FlTexture*, int64_t) {}

static int64_t get_id(FlTexture* texture) { return reinterpret_cast<int64_t>(texture); }

void texture_id_iface_init(FlTextureInterface* iface) {
  iface->set_id = set_id;
  iface->get_id = get_id;
}
