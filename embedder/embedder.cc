#include "embedder/embedder.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "embedder/embedder_proxy.h"
#include "internal/bundle/bundle_layout.h"
#include "internal/logline/log_line.h"

namespace ferrowind::embedder {
namespace {

// The process's first command-line argument exactly as it was given (not the resolved
// executable path). Read from the kernel's record of the command line, so the entry point
// need not hand it down.
internal::Expected<std::string> processArgv0() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return internal::Fail("open /proc/self/cmdline: " + std::string(std::strerror(errno)));
  std::string argv0;
  std::getline(in, argv0, '\0');
  if (argv0.empty()) return internal::Fail("the process has no first command-line argument");
  return argv0;
}

// libapp.so in the bundle of argv[0] (beside it, or in lib/ of today's tool's bundles),
// absolute against the working directory.
internal::Expected<std::string> aotLibraryPath() {
  auto argv0 = processArgv0();
  if (!argv0) return std::unexpected(argv0.error());
  std::filesystem::path dir = std::filesystem::path(*argv0).parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::path abs =
      std::filesystem::absolute(internal::aotLibraryIn(dir.string()), ec);
  if (ec) return internal::Fail(ec.message());
  return abs.lexically_normal().string();
}

// Prints to standard output and ends the process at once, without the run sequence's
// clean-up.
[[noreturn]] void fatal(const std::string& text) {
  internal::logText(text);
  std::_Exit(1);
}

// A valid address for an empty byte block: the engine rejects null data only with a
// non-zero size, but an empty message must still carry a pointer.
const uint8_t emptyBlock[1] = {0};

const uint8_t* blockOf(std::span<const uint8_t> bytes) {
  return bytes.empty() ? emptyBlock : bytes.data();
}

// The native start function: builds the renderer configuration and the task runners,
// which only need to live for the duration of the engine call.
Result runFlutter(void* userData, ::FlutterEngine* engineOut, FlutterProjectArgs& args) {
  FlutterRendererConfig config{};
  config.type = kOpenGL;
  config.open_gl.struct_size = sizeof(FlutterOpenGLRendererConfig);
  config.open_gl.make_current = proxy_make_current;
  config.open_gl.clear_current = proxy_clear_current;
  config.open_gl.present = proxy_present;
  config.open_gl.fbo_callback = proxy_fbo_callback;
  config.open_gl.make_resource_current = proxy_make_resource_current;
  config.open_gl.fbo_reset_after_present = false;
  config.open_gl.surface_transformation = nullptr;
  config.open_gl.gl_proc_resolver = proxy_gl_proc_resolver;
  config.open_gl.gl_external_texture_frame_callback = proxy_gl_external_texture_frame_callback;

  FlutterTaskRunnerDescription runner{};
  runner.struct_size = sizeof(FlutterTaskRunnerDescription);
  runner.user_data = userData;
  runner.runs_task_on_current_thread_callback = proxy_runs_task_on_current_thread_callback;
  runner.post_task_callback = proxy_post_task_callback;
  runner.identifier = 0;

  // One description for both runners: platform and raster work both run where the event
  // loop runs tasks, on the main thread.
  FlutterCustomTaskRunners runners{};
  runners.struct_size = sizeof(FlutterCustomTaskRunners);
  runners.platform_task_runner = &runner;
  runners.render_task_runner = &runner;
  args.custom_task_runners = &runners;

  Result result = ::FlutterEngineRun(FLUTTER_ENGINE_VERSION, &config, &args, userData, engineOut);
  args.custom_task_runners = nullptr;
  return result;
}

// A function of the engine library that older libraries lack, or null. Looked up in the
// library that holds FlutterEngineRun, so that no other library's symbol of that name can
// stand in for it; linking against it directly would keep an older library from loading at
// all.
template <typename FnPtr>
FnPtr lookUpEngineFunction(const char* name) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&::FlutterEngineRun), &info) == 0 ||
      info.dli_fname == nullptr) {
    return nullptr;
  }
  // The library is already loaded (the host links it), so this only finds it; the handle
  // is kept for the life of the process, like the library itself.
  void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  return reinterpret_cast<FnPtr>(dlsym(library, name));
}

