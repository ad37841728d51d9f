/*
 * Registers plugin textures with the host and serves the host's requests for frames. Registration
 * gives the host a lambda holding only the registrar and the id; when a frame is wanted, the
 * lambda looks the texture up in the map and calls the pixel or GL slot of its class. The map
 * holds one reference per texture, taken once the host has accepted it and dropped on
 * unregistering. Marking and unregistering first check that the very same object is in the map.
 */
#include "linux_plugin_api/src/host_texture_registrar.h"

#include <flutter_linux/fl_pixel_buffer_texture.h>
#include <flutter_linux/fl_texture_gl.h>

#include <map>

using ferrowind::linux_plugin_api::HostTextures;

struct _FlHostTextureRegistrar {
  GObject parent_instance;
  HostTextures* textures;
  std::map<int64_t, FlTexture*>* registered;  // referenced; main thread
};

static void fl_host_texture_registrar_iface_init(FlTextureRegistrarInterface* iface);

G_DEFINE_TYPE_WITH_CODE(FlHostTextureRegistrar, fl_host_texture_registrar, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(fl_texture_registrar_get_type(),
                                              fl_host_texture_registrar_iface_init))

static void fl_host_texture_registrar_finalize(GObject* object) {
  FlHostTextureRegistrar* self = FL_HOST_TEXTURE_REGISTRAR(object);
  for (auto& [id, texture] : *self->registered) g_object_unref(texture);
  delete self->registered;
  G_OBJECT_CLASS(fl_host_texture_registrar_parent_class)->finalize(object);
}

static void fl_host_texture_registrar_class_init(FlHostTextureRegistrarClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fl_host_texture_registrar_finalize;
}

static void fl_host_texture_registrar_init(FlHostTextureRegistrar* self) {
  self->registered = new std::map<int64_t, FlTexture*>;
}

FlHostTextureRegistrar* fl_host_texture_registrar_new(HostTextures* textures) {
  auto* self =
      FL_HOST_TEXTURE_REGISTRAR(g_object_new(fl_host_texture_registrar_get_type(), nullptr));
  self->textures = textures;
  return self;
}

// Returns a borrowed pointer, or null for an id not in the map; the frame lambdas and
// registered_id rely on that null.
static FlTexture* lookup_texture(FlTextureRegistrar* registrar, int64_t id) {
  FlHostTextureRegistrar* self = FL_HOST_TEXTURE_REGISTRAR(registrar);
  auto it = self->registered->find(id);
  return it != self->registered->end() ? it->second : nullptr;
}

// Reports a frame the plugin could not give; the engine draws none.
static gboolean no_frame(FlTexture* texture, GError* error) {
  // Takes over `error`, which is null when the class slot is empty or when the slot failed without
  // setting it.
  g_warning("texture %" G_GINT64_FORMAT " has no frame: %s", fl_texture_get_id(texture),
            error != nullptr ? error->message : "its class gives none");
  if (error != nullptr) g_error_free(error);
  return FALSE;
}

