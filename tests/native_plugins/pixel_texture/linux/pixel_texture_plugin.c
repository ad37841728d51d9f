// A pixel-buffer texture plugin. "pixel_texture/control" (standard method codec):
//   create  -> registers a texture of 2 x 3 RGBA pixels, marks a frame available, answers
//              its id as plugins send it: the texture's address, (int64_t)texture
//   stats   -> [frames copied, last width asked for, last height asked for]
//   remove  -> unregisters it; answers whether that succeeded
//   createGL -> registers an OpenGL texture that names texture 7 of GL_TEXTURE_2D, 4 x 4,
//              and answers (int64_t)texture likewise
#include "include/pixel_texture/pixel_texture_plugin.h"

#include <string.h>

typedef struct {
  // Must stay the first member: GObject casts treat a pointer to the instance as a pointer to its
  // parent.
  FlPixelBufferTexture parent_instance;
  // 24 bytes: three rows of two pixels, four bytes each. The host is handed a pointer to this
  // array, so it must last as long as the texture does.
  uint8_t pixels[2 * 3 * 4];
  int64_t copies;
  uint32_t asked_width, asked_height;
} CheckerTexture;

typedef struct {
  FlPixelBufferTextureClass parent_class;
} CheckerTextureClass;

G_DEFINE_TYPE(CheckerTexture, checker_texture, fl_pixel_buffer_texture_get_type())

#define CHECKER_TEXTURE(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), checker_texture_get_type(), CheckerTexture))

static gboolean checker_texture_copy_pixels(FlPixelBufferTexture* texture, const uint8_t** buffer,
                                            uint32_t* width, uint32_t* height, GError** error) {
  CheckerTexture* self = CHECKER_TEXTURE(texture);
  // Counts calls of this function, one for each time the host asks for the pixels; "stats" reports
  // the total.
  self->copies++;
  // width and height carry the wanted size in and the real size out, so they have to be saved
  // before the lines below overwrite them with 2 and 3.
  self->asked_width = *width;
  self->asked_height = *height;
  *buffer = self->pixels;
  *width = 2;
  *height = 3;
  return TRUE;
}

static void checker_texture_class_init(CheckerTextureClass* klass) {
  // The host reaches the pixels through this class hook; nothing in the plugin calls it directly.
  FL_PIXEL_BUFFER_TEXTURE_CLASS(klass)->copy_pixels = checker_texture_copy_pixels;
}

static void checker_texture_init(CheckerTexture* self) {
  // Odd indexes get full red and even ones none. With rows of two, pixels 0, 2 and 4 form the left
  // column (00 80 00 ff) and 1, 3 and 5 the right one (ff 80 00 ff). Pixel 1 starts at byte 4.
  for (int i = 0; i < 6; ++i) {
    const uint8_t pixel[4] = {(uint8_t)(i % 2 ? 0xff : 0), 0x80, 0, 0xff};
    memcpy(self->pixels + 4 * i, pixel, 4);
  }
}

// Names a texture it never made: the host hands the name to the engine as it is.
typedef struct {
  FlTextureGL parent_instance;
} NamedTexture;

typedef struct {
  FlTextureGLClass parent_class;
} NamedTextureClass;

G_DEFINE_TYPE(NamedTexture, named_texture, fl_texture_gl_get_type())

static gboolean named_texture_populate(FlTextureGL* texture, uint32_t* target, uint32_t* name,
                                       uint32_t* width, uint32_t* height, GError** error) {
  *target = 0x0DE1;  // GL_TEXTURE_2D
  *name = 7;
  *width = 4;
  *height = 4;
  // TRUE says that all four out values are filled. No GL call is made here: the name and size are
  // constants.
  return TRUE;
}

static void named_texture_class_init(NamedTextureClass* klass) {
  FL_TEXTURE_GL_CLASS(klass)->populate = named_texture_populate;
}

static void named_texture_init(NamedTexture* self) {}