// The record whose engine runs, for the one engine callback without user data (locale
// resolution). Set before the engine starts, cleared once it has been shut down.
struct runningRecord {
  std::mutex mu;
  FlutterEngine* record = nullptr;  // guarded by mu
};
runningRecord& running() {
  static runningRecord* r = new runningRecord;
  return *r;
}

void setRunning(FlutterEngine* record) {
  std::lock_guard<std::mutex> lock(running().mu);
  running().record = record;
}

std::string textOf(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

}  // namespace

const FlutterLocale* proxy_compute_platform_resolved_locale_callback(
    const FlutterLocale** supported, size_t count) {
  if (supported == nullptr || count == 0) return nullptr;
  // The engine's records, read within their struct_size; entries it left null are kept as
  // empty places so the answer's index still names the engine's record.
  std::vector<Locale> offered;
  offered.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const FlutterLocale* l = supported[i];
    Locale locale;
    auto has = [l](size_t offset) { return l->struct_size >= offset + sizeof(const char*); };
    if (l != nullptr) {
      if (has(offsetof(FlutterLocale, language_code))) locale.Language = textOf(l->language_code);
      if (has(offsetof(FlutterLocale, country_code))) locale.Country = textOf(l->country_code);
      if (has(offsetof(FlutterLocale, script_code))) locale.Script = textOf(l->script_code);
      if (has(offsetof(FlutterLocale, variant_code))) locale.Variant = textOf(l->variant_code);
    }
    offered.push_back(std::move(locale));
  }
  std::lock_guard<std::mutex> lock(running().mu);
  FlutterEngine* e = running().record;
  if (e == nullptr || !e->ResolveLocale) return nullptr;
  const std::optional<size_t> chosen = e->ResolveLocale(offered);
  if (!chosen || *chosen >= count || offered[*chosen].Language.empty()) return nullptr;
  return supported[*chosen];
}

namespace {

// Every outstanding reply box of every record, so that an address handed back by the engine
// is looked up here before it is read. Never destroyed: a reply may arrive while the process
// exits.
struct replyBoxTable {
  std::mutex mu;                             // guards boxes
  std::unordered_set<FlutterEngine::ReplyBox*> boxes;  // guarded by mu; owned here
};

replyBoxTable& replyBoxes() {
  static replyBoxTable* table = new replyBoxTable;
  return *table;
}

// A task handed to the engine's render thread, until it has run or its record is destroyed
// (an engine that shuts down first drops it unrun). Never destroyed, like the reply boxes.
struct renderTask {
  std::function<void()> run;
  const FlutterEngine* owner;
};
struct renderTaskTable {
  std::mutex mu;                           // guards tasks
  std::unordered_set<renderTask*> tasks;   // guarded by mu; owned here
};

renderTaskTable& renderTasks() {
  static renderTaskTable* table = new renderTaskTable;
  return *table;
}

void runRenderTask(void* userData) {
  auto* task = static_cast<renderTask*>(userData);
  {
    renderTaskTable& table = renderTasks();
    std::lock_guard<std::mutex> lock(table.mu);
    if (table.tasks.erase(task) == 0) return;
  }
  std::unique_ptr<renderTask> owned(task);
  owned->run();
}

}  // namespace

FlutterEngine::~FlutterEngine() {
  {
    // A record given up without a shutdown is not asked again.
    std::lock_guard<std::mutex> lock(running().mu);
    if (running().record == this) running().record = nullptr;
  }
  {
    replyBoxTable& table = replyBoxes();
    std::lock_guard<std::mutex> lock(table.mu);
    std::erase_if(table.boxes, [this](ReplyBox* box) {
      if (box->owner != this) return false;
      delete box;
      return true;
    });
  }
  renderTaskTable& table = renderTasks();
  std::lock_guard<std::mutex> lock(table.mu);
  std::erase_if(table.tasks, [this](renderTask* task) {
    if (task->owner != this) return false;
    delete task;
    return true;
  });
}

bool EngineHasNextFrameCallback() {
  return lookUpEngineFunction<FlutterEngineSetNextFrameCallbackFnPtr>(
             "FlutterEngineSetNextFrameCallback") != nullptr;
}

std::unique_ptr<FlutterEngine> NewFlutterEngine() { return std::make_unique<FlutterEngine>(); }