static gboolean register_texture(FlTextureRegistrar* registrar, FlTexture* texture) {
  FlHostTextureRegistrar* self = FL_HOST_TEXTURE_REGISTRAR(registrar);
  // The frame sources find their texture by id: one unregistered meanwhile is not asked.
  const int64_t id = fl_texture_get_id(texture);
  // A second registration is refused before the host is asked, so the map's single reference stays
  // as it is.
  if (self->registered->contains(id)) {
    g_warning("texture %s is registered already", G_OBJECT_TYPE_NAME(texture));
    return FALSE;
  }
  // Starts as a failure, so a texture of neither kind takes the same error path as a refusal by
  // the host.
  ferrowind::internal::Expected<void> registered =
      ferrowind::internal::Fail("not a texture of a kind the registrar knows");
  if (FL_IS_PIXEL_BUFFER_TEXTURE(texture)) {
    registered = self->textures->RegisterPixelTexture(
        id, [registrar, id](uint32_t& width, uint32_t& height, const uint8_t*& pixels) {
          FlTexture* t = lookup_texture(registrar, id);
          if (t == nullptr) return false;
          auto copy_pixels = FL_PIXEL_BUFFER_TEXTURE_GET_CLASS(t)->copy_pixels;
          GError* error = nullptr;
          if (copy_pixels == nullptr ||
              !copy_pixels(FL_PIXEL_BUFFER_TEXTURE(t), &pixels, &width, &height, &error)) {
            // The cast keeps every return of the lambda bool; gboolean is an int and would break
            // the deduced return type.
            return static_cast<bool>(no_frame(t, error));
          }
          return true;
        });
  } else if (FL_IS_TEXTURE_GL(texture)) {
    registered = self->textures->RegisterGLTexture(
        id, [registrar, id](uint32_t& width, uint32_t& height, uint32_t& target, uint32_t& name) {
          FlTexture* t = lookup_texture(registrar, id);
          if (t == nullptr) return false;
          auto populate = FL_TEXTURE_GL_GET_CLASS(t)->populate;
          GError* error = nullptr;
          // The slot wants target and name before width and height, the host's lambda the reverse.
          // All four are uint32_t, so a swapped pair would still compile.
          if (populate == nullptr ||
              !populate(FL_TEXTURE_GL(t), &target, &name, &width, &height, &error)) {
            return static_cast<bool>(no_frame(t, error));
          }
          return true;
        });
  }
  if (!registered) {
    g_warning("cannot register texture %s: %s", G_OBJECT_TYPE_NAME(texture),
              registered.error().text().c_str());
    return FALSE;
  }
  // Entered only after the host agreed, so a failure leaves nothing to undo. A frame asked for
  // before this line finds no texture and gets none.
  self->registered->emplace(id, FL_TEXTURE(g_object_ref(texture)));
  return TRUE;
}

// The id of `texture` when this registrar holds it, else -1 with a warning.
static int64_t registered_id(FlHostTextureRegistrar* self, FlTexture* texture) {
  const int64_t id = fl_texture_get_id(texture);
  // Compares the object, not just the id: if A is held under id 7, another texture B reporting 7
  // gets -1, as does one whose id is not in the map.
  if (lookup_texture(FL_TEXTURE_REGISTRAR(self), id) != texture) {
    g_warning("texture %s is not registered", G_OBJECT_TYPE_NAME(texture));
    return -1;
  }
  return id;
}

static gboolean mark_texture_frame_available(FlTextureRegistrar* registrar,
                                             FlTexture* texture) {
  FlHostTextureRegistrar* self = FL_HOST_TEXTURE_REGISTRAR(registrar);
  const int64_t id = registered_id(self, texture);
  if (id < 0) return FALSE;
  if (auto marked = self->textures->MarkFrameAvailable(id); !marked) {
    g_warning("%s", marked.error().text().c_str());
    return FALSE;
  }
  return TRUE;
}

static gboolean unregister_texture(FlTextureRegistrar* registrar, FlTexture* texture) {
  FlHostTextureRegistrar* self = FL_HOST_TEXTURE_REGISTRAR(registrar);
  const int64_t id = registered_id(self, texture);
  if (id < 0) return FALSE;
  // Erased first, so a frame request during Unregister finds nothing. The reference is dropped
  // last, and even when the host reports failure the texture is no longer held.
  self->registered->erase(id);
  auto unregistered = self->textures->Unregister(id);
  g_object_unref(texture);
  if (!unregistered) {
    g_warning("%s", unregistered.error().text().c_str());
    return FALSE;
  }
  return TRUE;
}

static void shutdown(FlTextureRegistrar* registrar) {
  FlHostTextureRegistrar* self = FL_HOST_TEXTURE_REGISTRAR(registrar);
  // begin() is taken afresh on each pass because unregister_texture erases that entry, whether or
  // not the host reports failure, which is what ends the loop.
  while (!self->registered->empty()) {
    unregister_texture(registrar, self->registered->begin()->second);
  }
}

static void fl_host_texture_registrar_iface_init(FlTextureRegistrarInterface* iface) {
  iface->register_texture = register_texture;
  iface->lookup_texture = lookup_texture;
  iface->mark_texture_frame_available = mark_texture_frame_available;
  iface->unregister_texture = unregister_texture;
  iface->shutdown = shutdown;
}
