// FlEngine: the engine that runs the application, as plugins reach it: its messenger and
// its texture registrar. This host runs one engine; plugins find it through their view.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_ENGINE_H_
#define FLUTTER_LINUX_FL_ENGINE_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <glib-object.h>
#include <gmodule.h>
#include <stdint.h>

#include "fl_binary_messenger.h"
#include "fl_dart_project.h"
#include "fl_texture_registrar.h"

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlEngine, fl_engine, FL, ENGINE, GObject)

// An engine for `project`. This host cannot start another engine: both give a new
// reference to the one running, with a warning.
G_MODULE_EXPORT
FlEngine* fl_engine_new(FlDartProject* project);

G_MODULE_EXPORT
FlEngine* fl_engine_new_headless(FlDartProject* project);

// The running engine whose id the application reads from its platform dispatcher; lent.
G_MODULE_EXPORT
FlEngine* fl_engine_for_id(int64_t handle);

// Lent.
G_MODULE_EXPORT
FlBinaryMessenger* fl_engine_get_binary_messenger(FlEngine* engine);

// Lent.
G_MODULE_EXPORT
FlTextureRegistrar* fl_engine_get_texture_registrar(FlEngine* engine);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_ENGINE_H_