uint64_t FlutterEngineGetCurrentTime() { return ::FlutterEngineGetCurrentTime(); }

Result FlutterEngine::Run(void* userData, const std::vector<std::string>& aotVmArguments,
                          const std::vector<std::string>& switches) {
  std::vector<std::string> commandLine;
  commandLine.emplace_back("ferrowind");

  sendKeyEvent = lookUpEngineFunction<FlutterEngineSendKeyEventFnPtr>("FlutterEngineSendKeyEvent");
  notifyDisplayUpdate = lookUpEngineFunction<FlutterEngineNotifyDisplayUpdateFnPtr>(
      "FlutterEngineNotifyDisplayUpdate");
  sendViewFocusEvent = lookUpEngineFunction<FlutterEngineSendViewFocusEventFnPtr>(
      "FlutterEngineSendViewFocusEvent");
  updateAccessibilityFeatures = lookUpEngineFunction<FlutterEngineUpdateAccessibilityFeaturesFnPtr>(
      "FlutterEngineUpdateAccessibilityFeatures");
  hasViews = lookUpEngineFunction<FlutterEngineAddViewFnPtr>("FlutterEngineAddView") != nullptr;
  sendSemanticsAction = lookUpEngineFunction<FlutterEngineSendSemanticsActionFnPtr>(
      "FlutterEngineSendSemanticsAction");
  createAOTData =
      lookUpEngineFunction<FlutterEngineCreateAOTDataFnPtr>("FlutterEngineCreateAOTData");
  collectAOTData =
      lookUpEngineFunction<FlutterEngineCollectAOTDataFnPtr>("FlutterEngineCollectAOTData");
  setNextFrameCallback = lookUpEngineFunction<FlutterEngineSetNextFrameCallbackFnPtr>(
      "FlutterEngineSetNextFrameCallback");
  postRenderThreadTask = lookUpEngineFunction<FlutterEnginePostRenderThreadTaskFnPtr>(
      "FlutterEnginePostRenderThreadTask");

  if (::FlutterEngineRunsAOTCompiledDartCode()) {
    size_t first = 0;
    while (first < aotVmArguments.size() && aotVmArguments[first].empty()) ++first;
    commandLine.insert(commandLine.end(),
                       aotVmArguments.begin() + static_cast<std::ptrdiff_t>(first),
                       aotVmArguments.end());
    auto path = aotLibraryPath();
    if (!path) fatal("Failed to resolve AOT snapshot file: " + path.error().text() + "\n");
    struct stat st;
    if (::stat(path->c_str(), &st) != 0 && errno == ENOENT) {
      fatal("Failed to find AOT snapshot file in " + *path + ": stat " + *path + ": " +
            std::strerror(ENOENT));
    }
    // Any other status error is the engine's to judge.
    if (createAOTData != nullptr && collectAOTData != nullptr) {
      // A current engine wants the library as data, not as a switch (both are refused).
      FlutterEngineAOTDataSource source{};
      source.type = kFlutterEngineAOTDataSourceTypeElfPath;
      source.elf_path = path->c_str();
      FlutterEngineAOTData data = nullptr;
      const Result made = createAOTData(&source, &data);
      if (made != kSuccess || data == nullptr) {
        fatal("Failed to find AOT snapshot file in " + *path +
              ": engine.CreateAOTData() returned result code " + std::to_string(made));
      }
      aotData = data;
    } else {
      commandLine.push_back("--aot-shared-library-name=" + *path);
    }
  }
  commandLine.insert(commandLine.end(), switches.begin(), switches.end());

  // The engine reads the texts only during the call: the strings already hold them
  // NUL-terminated, so they are lent, not copied.
  std::vector<const char*> argv;
  argv.reserve(commandLine.size());
  for (const std::string& arg : commandLine) argv.push_back(arg.c_str());

  FlutterProjectArgs args{};
  args.struct_size = sizeof(FlutterProjectArgs);
  args.assets_path = AssetsPath.c_str();
  args.icu_data_path = IcuDataPath.c_str();
  args.command_line_argc = static_cast<int>(argv.size());
  args.command_line_argv = argv.data();
  args.platform_message_callback = proxy_platform_message_callback;
  // The engine takes one group of semantics callbacks; the whole updates carry heading
  // levels, identifiers and tooltips, and come with the per-view action call.
  if (UsesWholeSemanticsUpdates()) {
    args.update_semantics_callback2 = proxy_update_semantics_callback2;
  } else {
    args.update_semantics_node_callback = proxy_update_semantics_node_callback;
    args.update_semantics_custom_action_callback = proxy_update_semantics_custom_action_callback;
  }
  args.aot_data = aotData;
  args.compute_platform_resolved_locale_callback = proxy_compute_platform_resolved_locale_callback;
  if (SupportsViewFocus()) {
    args.view_focus_change_request_callback = proxy_view_focus_change_request_callback;
  }
  // No log_tag: the engine's own ("flutter") is the one the Flutter tool's log readers know.
  args.log_message_callback = proxy_log_message_callback;
  args.on_pre_engine_restart_callback = proxy_on_pre_engine_restart_callback;
  if (VsyncRequest) args.vsync_callback = proxy_vsync_callback;
  // The VM's own limit for the old generation; 0 would mean none at all.
  args.dart_old_gen_heap_size = -1;

  setRunning(this);
  Result result = runFlutter(userData, &Engine, args);
  if (Engine == nullptr) {
    setRunning(nullptr);
    collectAot();
    return kInvalidArguments;
  }
  return result;
}

