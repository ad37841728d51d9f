// HostCallbacks: what the host handed to FlutterEngineRun, read and checked the way the
// current engine reads and checks it, and the `run` transcript record that describes it.
//
// Fields past a record's `struct_size` read as absent, as the engine does with records of
// older hosts — except the fields the engine reads unchecked (the last three OpenGL
// callbacks, the thread priority setter), which are read at their offsets whatever
// `struct_size` says. A record shorter than its current size where the engine reads such
// fields is listed in `short_records`: with a real engine the bytes after it would be taken
// for callbacks.
//
// Thread safety: pure functions; a HostCallbacks is immutable once read.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "standin/engine_abi.h"

namespace ferrowind::standin {

// One of the host's task runners.
struct Runner {
  bool given = false;
  void* user_data = nullptr;
  BoolCallback runs_on_current_thread = nullptr;
  FlutterTaskRunnerPostTaskCallback post = nullptr;
};

struct HostCallbacks {
  void* user_data = nullptr;
  BoolCallback make_current = nullptr;
  BoolCallback clear_current = nullptr;
  BoolCallback present = nullptr;                     // or present_with_info
  BoolPresentInfoCallback present_with_info = nullptr;  // used when present is null
  UIntCallback fbo_callback = nullptr;                // or fbo_with_frame_info
  UIntFrameInfoCallback fbo_with_frame_info = nullptr;  // used when fbo_callback is null
  FlutterFrameBufferWithDamageCallback populate_existing_damage = nullptr;  // every frame
  void (*thread_priority_setter)(FlutterThreadPriority) = nullptr;  // each engine thread
  BoolCallback make_resource_current = nullptr;
  ProcResolver gl_proc_resolver = nullptr;
  TextureFrameCallback texture_frame = nullptr;
  FlutterPlatformMessageCallback platform_message = nullptr;
  FlutterUpdateSemanticsNodeCallback semantics_node = nullptr;  // may be absent
  FlutterUpdateSemanticsCustomActionCallback semantics_custom_action = nullptr;  // may be absent
  FlutterUpdateSemanticsCallback2 semantics_update2 = nullptr;  // never with the pair above
  FlutterViewFocusChangeRequestCallback focus_change_request = nullptr;
  FlutterComputePlatformResolvedLocaleCallback resolve_locale = nullptr;  // no user data
  FlutterEngineAOTData aot_data = nullptr;  // a live handle of CreateAotData, or null
  Runner platform;
  Runner render;  // the platform runner when the host gave no render runner
  // Platform and render work share one runner: one description, or two with one identifier.
  bool one_runner = true;
  std::string assets_path;
  // "record: struct_size N, current M" for each record read past its struct_size.
  std::vector<std::string> short_records;
};

// Why FlutterEngineRun refuses to start.
struct Refusal {
  FlutterEngineResult result;
  std::string why;
};

// The `run` record's members except `result`: argv, paths, struct sizes, same_task_runner, and
// which optional callbacks and settings the project args carry.
nlohmann::ordered_json DescribeRun(const FlutterRendererConfig* config,
                                   const FlutterProjectArgs* args);

// Checks the version, the records and the mandatory callbacks (exactly one of each present and
// framebuffer pair), the assets and ICU paths, the ahead-of-time code (in ahead-of-time mode:
// live AOT data or the library switch, never both) or the kernel file in the assets
// (otherwise) and the task runners, and copies the callbacks.
std::expected<HostCallbacks, Refusal> ReadHostCallbacks(size_t version,
                                                        const FlutterRendererConfig* config,
                                                        const FlutterProjectArgs* args,
                                                        void* user_data);

// FlutterEngineRunsAOTCompiledDartCode: true when STANDIN_ENGINE_AOT is "1". Any thread.
bool RunsAot();

}  // namespace ferrowind::standin
