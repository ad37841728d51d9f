// FlDartProject: where the application's files are: its assets directory, the ICU data
// file, the ahead-of-time compiled library, and the arguments of its Dart main. A new
// project resolves the defaults against the directory of the running executable.
//
// Every function runs on the main thread.
#ifndef FLUTTER_LINUX_FL_DART_PROJECT_H_
#define FLUTTER_LINUX_FL_DART_PROJECT_H_

#if !defined(__FLUTTER_LINUX_INSIDE__) && !defined(FLUTTER_LINUX_COMPILATION)
#error "include <flutter_linux/flutter_linux.h> instead of this header"
#endif

#include <glib-object.h>
#include <gmodule.h>

G_BEGIN_DECLS

G_MODULE_EXPORT
G_DECLARE_FINAL_TYPE(FlDartProject, fl_dart_project, FL, DART_PROJECT, GObject)

// A new project with data/flutter_assets, data/icudtl.dat and lib/libapp.so beside the
// executable.
G_MODULE_EXPORT
FlDartProject* fl_dart_project_new();

// Each setter copies its argument; each getter's result is lent.
G_MODULE_EXPORT
void fl_dart_project_set_aot_library_path(FlDartProject* project, const gchar* path);

G_MODULE_EXPORT
const gchar* fl_dart_project_get_aot_library_path(FlDartProject* project);

G_MODULE_EXPORT
void fl_dart_project_set_assets_path(FlDartProject* project, gchar* path);

G_MODULE_EXPORT
const gchar* fl_dart_project_get_assets_path(FlDartProject* project);

G_MODULE_EXPORT
void fl_dart_project_set_icu_data_path(FlDartProject* project, gchar* path);

G_MODULE_EXPORT
const gchar* fl_dart_project_get_icu_data_path(FlDartProject* project);

// A NULL-terminated list, or NULL for none.
G_MODULE_EXPORT
void fl_dart_project_set_dart_entrypoint_arguments(FlDartProject* project, char** argv);

G_MODULE_EXPORT
gchar** fl_dart_project_get_dart_entrypoint_arguments(FlDartProject* project);

G_END_DECLS

#endif  // FLUTTER_LINUX_FL_DART_PROJECT_H_
