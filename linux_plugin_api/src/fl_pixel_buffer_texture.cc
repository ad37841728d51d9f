/*
 * Registers FlPixelBufferTexture as a GObject type whose texture interface is set up by the shared
 * texture_id_iface_init; its own initialisers do nothing.
 */
#include <flutter_linux/fl_pixel_buffer_texture.h>

#include "linux_plugin_api/src/texture_id.h"

G_DEFINE_TYPE_WITH_CODE(FlPixelBufferTexture,
                        fl_pixel_buffer_texture,
                        G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(fl_texture_get_type(), texture_id_iface_init))

static void fl_pixel_buffer_texture_class_init(FlPixelBufferTextureClass*) {}

static void fl_pixel_buffer_texture_init(FlPixelBufferTexture*) {}
