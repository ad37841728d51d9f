// FlTextureRegistrar: where plugins register their external textures, announce new frames
// and take textures away again. An interface: the library provides the implementation the
// plugin registrar hands out.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_TEXTURE_REGISTRAR_H_
#define FLUTTER_LINUX_FL_TEXTURE_REGISTRAR_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <glib-object.h>
#include <gmodule.h>
#include <stdint.h>

#include "fl_texture.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_INTERFACE(FlTextureRegistrar, fl_texture_registrar, FL, TEXTURE_REGISTRAR, GObject)

struct _FlTextureRegistrarInterface {
  GTypeInterface parent_iface;

  gboolean (*register_texture)(FlTextureRegistrar* registrar, FlTexture* texture);

  FlTexture* (*lookup_texture)(FlTextureRegistrar* registrar, int64_t id);

  gboolean (*mark_texture_frame_available)(FlTextureRegistrar* registrar,
                                           FlTexture* texture);

  gboolean (*unregister_texture)(FlTextureRegistrar* registrar, FlTexture* texture);

  void (*shutdown)(FlTextureRegistrar* registrar);
};

// Registers `texture` (an FlTextureGL or FlPixelBufferTexture) under its id.
G_MODULE_EXPORT
gboolean fl_texture_registrar_register_texture(FlTextureRegistrar* registrar,
                                               FlTexture* texture);

// Tells the engine that `texture` has a new frame.
G_MODULE_EXPORT
gboolean fl_texture_registrar_mark_texture_frame_available(FlTextureRegistrar* registrar,
                                                           FlTexture* texture);

// Takes `texture` away; its id names nothing afterwards.
G_MODULE_EXPORT
gboolean fl_texture_registrar_unregister_texture(FlTextureRegistrar* registrar,
                                                 FlTexture* texture);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_TEXTURE_REGISTRAR_H_