void FlutterEngine::collectAot() {
  if (aotData == nullptr) return;
  if (Result r = collectAOTData(aotData); r != kSuccess) {
    internal::logLine("ferrowind: engine.CollectAOTData() returned result code " +
                      std::to_string(r));
  }
  aotData = nullptr;
}

Result FlutterEngine::Shutdown() {
  Result result;
  {
    std::lock_guard<std::mutex> lock(sync);
    closed = true;
    result = ::FlutterEngineShutdown(Engine);
  }
  // The engine no longer calls back nor reads its AOT data.
  setRunning(nullptr);
  collectAot();
  return result;
}

Result FlutterEngine::SendPointerEvent(const PointerEvent& event) {
  FlutterPointerEvent e{};
  e.struct_size = sizeof(FlutterPointerEvent);
  e.phase = static_cast<FlutterPointerPhase>(event.Phase);
  // Microseconds: the engine and the framework read pointer times so, and fling velocities
  // come out of their differences.
  e.timestamp = static_cast<size_t>(FlutterEngineGetCurrentTime() / 1000);
  e.x = event.X;
  e.y = event.Y;
  e.device = 0;
  e.signal_kind = static_cast<FlutterPointerSignalKind>(event.SignalKind);
  e.scroll_delta_x = event.ScrollDeltaX;
  e.scroll_delta_y = event.ScrollDeltaY;
  e.device_kind = kFlutterPointerDeviceKindMouse;
  e.buttons = event.Buttons;
  e.view_id = 0;
  return ::FlutterEngineSendPointerEvent(Engine, &e, 1);
}

Result FlutterEngine::SendKeyEvent(const KeyEvent& event, FlutterKeyEventCallback callback,
                                   void* userData) {
  if (sendKeyEvent == nullptr) return kInvalidArguments;
  FlutterKeyEvent e{};
  e.struct_size = sizeof(FlutterKeyEvent);
  e.timestamp = static_cast<double>(FlutterEngineGetCurrentTime()) / 1000.0;
  e.type = static_cast<FlutterKeyEventType>(event.Type);
  e.physical = event.Physical;
  e.logical = event.Logical;
  e.character = event.Character ? event.Character->c_str() : nullptr;
  e.synthesized = event.Synthesized;
  e.device_type = kFlutterKeyEventDeviceTypeKeyboard;
  return sendKeyEvent(Engine, &e, callback, userData);
}

Result FlutterEngine::SendWindowMetricsEvent(const WindowMetricsEvent& event) {
  FlutterWindowMetricsEvent e{};
  e.struct_size = sizeof(FlutterWindowMetricsEvent);
  e.width = static_cast<size_t>(event.Width);
  e.height = static_cast<size_t>(event.Height);
  e.pixel_ratio = event.PixelRatio;
  // An engine that was never told of displays knows none by id: naming one would point the
  // framework at a display it cannot find.
  e.display_id = SupportsDisplays() ? event.DisplayId : 0;
  e.view_id = 0;
  return ::FlutterEngineSendWindowMetricsEvent(Engine, &e);
}

