// The FlTexture side of the library's two texture base classes: the id the registrar gives
// a texture, kept on the object itself (a plugin's subclass embeds exactly the public
// instance, so the base classes add no fields of their own).
//
// Thread safety: main thread.
#pragma once

#include <flutter_linux/fl_texture.h>

// Fills FlTexture's slots: get_id answers -1 until set_id has run.
void texture_id_iface_init(FlTextureInterface* iface);
