// The FlPluginRegistrar that each plugin gets: the host's messenger and texture registrar,
// and the view (NULL when GTK could not start).
//
// Thread safety: main thread.
#pragma once

#include <flutter_linux/fl_plugin_registrar.h>

G_DECLARE_FINAL_TYPE(FlHostRegistrar, fl_host_registrar, FL, HOST_REGISTRAR, GObject)

// References all three; `view` may be NULL.
FlHostRegistrar* fl_host_registrar_new(FlBinaryMessenger* messenger,
                                       FlTextureRegistrar* textures,
                                       FlView* view);
