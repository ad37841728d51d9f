// FlPixelBufferTexture: the base of external textures whose frames a plugin hands over as
// RGBA pixels in memory; a subclass fills `copy_pixels`. Implements FlTexture.
//
// `copy_pixels` runs when the engine draws a frame of the texture; every other use is on
// the main thread.
#ifndef FLUTTER_LINUX_FL_PIXEL_BUFFER_TEXTURE_H_
#define FLUTTER_LINUX_FL_PIXEL_BUFFER_TEXTURE_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <gmodule.h>
#include <glib-object.h>
#include <stdint.h>

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_DERIVABLE_TYPE(FlPixelBufferTexture,
                         fl_pixel_buffer_texture,
                         FL,
                         PIXEL_BUFFER_TEXTURE,
                         GObject)

struct _FlPixelBufferTextureClass {
  GObjectClass parent_class;

  // Points `*buffer` at the current frame, `*width` x `*height` RGBA pixels that the plugin
  // keeps valid until the next call or its unregistration. `width` and `height` arrive
  // holding the size the engine asks for. FALSE and `error` when there is no frame.
  gboolean (*copy_pixels)(FlPixelBufferTexture* texture,
                          const uint8_t** buffer,
                          uint32_t* width,
                          uint32_t* height,
                          GError** error);
};

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_PIXEL_BUFFER_TEXTURE_H_
