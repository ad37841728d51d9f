// FlTextureGL: the base of external textures that a plugin draws into an OpenGL texture
// of its own; a subclass fills `populate`. Implements FlTexture.
//
// `populate` runs when the engine draws a frame of the texture, with the host's OpenGL
// context current; every other use is on the main thread.
#ifndef FLUTTER_LINUX_FL_TEXTURE_GL_H_
#define FLUTTER_LINUX_FL_TEXTURE_GL_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <gmodule.h>
#include <glib-object.h>
#include <stdint.h>

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_DERIVABLE_TYPE(FlTextureGL, fl_texture_gl, FL, TEXTURE_GL, GObject)

struct _FlTextureGLClass {
  GObjectClass parent_class;

  // Names the OpenGL texture holding the current frame: its `target` (GL_TEXTURE_2D) and
  // `name`, RGBA8. `width` and `height` arrive holding the size the engine asks for and
  // leave holding the texture's. FALSE and `error` when there is no frame.
  gboolean (*populate)(FlTextureGL* texture,
                       uint32_t* target,
                       uint32_t* name,
                       uint32_t* width,
                       uint32_t* height,
                       GError** error);
};

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_TEXTURE_GL_H_
