/*
 * Declares the function through which a host registers the toplevel_state plugin, with C linkage,
 * marked for default visibility when FLUTTER_PLUGIN_IMPL is defined.
 */
#ifndef FLUTTER_PLUGIN_TOPLEVEL_STATE_PLUGIN_H_
#define FLUTTER_PLUGIN_TOPLEVEL_STATE_PLUGIN_H_

#include <flutter_linux/flutter_linux.h>

G_BEGIN_DECLS

#ifdef FLUTTER_PLUGIN_IMPL
#define FLUTTER_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define FLUTTER_PLUGIN_EXPORT
#endif

FLUTTER_PLUGIN_EXPORT void toplevel_state_plugin_register_with_registrar(FlPluginRegistrar* registrar);

G_END_DECLS

#endif  // FLUTTER_PLUGIN_TOPLEVEL_STATE_PLUGIN_H_
