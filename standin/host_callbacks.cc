/*
 * Turns the raw records a host passes to FlutterEngineRun into a checked HostCallbacks value, or
 * into a Refusal that says why the run cannot start. ReadHostCallbacks checks in a fixed order and
 * stops at the first rule broken, so that order decides which reason the host sees. DescribeRun
 * reads the same records but judges nothing, so it can also describe a run that is refused. Both
 * reach the task runners through the same null-tolerant helpers, and nothing here keeps state
 * between calls.
 */
#include "standin/host_callbacks.h"

#include "standin/aot_data.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <type_traits>

namespace ferrowind::standin {
namespace {

using Json = nlohmann::ordered_json;

// Follows symbolic links, because stat does, so a link to a directory passes. Null and a path that
// cannot be examined both count as no directory.
bool IsDirectory(const char* path) {
  struct stat st {};
  return path != nullptr && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory, a pipe or a device does not pass as a file, even though it exists.
bool IsFile(const char* path) {
  struct stat st {};
  return path != nullptr && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// A record the engine reads unchecked fields of: shorter than `current`, the bytes after it
// would be read as callbacks.
void NoteIfShort(std::vector<std::string>& notes, const char* record, size_t struct_size,
                 size_t current) {
  // A size of 80 against a current 96 adds "open_gl: struct_size 80, current 96". An equal or
  // larger record adds nothing, and a short one is noted without refusing the run.
  if (struct_size < current) {
    notes.push_back(std::string(record) + ": struct_size " + std::to_string(struct_size) +
                    ", current " + std::to_string(current));
  }
}

// Keeps a missing string apart from an empty one: a null pointer becomes JSON null, "" becomes the
// JSON string "".
Json TextOrNull(const char* s) { return s != nullptr ? Json(std::string(s)) : Json(nullptr); }

// The bare std::unexpected converts to an expected of whatever value type the caller returns, so
// ReadRunner and ReadHostCallbacks share this helper.
std::unexpected<Refusal> Refuse(std::string why, FlutterEngineResult result = kInvalidArguments) {
  return std::unexpected<Refusal>(Refusal{result, std::move(why)});
}

// Null stands for both "no args" and "a record too short to hold the field", so the two functions
// below need just one test.
const FlutterCustomTaskRunners* RunnersOf(const FlutterProjectArgs* args) {
  return args != nullptr ? STANDIN_FIELD(args, custom_task_runners, nullptr) : nullptr;
}

const FlutterTaskRunnerDescription* PlatformRunnerOf(const FlutterProjectArgs* args) {
  const FlutterCustomTaskRunners* runners = RunnersOf(args);
  return runners != nullptr ? STANDIN_FIELD(runners, platform_task_runner, nullptr) : nullptr;
}

const FlutterTaskRunnerDescription* RenderRunnerOf(const FlutterProjectArgs* args) {
  const FlutterCustomTaskRunners* runners = RunnersOf(args);
  return runners != nullptr ? STANDIN_FIELD(runners, render_task_runner, nullptr) : nullptr;
}

// The engine keys its runners by `identifier`: two descriptions with one identifier are one
// runner, served by the platform description's callbacks.
bool SameRunner(const FlutterTaskRunnerDescription* a, const FlutterTaskRunnerDescription* b) {
  // Two missing descriptions are not the same runner; a missing render description is left for
  // ReadRunner to report as not given.
  if (a == nullptr || b == nullptr) return false;
  // A record too short to hold `identifier` reads as 0, so two such records at different addresses
  // count as one runner.
  return a == b || STANDIN_FIELD(a, identifier, size_t{0}) == STANDIN_FIELD(b, identifier, size_t{0});
}

// Which of the engine's three ways of describing the semantics tree the host chose, by the
// engine's precedence; null for none.
Json SemanticsCallbacksOf(const FlutterProjectArgs* args) {
  // Needs a non-null `args`, which DescribeRun ensures by returning earlier. The tests run from
  // highest precedence down: a host that sets update2 and a legacy callback is described as
  // "update2", although ReadHostCallbacks refuses that mixture.
  if (STANDIN_FIELD(args, update_semantics_callback2, nullptr) != nullptr) return "update2";
  if (STANDIN_FIELD(args, update_semantics_callback, nullptr) != nullptr) return "update";
  // Either callback of the legacy pair is enough.
  if (STANDIN_FIELD(args, update_semantics_node_callback, nullptr) != nullptr ||
      STANDIN_FIELD(args, update_semantics_custom_action_callback, nullptr) != nullptr) {
    return "legacy";
  }
  return nullptr;
}

// A missing description is a success with `given` false, which lets the caller choose a fallback.
// One that is present must have both callbacks; its user data may be null.
std::expected<Runner, Refusal> ReadRunner(const FlutterTaskRunnerDescription* desc,
                                          const char* name) {
  Runner r;
  if (desc == nullptr) return r;
  r.given = true;
  r.user_data = STANDIN_FIELD(desc, user_data, nullptr);
  r.runs_on_current_thread = STANDIN_FIELD(desc, runs_task_on_current_thread_callback, nullptr);
  r.post = STANDIN_FIELD(desc, post_task_callback, nullptr);
  if (r.runs_on_current_thread == nullptr || r.post == nullptr) {
    return Refuse(std::string(name) + " task runner lacks a callback");
  }
  return r;
}

// The closing "=" belongs to the prefix, so what follows it is exactly the path, and a switch that
// merely starts with the same name does not match.
constexpr std::string_view kAotSwitch = "--aot-shared-library-name=";

// The file named by the first --aot-shared-library-name= switch, if there is one.
std::optional<std::string> AotLibrarySwitch(const FlutterProjectArgs* args) {
  const int argc = STANDIN_FIELD(args, command_line_argc, 0);
  const char* const* argv = STANDIN_FIELD(args, command_line_argv, nullptr);
  for (int i = 0; argv != nullptr && i < argc; ++i) {
    // A null entry is read as empty text, since building a string_view from a null pointer is
    // undefined.
    std::string_view a = argv[i] != nullptr ? argv[i] : "";
    // A switch with nothing after "=" yields an empty string, not nullopt: it still counts as
    // given, but then fails the IsFile test in ReadHostCallbacks.
    if (a.starts_with(kAotSwitch)) return std::string(a.substr(kAotSwitch.size()));
  }
  return std::nullopt;
}

}  // namespace

// The environment is read on each call. Values such as "true" or "01" mean no, as does an unset
// variable.
bool RunsAot() {
  const char* aot = std::getenv("STANDIN_ENGINE_AOT");
  return aot != nullptr && std::string_view(aot) == "1";
}

// Accepts null for either pointer. The JSON type keeps insertion order, so the order of the
// assignments is the order of the members in the record.
Json DescribeRun(const FlutterRendererConfig* config, const FlutterProjectArgs* args) {
  Json run = Json::object();
  Json argv = Json::array();
  const int argc = args != nullptr ? STANDIN_FIELD(args, command_line_argc, 0) : 0;
  const char* const* argv_in =
      args != nullptr ? STANDIN_FIELD(args, command_line_argv, nullptr) : nullptr;
  // Null entries are kept as JSON null, so the positions in the list match the host's argv.
  for (int i = 0; argv_in != nullptr && i < argc; ++i) argv.push_back(TextOrNull(argv_in[i]));
  const FlutterCustomTaskRunners* runners = RunnersOf(args);
  const FlutterTaskRunnerDescription* platform = PlatformRunnerOf(args);
  run["argv"] = argv;
  run["assets_path"] =
      TextOrNull(args != nullptr ? STANDIN_FIELD(args, assets_path, nullptr) : nullptr);
  run["icu_data_path"] =
      TextOrNull(args != nullptr ? STANDIN_FIELD(args, icu_data_path, nullptr) : nullptr);
  Json sizes = Json::object();
  // The sizes are the ones the host claims, not compared with the current ones here.
  sizes["project_args"] = args != nullptr ? Json(args->struct_size) : Json(nullptr);
  // The config is a tagged union: `open_gl` holds meaningful data just when `type` says so.
  sizes["open_gl"] = config != nullptr && config->type == kOpenGL
                         ? Json(config->open_gl.struct_size)
                         : Json(nullptr);
  sizes["task_runner"] = platform != nullptr ? Json(platform->struct_size) : Json(nullptr);
  sizes["custom_task_runners"] = runners != nullptr ? Json(runners->struct_size) : Json(nullptr);
  run["struct_sizes"] = sizes;
  // Compares addresses, not identifiers. Two separate descriptions that share identifier 7 give
  // false here, while `one_runner` in HostCallbacks becomes true. The null test keeps two missing
  // descriptions from counting as the same.
  run["same_task_runner"] = platform != nullptr && platform == RenderRunnerOf(args);
  // With null args the members below are left out altogether, rather than written as false.
  if (args == nullptr) return run;
  run["vsync_callback"] = STANDIN_FIELD(args, vsync_callback, nullptr) != nullptr;
  run["log_message_callback"] = STANDIN_FIELD(args, log_message_callback, nullptr) != nullptr;
  run["pre_engine_restart_callback"] =
      STANDIN_FIELD(args, on_pre_engine_restart_callback, nullptr) != nullptr;
  run["semantics_callbacks"] = SemanticsCallbacksOf(args);
  // The engine's value when the record stops short of the field: the VM's default.
  run["dart_old_gen_heap_size"] = STANDIN_FIELD(args, dart_old_gen_heap_size, int64_t{-1});
  run["aot_data"] = STANDIN_FIELD(args, aot_data, nullptr) != nullptr;
  run["view_focus_change_request_callback"] =
      STANDIN_FIELD(args, view_focus_change_request_callback, nullptr) != nullptr;
  run["compute_platform_resolved_locale_callback"] =
      STANDIN_FIELD(args, compute_platform_resolved_locale_callback, nullptr) != nullptr;
  return run;
}

std::expected<HostCallbacks, Refusal> ReadHostCallbacks(size_t version,
                                                        const FlutterRendererConfig* config,
                                                        const FlutterProjectArgs* args,
                                                        void* user_data) {
  // Comes before any record is read, because the layouts relied on below belong to this one
  // version.
  if (version != kEngineApiVersion) {
    return Refuse("unsupported API version " + std::to_string(version), kInvalidLibraryVersion);
  }
  if (config == nullptr) return Refuse("null renderer config");
  if (args == nullptr) return Refuse("null project args");
  // Must precede taking the address of `open_gl`, which is valid data for this renderer type
  // alone.
  if (config->type != kOpenGL) return Refuse("renderer type is not OpenGL");
  const FlutterOpenGLRendererConfig* gl = &config->open_gl;
  HostCallbacks host;
  host.user_data = user_data;
  host.make_current = STANDIN_FIELD(gl, make_current, nullptr);
  host.clear_current = STANDIN_FIELD(gl, clear_current, nullptr);
  host.present = STANDIN_FIELD(gl, present, nullptr);
  host.fbo_callback = STANDIN_FIELD(gl, fbo_callback, nullptr);
  // Read unchecked, as the engine reads them.
  host.fbo_with_frame_info = gl->fbo_with_frame_info_callback;
  host.present_with_info = gl->present_with_info;
  host.populate_existing_damage = gl->populate_existing_damage;
  NoteIfShort(host.short_records, "open_gl", gl->struct_size, sizeof(FlutterOpenGLRendererConfig));
  host.make_resource_current = STANDIN_FIELD(gl, make_resource_current, nullptr);
  host.gl_proc_resolver = STANDIN_FIELD(gl, gl_proc_resolver, nullptr);
  host.texture_frame = STANDIN_FIELD(gl, gl_external_texture_frame_callback, nullptr);
  host.platform_message = STANDIN_FIELD(args, platform_message_callback, nullptr);
  host.semantics_node = STANDIN_FIELD(args, update_semantics_node_callback, nullptr);
  host.semantics_custom_action =
      STANDIN_FIELD(args, update_semantics_custom_action_callback, nullptr);
  // Not every callback copied above is mandatory: make_resource_current, gl_proc_resolver,
  // texture_frame and populate_existing_damage may be null in a successful result.
  if (host.make_current == nullptr) return Refuse("no make_current callback");
  if (host.clear_current == nullptr) return Refuse("no clear_current callback");
  // Exactly one of each pair: with both set the engine cannot tell which one the host means.
  if (host.present == nullptr && host.present_with_info == nullptr) {
    return Refuse("no present callback");
  }
  if (host.present != nullptr && host.present_with_info != nullptr) {
    return Refuse("both present and present_with_info are set");
  }
  if (host.fbo_callback == nullptr && host.fbo_with_frame_info == nullptr) {
    return Refuse("no fbo_callback");
  }
  if (host.fbo_callback != nullptr && host.fbo_with_frame_info != nullptr) {
    return Refuse("both fbo_callback and fbo_with_frame_info_callback are set");
  }
  // The engine takes one way of describing the semantics tree.
  const int semantics_groups =
      (STANDIN_FIELD(args, update_semantics_callback2, nullptr) != nullptr) +
      (STANDIN_FIELD(args, update_semantics_callback, nullptr) != nullptr) +
      (host.semantics_node != nullptr || host.semantics_custom_action != nullptr);
  // Each comparison adds 0 or 1, and the legacy pair counts once. Node plus custom action gives 1
  // and passes; update2 plus node gives 2 and is refused; 0 means no semantics and passes.
  if (semantics_groups > 1) return Refuse("more than one kind of semantics callback");
  if (host.platform_message == nullptr) return Refuse("no platform_message_callback");
  const char* assets = STANDIN_FIELD(args, assets_path, nullptr);
  if (!IsDirectory(assets)) {
    return Refuse("assets_path is not an existing directory: " +
                  std::string(assets != nullptr ? assets : "(null)"));
  }
  // Copied into an owned string. The directory test has already ruled out null, so `assets` can
  // also be used in the kernel file path below.
  host.assets_path = assets;
  const char* icu = STANDIN_FIELD(args, icu_data_path, nullptr);
  if (!IsFile(icu)) {
    return Refuse("icu_data_path is not an existing file: " +
                  std::string(icu != nullptr ? icu : "(null)"));
  }
  host.aot_data = STANDIN_FIELD(args, aot_data, nullptr);
  // Applies in both modes: a handle that AotDataPath does not know is refused even when the run
  // uses the kernel file.
  if (host.aot_data != nullptr && !AotDataPath(host.aot_data)) {
    return Refuse("aot_data was not made by FlutterEngineCreateAOTData or is already collected");
  }
  if (RunsAot()) {
    const std::optional<std::string> library = AotLibrarySwitch(args);
    // The mere presence of the switch conflicts with a handle, whether or not the file it names
    // exists.
    if (host.aot_data != nullptr && library) {
      return Refuse("aot_data and --aot-shared-library-name= together: the engine takes one");
    }
    // `library` is tested first, so its path is read just when a switch was found.
    if (host.aot_data == nullptr && !(library && IsFile(library->c_str()))) {
      return Refuse("ahead-of-time mode needs aot_data or --aot-shared-library-name= naming an "
                    "existing file");
    }
  }
  host.semantics_update2 = STANDIN_FIELD(args, update_semantics_callback2, nullptr);
  host.focus_change_request = STANDIN_FIELD(args, view_focus_change_request_callback, nullptr);
  host.resolve_locale = STANDIN_FIELD(args, compute_platform_resolved_locale_callback, nullptr);
  // Without ahead-of-time code the application is the kernel file of its assets.
  if (!RunsAot() && !IsFile((std::string(assets) + "/kernel_blob.bin").c_str())) {
    return Refuse("not running ahead-of-time code, and the assets directory " +
                  std::string(assets) + " holds no kernel_blob.bin");
  }
  auto platform = ReadRunner(PlatformRunnerOf(args), "platform");
  if (!platform) return std::unexpected(platform.error());
  // A render description that means the platform runner is replaced by null before ReadRunner sees
  // it. Its callbacks are then neither read nor checked: with identifier 5 on both, a render
  // description lacking `post` is accepted and its work goes to the platform runner.
  const FlutterTaskRunnerDescription* render_desc = RenderRunnerOf(args);
  auto render =
      ReadRunner(SameRunner(render_desc, PlatformRunnerOf(args)) ? nullptr : render_desc, "render");
  if (!render) return std::unexpected(render.error());
  host.platform = *platform;
  // With no platform description either, both runners are left with `given` false and `one_runner`
  // is true.
  host.render = render->given ? *render : *platform;
  host.one_runner = !render->given;
  if (const FlutterCustomTaskRunners* runners = RunnersOf(args)) {
    host.thread_priority_setter = runners->thread_priority_setter;  // unchecked
    NoteIfShort(host.short_records, "custom_task_runners", runners->struct_size,
                sizeof(FlutterCustomTaskRunners));
  }
  return host;
}

}  // namespace ferrowind::standin
