// The engine's C API: each function finds the Engine of its handle and forwards to it. A
// handle that no FlutterEngineRun produced is refused with kInvalidArguments and a line on
// stderr (there is no transcript to write to).
//
// Built a second time with STANDIN_OLDER_RELEASE=1 as the library of a 2020 engine, which
// lacks every export marked below: a host must find out at run time and do without them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "standin/aot_data.h"
#include "standin/engine.h"
#include "standin/engine_abi.h"
#include "standin/engine_clock.h"

// The functions have C linkage, so they keep their plain names although they are defined
// in the stand-in's namespace, where its own declarations of the records live.
#define STANDIN_EXPORT __attribute__((visibility("default")))

namespace ferrowind::standin {
namespace {

// Resolves a host's handle through Engine::FromHandle, which compares it with the registered
// engines and does not dereference it, so a stale or made-up value gives null here. An engine
// stays registered after its shutdown, so its handle is still found and the engine's own methods
// then refuse the call. `call` is the name put into the message.
Engine* Find(FlutterEngine handle, const char* call) {
  Engine* engine = Engine::FromHandle(handle);
  if (engine == nullptr) {
    // Built whole before writing, so that one fwrite carries the line and output of other threads
    // cannot fall into the middle of it.
    std::string line = std::string("standin: violation unknown-engine: ") + call +
                       " with a handle that FlutterEngineRun never produced\n";
    fwrite(line.data(), 1, line.size(), stderr);
    // Flushed at once because a host may have given stderr a buffer, and the line should be out
    // before whatever the host does next.
    fflush(stderr);
  }
  return engine;
}

}  // namespace

extern "C" {

// A const at namespace scope has internal linkage in C++, even inside an extern "C" block.
// Declaring both ids extern first gives the definitions below external linkage and default
// visibility; without these declarations a host could not look the symbols up.
STANDIN_EXPORT extern const int32_t kFlutterSemanticsNodeIdBatchEnd;
STANDIN_EXPORT extern const int32_t kFlutterSemanticsCustomActionIdBatchEnd;
// Both ids have the value that Engine::PostSemantics puts into the closing record of a batch, so a
// host that compares an id with these constants recognises the end of the batch.
const int32_t kFlutterSemanticsNodeIdBatchEnd = kSemanticsBatchEndId;
const int32_t kFlutterSemanticsCustomActionIdBatchEnd = kSemanticsBatchEndId;

// There is no handle to look up yet: Engine::Run makes the engine, registers it and stores the
// handle through engine_out. Run also does its own reporting of what it refuses.
STANDIN_EXPORT FlutterEngineResult FlutterEngineRun(size_t version,
                                                    const FlutterRendererConfig* config,
                                                    const FlutterProjectArgs* args,
                                                    void* user_data, FlutterEngine* engine_out) {
#if STANDIN_OLDER_RELEASE
  // The release record steers behaviour, such as the legacy semantics node size and whether
  // display ids are checked. The set of exported symbols is chosen separately, by the #if blocks
  // here, so the two have to be kept in step.
  return Engine::Run(version, config, args, user_data, engine_out, kOlderRelease);
#else
  return Engine::Run(version, config, args, user_data, engine_out);
#endif
}

// The engine stays registered, so a second call with the same handle is found again and is
// reported by the engine as a call after shutdown, not here as an unknown handle.
STANDIN_EXPORT FlutterEngineResult FlutterEngineShutdown(FlutterEngine engine) {
  Engine* e = Find(engine, "FlutterEngineShutdown");
  return e != nullptr ? e->Shutdown() : kInvalidArguments;
}

// A null event is passed on: the engine refuses it after its shutdown and thread checks, so a
// breach of those is still reported.
STANDIN_EXPORT FlutterEngineResult FlutterEngineSendWindowMetricsEvent(
    FlutterEngine engine, const FlutterWindowMetricsEvent* event) {
  Engine* e = Find(engine, "FlutterEngineSendWindowMetricsEvent");
  return e != nullptr ? e->SendWindowMetrics(event) : kInvalidArguments;
}

// The pointer must go on untouched, because the engine steps through the array by each element's
// struct_size and not by sizeof of its own record.
STANDIN_EXPORT FlutterEngineResult FlutterEngineSendPointerEvent(FlutterEngine engine,
                                                                 const FlutterPointerEvent* events,
                                                                 size_t events_count) {
  Engine* e = Find(engine, "FlutterEngineSendPointerEvent");
  return e != nullptr ? e->SendPointer(events, events_count) : kInvalidArguments;
}

STANDIN_EXPORT FlutterEngineResult FlutterEngineSendPlatformMessage(
    FlutterEngine engine, const FlutterPlatformMessage* message) {
  Engine* e = Find(engine, "FlutterEngineSendPlatformMessage");
  return e != nullptr ? e->SendPlatformMessage(message) : kInvalidArguments;
}

// With an unknown engine *response_out is left as it was, so a host must look at the result before
// it uses the handle.
STANDIN_EXPORT FlutterEngineResult FlutterPlatformMessageCreateResponseHandle(
    FlutterEngine engine, FlutterDataCallback data_callback, void* user_data,
    FlutterPlatformMessageResponseHandle** response_out) {
  Engine* e = Find(engine, "FlutterPlatformMessageCreateResponseHandle");
  return e != nullptr ? e->CreateResponseHandle(data_callback, user_data, response_out)
                      : kInvalidArguments;
}

// Releasing removes the handle from the engine's table. A message already sent with it holds its
// own copy of the callback and still gets its reply.
STANDIN_EXPORT FlutterEngineResult FlutterPlatformMessageReleaseResponseHandle(
    FlutterEngine engine, FlutterPlatformMessageResponseHandle* response) {
  Engine* e = Find(engine, "FlutterPlatformMessageReleaseResponseHandle");
  return e != nullptr ? e->ReleaseResponseHandle(response) : kInvalidArguments;
}

// Answers a message that the engine sent to the host. These handles are kept apart from those that
// FlutterPlatformMessageCreateResponseHandle makes, so one of the latter is refused here as
// unknown.
STANDIN_EXPORT FlutterEngineResult FlutterEngineSendPlatformMessageResponse(
    FlutterEngine engine, const FlutterPlatformMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length) {
  Engine* e = Find(engine, "FlutterEngineSendPlatformMessageResponse");
  return e != nullptr ? e->SendResponse(handle, data, data_length) : kInvalidArguments;
}

// Shares Engine::TextureCall with the mark call below, which is why the name goes along for the
// reports. The id has no effect there: images are fetched when the application asks for a texture
// in a frame.
STANDIN_EXPORT FlutterEngineResult FlutterEngineRegisterExternalTexture(FlutterEngine engine,
                                                                        int64_t id) {
  Engine* e = Find(engine, "FlutterEngineRegisterExternalTexture");
  return e != nullptr ? e->TextureCall("FlutterEngineRegisterExternalTexture", id)
                      : kInvalidArguments;
}

// Unlike registering, this changes state: it queues the removal of the texture's last image behind
// the frames already posted.
STANDIN_EXPORT FlutterEngineResult FlutterEngineUnregisterExternalTexture(FlutterEngine engine,
                                                                          int64_t id) {
  Engine* e = Find(engine, "FlutterEngineUnregisterExternalTexture");
  return e != nullptr ? e->UnregisterTexture(id) : kInvalidArguments;
}

// Asks for no frame by itself; after the shutdown and thread checks TextureCall answers success.
STANDIN_EXPORT FlutterEngineResult FlutterEngineMarkExternalTextureFrameAvailable(
    FlutterEngine engine, int64_t id) {
  Engine* e = Find(engine, "FlutterEngineMarkExternalTextureFrameAvailable");
  return e != nullptr ? e->TextureCall("FlutterEngineMarkExternalTextureFrameAvailable", id)
                      : kInvalidArguments;
}

#if !STANDIN_OLDER_RELEASE
// Left out of the older build, so a lookup of the symbol fails there and a host has to manage with
// raw key messages alone.
STANDIN_EXPORT FlutterEngineResult FlutterEngineSendKeyEvent(FlutterEngine engine,
                                                             const FlutterKeyEvent* event,
                                                             FlutterKeyEventCallback callback,
                                                             void* user_data) {
  Engine* e = Find(engine, "FlutterEngineSendKeyEvent");
  return e != nullptr ? e->SendKeyEvent(event, callback, user_data) : kInvalidArguments;
}
#endif

// Takes no handle because the clock belongs to no engine. Task targets and vsync times are
// nanoseconds on this clock, while pointer and key timestamps are compared with it in
// microseconds, that is, divided by 1000.
STANDIN_EXPORT uint64_t FlutterEngineGetCurrentTime(void) {
  return EngineNowNs();
}

// The task has to be the record given to the runner's post callback: its runner and its id are
// both checked.
STANDIN_EXPORT FlutterEngineResult FlutterEngineRunTask(FlutterEngine engine,
                                                        const FlutterTask* task) {
  Engine* e = Find(engine, "FlutterEngineRunTask");
  return e != nullptr ? e->RunTask(task) : kInvalidArguments;
}

STANDIN_EXPORT FlutterEngineResult FlutterEngineUpdateLocales(FlutterEngine engine,
                                                              const FlutterLocale** locales,
                                                              size_t locales_count) {
  Engine* e = Find(engine, "FlutterEngineUpdateLocales");
  return e != nullptr ? e->UpdateLocales(locales, locales_count) : kInvalidArguments;
}

// Turning semantics off also makes the engine forget the ids of the tree, so actions are refused
// until the application has sent a new one.
STANDIN_EXPORT FlutterEngineResult FlutterEngineUpdateSemanticsEnabled(FlutterEngine engine,
                                                                       bool enabled) {
  Engine* e = Find(engine, "FlutterEngineUpdateSemanticsEnabled");
  return e != nullptr ? e->UpdateSemanticsEnabled(enabled) : kInvalidArguments;
}

// The older form, which has no view id; the engine records such an action without one.
STANDIN_EXPORT FlutterEngineResult FlutterEngineDispatchSemanticsAction(
    FlutterEngine engine, uint64_t node_id, FlutterSemanticsAction action, const uint8_t* data,
    size_t data_length) {
  Engine* e = Find(engine, "FlutterEngineDispatchSemanticsAction");
  return e != nullptr ? e->DispatchSemanticsAction(node_id, action, data, data_length)
                      : kInvalidArguments;
}

// The baton is the number that the vsync callback received, and it can be answered once. Both
// times are nanoseconds on the clock of FlutterEngineGetCurrentTime.
STANDIN_EXPORT FlutterEngineResult FlutterEngineOnVsync(FlutterEngine engine, intptr_t baton,
                                                        uint64_t frame_start_time_nanos,
                                                        uint64_t frame_target_time_nanos) {
  Engine* e = Find(engine, "FlutterEngineOnVsync");
  return e != nullptr ? e->OnVsync(baton, frame_start_time_nanos, frame_target_time_nanos)
                      : kInvalidArguments;
}

#if !STANDIN_OLDER_RELEASE
STANDIN_EXPORT FlutterEngineResult FlutterEngineSendSemanticsAction(
    FlutterEngine engine, const FlutterSendSemanticsActionInfo* info) {
  Engine* e = Find(engine, "FlutterEngineSendSemanticsAction");
  return e != nullptr ? e->SendSemanticsAction(info) : kInvalidArguments;
}

// Needs no engine, because the data is made before a run and handed over in the project arguments.
STANDIN_EXPORT FlutterEngineResult FlutterEngineCreateAOTData(
    const FlutterEngineAOTDataSource* source, FlutterEngineAOTData* data_out) {
  return CreateAotData(source, data_out);
}

// Goes through Engine rather than straight to the data, because the registered engines must be
// searched for one that still runs on it.
STANDIN_EXPORT FlutterEngineResult FlutterEngineCollectAOTData(FlutterEngineAOTData data) {
  return Engine::CollectAotData(data);
}
#endif

// The same answer decides in Engine::Run whether a VM service line is printed.
STANDIN_EXPORT bool FlutterEngineRunsAOTCompiledDartCode(void) {
  return RunsAot();
}

#if !STANDIN_OLDER_RELEASE
STANDIN_EXPORT FlutterEngineResult FlutterEngineNotifyDisplayUpdate(
    FlutterEngine engine, FlutterEngineDisplaysUpdateType update_type,
    const FlutterEngineDisplay* displays, size_t display_count) {
  Engine* e = Find(engine, "FlutterEngineNotifyDisplayUpdate");
  return e != nullptr ? e->NotifyDisplayUpdate(update_type, displays, display_count)
                      : kInvalidArguments;
}

STANDIN_EXPORT FlutterEngineResult FlutterEngineSendViewFocusEvent(
    FlutterEngine engine, const FlutterViewFocusEvent* event) {
  Engine* e = Find(engine, "FlutterEngineSendViewFocusEvent");
  return e != nullptr ? e->SendViewFocusEvent(event) : kInvalidArguments;
}
#endif

STANDIN_EXPORT FlutterEngineResult FlutterEngineUpdateAccessibilityFeatures(
    FlutterEngine engine, FlutterAccessibilityFeature features) {
  Engine* e = Find(engine, "FlutterEngineUpdateAccessibilityFeatures");
  return e != nullptr ? e->UpdateAccessibilityFeatures(features) : kInvalidArguments;
}

#if !STANDIN_OLDER_RELEASE
// One call covers one frame: the engine drops the callback after the next frame that was presented
// and runs it on the platform thread.
STANDIN_EXPORT FlutterEngineResult FlutterEngineSetNextFrameCallback(FlutterEngine engine,
                                                                     VoidCallback callback,
                                                                     void* user_data) {
  Engine* e = Find(engine, "FlutterEngineSetNextFrameCallback");
  return e != nullptr ? e->SetNextFrameCallback(callback, user_data) : kInvalidArguments;
}

// The work is queued behind a frame that is still waiting for its start time, so it cannot
// overtake that frame.
STANDIN_EXPORT FlutterEngineResult FlutterEnginePostRenderThreadTask(FlutterEngine engine,
                                                                     VoidCallback callback,
                                                                     void* user_data) {
  Engine* e = Find(engine, "FlutterEnginePostRenderThreadTask");
  return e != nullptr ? e->PostRenderThreadTask(callback, user_data) : kInvalidArguments;
}

// Exported as a current engine does, so that a host can tell it from an older one. The
// stand-in shows the implicit view alone and adds none.
STANDIN_EXPORT FlutterEngineResult FlutterEngineAddView(FlutterEngine engine,
                                                        const FlutterAddViewInfo*) {
  // Called for its report on an unknown handle; its result is not needed, as the answer is the
  // same for a known one.
  Find(engine, "FlutterEngineAddView");
  return kInvalidArguments;
}
#endif

}  // extern "C"
}  // namespace ferrowind::standin