typedef struct {
  FlTextureRegistrar* textures;  // lent by the registrar, which the plugin keeps
  // An own reference, which keeps the lent texture registrar above valid until plugin_free.
  FlPluginRegistrar* registrar;
  // NULL until the first "create", then held until plugin_free. Its address is the id given out,
  // and the held reference keeps that address from being reused.
  CheckerTexture* texture;
  FlTexture* gl_texture;
} Plugin;

// Passed with the handler as its destroy function, so it runs when the handler is dropped.
// g_clear_object skips textures that were never created. The texture registrar is only lent and is
// not released.
static void plugin_free(gpointer data) {
  Plugin* plugin = data;
  g_clear_object(&plugin->texture);
  g_clear_object(&plugin->gl_texture);
  g_clear_object(&plugin->registrar);
  g_free(plugin);
}

static void method_call_cb(FlMethodChannel* channel, FlMethodCall* method_call,
                           gpointer user_data) {
  Plugin* plugin = user_data;
  const gchar* method = fl_method_call_get_name(method_call);
  g_autoptr(FlValue) result = NULL;
  // The NULL test is part of the match: a second "create" matches no branch and is answered as not
  // implemented. "stats" and "remove" before a "create" end the same way.
  if (strcmp(method, "create") == 0 && plugin->texture == NULL) {
    plugin->texture = CHECKER_TEXTURE(g_object_new(checker_texture_get_type(), NULL));
    FlTexture* texture = FL_TEXTURE(plugin->texture);
    // Registration comes first, and a frame is announced only if it succeeded.
    if (!fl_texture_registrar_register_texture(plugin->textures, texture) ||
        !fl_texture_registrar_mark_texture_frame_available(plugin->textures, texture)) {
      fl_method_call_respond_error(method_call, "texture", "registration failed", NULL, NULL);
      // The call has its answer already, so this return keeps it from being answered again at the
      // end.
      return;
    }
    result = fl_value_new_int((int64_t)texture);
  } else if (strcmp(method, "createGL") == 0 && plugin->gl_texture == NULL) {
    plugin->gl_texture = FL_TEXTURE(g_object_new(named_texture_get_type(), NULL));
    if (!fl_texture_registrar_register_texture(plugin->textures, plugin->gl_texture)) {
      fl_method_call_respond_error(method_call, "texture", "registration failed", NULL, NULL);
      return;
    }
    result = fl_value_new_int((int64_t)plugin->gl_texture);
  } else if (strcmp(method, "stats") == 0 && plugin->texture != NULL) {
    // The order is fixed: copies, width, height. Before the host's first copy all three are 0,
    // because GObject zeroes a new instance.
    result = fl_value_new_list();
    fl_value_append_take(result, fl_value_new_int(plugin->texture->copies));
    fl_value_append_take(result, fl_value_new_int(plugin->texture->asked_width));
    fl_value_append_take(result, fl_value_new_int(plugin->texture->asked_height));
  } else if (strcmp(method, "remove") == 0 && plugin->texture != NULL) {
    // The pointer is kept after unregistering, so "stats" can still be asked for the counts.
    result = fl_value_new_bool(
        fl_texture_registrar_unregister_texture(plugin->textures, FL_TEXTURE(plugin->texture)));
  } else {
    fl_method_call_respond_not_implemented(method_call, NULL);
    return;
  }
  // Reached only by branches that have set result; the others return early.
  fl_method_call_respond_success(method_call, result, NULL);
}

void pixel_texture_plugin_register_with_registrar(FlPluginRegistrar* registrar) {
  Plugin* plugin = g_new0(Plugin, 1);
  // The plugin takes its own reference, because its handler goes on being called after
  // registration has returned.
  plugin->registrar = FL_PLUGIN_REGISTRAR(g_object_ref(registrar));
  plugin->textures = fl_plugin_registrar_get_texture_registrar(registrar);
  g_autoptr(FlStandardMethodCodec) codec = fl_standard_method_codec_new();
  g_autoptr(FlMethodChannel) channel = fl_method_channel_new(
      fl_plugin_registrar_get_messenger(registrar), "pixel_texture/control",
      FL_METHOD_CODEC(codec));
  // From here on the handler owns plugin and frees it through plugin_free.
  fl_method_channel_set_method_call_handler(channel, method_call_cb, plugin, plugin_free);
}
