// FlTexture: an external texture, pixels of a plugin's own shown by the application's
// Texture widget under the texture's id, which is the texture object's address. Plugins subclass FlTextureGL or
// FlPixelBufferTexture, which implement this interface; they never implement it themselves.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_TEXTURE_H_
#define FLUTTER_LINUX_FL_TEXTURE_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <glib-object.h>
#include <gmodule.h>
#include <stdint.h>

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_INTERFACE(FlTexture, fl_texture, FL, TEXTURE, GObject)

struct _FlTextureInterface {
  GTypeInterface g_iface;

  void (*set_id)(FlTexture* texture, int64_t id);

  int64_t (*get_id)(FlTexture* texture);
};

// The id the application's Texture widget names once the texture is registered: the
// texture object's address, `(int64_t)texture`.
G_MODULE_EXPORT
int64_t fl_texture_get_id(FlTexture* texture);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_TEXTURE_H_
