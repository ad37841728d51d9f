// The FlTexture side of the library's two texture base classes: a texture's id is its own
// address, as plugins expect (they send `(int64_t)texture` to the application as the id of
// the texture they registered), whether or not it is registered.
//
// Thread safety: any thread; the id never changes.
#pragma once

#include <flutter_linux/fl_texture.h>

// Fills FlTexture's slots.
void texture_id_iface_init(FlTextureInterface* iface);