Result FlutterEngine::NotifyDisplayUpdate(const std::vector<Display>& displays) {
  if (notifyDisplayUpdate == nullptr || displays.empty()) return kInvalidArguments;
  // Full records: the engine's check for duplicate ids steps by its own record size.
  std::vector<FlutterEngineDisplay> records(displays.size());
  for (size_t i = 0; i < displays.size(); ++i) {
    FlutterEngineDisplay& d = records[i];
    d = FlutterEngineDisplay{};
    d.struct_size = sizeof(FlutterEngineDisplay);
    d.display_id = displays[i].Id;
    d.single_display = false;
    d.refresh_rate = displays[i].RefreshRate;
    d.width = displays[i].Width;
    d.height = displays[i].Height;
    d.device_pixel_ratio = displays[i].PixelRatio;
  }
  return notifyDisplayUpdate(Engine, kFlutterEngineDisplaysUpdateTypeStartup, records.data(),
                             records.size());
}

Result FlutterEngine::SendViewFocusEvent(bool focused, int32_t direction) {
  if (sendViewFocusEvent == nullptr) return kInvalidArguments;
  FlutterViewFocusEvent e{};
  e.struct_size = sizeof(FlutterViewFocusEvent);
  e.view_id = 0;
  e.state = focused ? kFocused : kUnfocused;
  e.direction = static_cast<FlutterViewFocusDirection>(direction);
  return sendViewFocusEvent(Engine, &e);
}

Result FlutterEngine::UpdateAccessibilityFeatures(uint32_t features) {
  if (updateAccessibilityFeatures == nullptr) return kInvalidArguments;
  return updateAccessibilityFeatures(Engine, static_cast<FlutterAccessibilityFeature>(features));
}

Result FlutterEngine::UpdateSystemLocale(const std::vector<Locale>& locales) {
  std::vector<FlutterLocale> records(locales.size());
  std::vector<const FlutterLocale*> list;
  list.reserve(locales.size());
  for (size_t i = 0; i < locales.size(); ++i) {
    FlutterLocale& r = records[i];
    r.struct_size = sizeof(FlutterLocale);
    r.language_code = locales[i].Language.c_str();
    r.country_code = locales[i].Country.c_str();
    r.script_code = locales[i].Script.c_str();
    r.variant_code = locales[i].Variant.empty() ? nullptr : locales[i].Variant.c_str();
    list.push_back(&r);
  }
  return ::FlutterEngineUpdateLocales(Engine, list.data(), list.size());
}

Result FlutterEngine::SendPlatformMessage(const PlatformMessage& message) {
  std::lock_guard<std::mutex> lock(sync);
  if (closed) return ResultEngineClosed;
  // The engine copies what it keeps before returning, so the caller's message is lent as it
  // is; nothing is copied under the lock.
  FlutterPlatformMessage m{};
  m.struct_size = sizeof(FlutterPlatformMessage);
  m.channel = message.Channel.c_str();
  m.message = blockOf(message.Message);
  m.message_size = message.Message.size();
  m.response_handle =
      reinterpret_cast<const FlutterPlatformMessageResponseHandle*>(message.ResponseHandle);
  return ::FlutterEngineSendPlatformMessage(Engine, &m);
}

Result FlutterEngine::SendPlatformMessageResponse(PlatformMessageResponseHandle handle,
                                                  std::span<const uint8_t> reply) {
  return ::FlutterEngineSendPlatformMessageResponse(
      Engine, reinterpret_cast<const FlutterPlatformMessageResponseHandle*>(handle), blockOf(reply),
      reply.size());
}

Result FlutterEngine::RunTask(const FlutterTask& task) {
  return ::FlutterEngineRunTask(Engine, &task);
}

namespace {

// The native reply-handle function: the engine calls the reply entry point with `box`.
Result createMessageResponseHandle(::FlutterEngine engine, void* box,
                                   FlutterPlatformMessageResponseHandle** handleOut) {
  return ::FlutterPlatformMessageCreateResponseHandle(engine, proxy_desktop_binary_reply, box,
                                                      handleOut);
}

}  // namespace

