/*
 * Registers the abstract GL texture base type. Its FlTexture slots are filled by
 * texture_id_iface_init, and subclasses inherit them; the type adds no setup of its own.
 */
#include <flutter_linux/fl_texture_gl.h>

#include "linux_plugin_api/src/texture_id.h"

// Abstract: only a plugin's subclass, which fills `populate`, makes textures.
G_DEFINE_ABSTRACT_TYPE_WITH_CODE(FlTextureGL,
                                 fl_texture_gl,
                                 G_TYPE_OBJECT,
                                 G_IMPLEMENT_INTERFACE(fl_texture_get_type(),
                                                       texture_id_iface_init))

static void fl_texture_gl_class_init(FlTextureGLClass*) {}

static void fl_texture_gl_init(FlTextureGL*) {}
