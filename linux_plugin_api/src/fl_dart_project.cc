/*
 * Holds the paths and entrypoint arguments that describe an application bundle.
 * fl_dart_project_new derives the three paths from the executable's directory, and the setters
 * replace them one at a time. The object owns copies of all its strings, and the getters lend them
 * out.
 */
#include <flutter_linux/fl_dart_project.h>

#include <gio/gio.h>

struct _FlDartProject {
  GObject parent_instance;
  gchar* aot_library_path;
  gchar* assets_path;
  gchar* icu_data_path;
  // A NULL-terminated vector, itself NULL until arguments are set.
  gchar** dart_entrypoint_arguments;
};

G_DEFINE_TYPE(FlDartProject, fl_dart_project, G_TYPE_OBJECT)

static void fl_dart_project_finalize(GObject* object) {
  FlDartProject* self = FL_DART_PROJECT(object);
  // g_free and g_strfreev accept NULL, so fields that were never set need no test.
  g_free(self->aot_library_path);
  g_free(self->assets_path);
  g_free(self->icu_data_path);
  g_strfreev(self->dart_entrypoint_arguments);
  G_OBJECT_CLASS(fl_dart_project_parent_class)->finalize(object);
}

static void fl_dart_project_class_init(FlDartProjectClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fl_dart_project_finalize;
}

static void fl_dart_project_init(FlDartProject*) {}

// The directory of the running executable ("." when the system does not say).
static gchar* executable_dir() {
  // The link names the executable itself, so the result does not depend on the working directory
  // or on how the program was started.
  g_autofree gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  // With the fallback, the paths become relative to the working directory, such as
  // ./lib/libapp.so.
  return exe != nullptr ? g_path_get_dirname(exe) : g_strdup(".");
}

// For an executable /opt/demo/run, the paths are /opt/demo/lib/libapp.so,
// /opt/demo/data/flutter_assets and /opt/demo/data/icudtl.dat. Whether they exist is not checked.
G_MODULE_EXPORT FlDartProject* fl_dart_project_new() {
  auto* self = FL_DART_PROJECT(g_object_new(fl_dart_project_get_type(), nullptr));
  g_autofree gchar* dir = executable_dir();
  self->aot_library_path = g_build_filename(dir, "lib", "libapp.so", nullptr);
  self->assets_path = g_build_filename(dir, "data", "flutter_assets", nullptr);
  self->icu_data_path = g_build_filename(dir, "data", "icudtl.dat", nullptr);
  return self;
}

G_MODULE_EXPORT void fl_dart_project_set_aot_library_path(FlDartProject* self,
                                                          const gchar* path) {
  g_return_if_fail(FL_IS_DART_PROJECT(self));
  g_free(self->aot_library_path);
  // g_strdup gives NULL for NULL, so a NULL path clears the field instead of bringing back the
  // default.
  self->aot_library_path = g_strdup(path);
}

// The string is lent and lasts until the next set of this path or the end of the project; a caller
// that needs it longer copies it.
G_MODULE_EXPORT const gchar* fl_dart_project_get_aot_library_path(FlDartProject* self) {
  g_return_val_if_fail(FL_IS_DART_PROJECT(self), nullptr);
  return self->aot_library_path;
}

G_MODULE_EXPORT void fl_dart_project_set_assets_path(FlDartProject* self, gchar* path) {
  g_return_if_fail(FL_IS_DART_PROJECT(self));
  g_free(self->assets_path);
  self->assets_path = g_strdup(path);
}

G_MODULE_EXPORT const gchar* fl_dart_project_get_assets_path(FlDartProject* self) {
  g_return_val_if_fail(FL_IS_DART_PROJECT(self), nullptr);
  return self->assets_path;
}

G_MODULE_EXPORT void fl_dart_project_set_icu_data_path(FlDartProject* self, gchar* path) {
  g_return_if_fail(FL_IS_DART_PROJECT(self));
  g_free(self->icu_data_path);
  self->icu_data_path = g_strdup(path);
}

G_MODULE_EXPORT const gchar* fl_dart_project_get_icu_data_path(FlDartProject* self) {
  g_return_val_if_fail(FL_IS_DART_PROJECT(self), nullptr);
  return self->icu_data_path;
}

G_MODULE_EXPORT void fl_dart_project_set_dart_entrypoint_arguments(FlDartProject* self,
                                                                   char** argv) {
  g_return_if_fail(FL_IS_DART_PROJECT(self));
  g_strfreev(self->dart_entrypoint_arguments);
  // Copies the vector and each string in it, so argv may be freed afterwards. It has to end with
  // NULL, as no count is passed; a NULL argv clears the arguments.
  self->dart_entrypoint_arguments = g_strdupv(argv);
}

// Lent as well: the caller must not free the vector, and it is NULL when no arguments were set.
G_MODULE_EXPORT gchar** fl_dart_project_get_dart_entrypoint_arguments(FlDartProject* self) {
  g_return_val_if_fail(FL_IS_DART_PROJECT(self), nullptr);
  return self->dart_entrypoint_arguments;
}