internal::Expected<PlatformMessageResponseHandle>
FlutterEngine::CreatePlatformMessageResponseHandle(DataCallback* callback) {
  auto box = std::make_unique<ReplyBox>(ReplyBox{callback, this});
  {
    replyBoxTable& table = replyBoxes();
    std::lock_guard<std::mutex> lock(table.mu);
    table.boxes.insert(box.get());
  }
  FlutterPlatformMessageResponseHandle* handle = nullptr;
  Result result;
  {
    std::lock_guard<std::mutex> lock(sync);
    result = closed ? ResultEngineClosed : createMessageResponseHandle(Engine, box.get(), &handle);
  }
  if (result != kSuccess) {
    takeReplyBox(box.get());  // the engine will never answer it; unique_ptr frees it
    return internal::Fail("failed to create a response handle");
  }
  box.release();  // owned by replyBoxes until the reply is delivered
  return reinterpret_cast<PlatformMessageResponseHandle>(handle);
}

bool FlutterEngine::takeReplyBox(ReplyBox* box) {
  replyBoxTable& table = replyBoxes();
  std::lock_guard<std::mutex> lock(table.mu);
  return table.boxes.erase(box) > 0;
}

void FlutterEngine::ReleasePlatformMessageResponseHandle(PlatformMessageResponseHandle handle) {
  Result result;
  {
    std::lock_guard<std::mutex> lock(sync);
    if (closed) return;
    result = ::FlutterPlatformMessageReleaseResponseHandle(
        Engine, reinterpret_cast<FlutterPlatformMessageResponseHandle*>(handle));
  }
  if (result != kSuccess)
    internal::logText("ferrowind: failed to collect platform response message handle");
}

Result FlutterEngine::UpdateSemanticsEnabled(bool enabled) {
  return ::FlutterEngineUpdateSemanticsEnabled(Engine, enabled);
}

Result FlutterEngine::DispatchSemanticsAction(uint64_t nodeId, FlutterSemanticsAction action,
                                              std::span<const uint8_t> data) {
  if (sendSemanticsAction != nullptr) {
    FlutterSendSemanticsActionInfo info{};
    info.struct_size = sizeof(FlutterSendSemanticsActionInfo);
    info.view_id = 0;
    info.node_id = nodeId;
    info.action = action;
    info.data = data.empty() ? nullptr : data.data();
    info.data_length = data.size();
    return sendSemanticsAction(Engine, &info);
  }
  return ::FlutterEngineDispatchSemanticsAction(Engine, nodeId, action,
                                                data.empty() ? nullptr : data.data(), data.size());
}

Result FlutterEngine::OnVsync(intptr_t baton, uint64_t startNanos, uint64_t targetNanos) {
  return ::FlutterEngineOnVsync(Engine, baton, startNanos, targetNanos);
}

Result FlutterEngine::SetNextFrameCallback(VoidCallback callback, void* userData) {
  if (setNextFrameCallback == nullptr) return kInvalidArguments;
  return setNextFrameCallback(Engine, callback, userData);
}

Result FlutterEngine::PostRenderThreadTask(std::function<void()> task) {
  if (postRenderThreadTask == nullptr) return kInvalidArguments;
  auto box = std::make_unique<renderTask>(renderTask{std::move(task), this});
  renderTaskTable& table = renderTasks();
  {
    std::lock_guard<std::mutex> lock(table.mu);
    table.tasks.insert(box.get());
  }
  const Result result = postRenderThreadTask(Engine, runRenderTask, box.get());
  std::lock_guard<std::mutex> lock(table.mu);
  if (result != kSuccess) {
    table.tasks.erase(box.get());  // never to run; unique_ptr frees it
    return result;
  }
  box.release();  // owned by the table until it runs
  return result;
}

Result FlutterEngine::RegisterExternalTexture(int64_t textureId) {
  return ::FlutterEngineRegisterExternalTexture(Engine, textureId);
}

Result FlutterEngine::MarkExternalTextureFrameAvailable(int64_t textureId) {
  return ::FlutterEngineMarkExternalTextureFrameAvailable(Engine, textureId);
}

Result FlutterEngine::UnregisterExternalTexture(int64_t textureId) {
  return ::FlutterEngineUnregisterExternalTexture(Engine, textureId);
}

}  // namespace ferrowind::embedder
