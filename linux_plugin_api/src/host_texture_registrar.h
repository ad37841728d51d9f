// The FlTextureRegistrar that plugins get: their textures on the host's external textures.
// A registered texture is kept (referenced) until it is unregistered or the registrar shuts
// down; the host asks it for frames through its class slot (`copy_pixels` or `populate`)
// whenever the engine draws it.
//
// Thread safety: main thread; frames are asked for there too, inside the engine's tasks.
#pragma once

#include <flutter_linux/fl_texture_registrar.h>

#include "linux_plugin_api/src/host_bridge.h"

G_DECLARE_FINAL_TYPE(FlHostTextureRegistrar,
                     fl_host_texture_registrar,
                     FL,
                     HOST_TEXTURE_REGISTRAR,
                     GObject)

// A registrar over `textures`, which must outlive it.
FlHostTextureRegistrar* fl_host_texture_registrar_new(
    ferrowind::linux_plugin_api::HostTextures* textures);
