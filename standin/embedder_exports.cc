// The engine's C API: each function finds the Engine of its handle and forwards to it. A
// handle that no FlutterEngineRun produced is refused with kInvalidArguments and a line on
// stderr (there is no transcript to write to).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "embedder/embedder_api.h"
#include "standin/engine.h"
#include "standin/engine_clock.h"

namespace {

using ferrowind::standin::Engine;

// Returns null for an unknown handle after reporting it under the name in `call`. The lookup
// compares the handle with the registered engines and does not dereference it, so a null or
// made-up value can be passed in. An engine stays registered after shutdown and is still found
// here; its own methods then refuse the call.
Engine* Find(FlutterEngine handle, const char* call) {
  Engine* engine = Engine::FromHandle(handle);
  if (engine == nullptr) {
    std::string line = std::string("standin: violation unknown-engine: ") + call +
                       " with a handle that FlutterEngineRun never produced\n";
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
  }
  return engine;
}

}  // namespace

extern "C" {

// Ids of the closing records that the engine sends after a batch of semantics nodes or custom
// actions. Hosts compare against them to see that an update is complete.
const int32_t kFlutterSemanticsNodeIdBatchEnd = -1;
const int32_t kFlutterSemanticsCustomActionIdBatchEnd = -1;

// There is no handle to look up yet: this call creates the Engine and writes its handle to
// `engine_out`, and may do so even when a forced result other than success is returned.
FLUTTER_EXPORT FlutterEngineResult FlutterEngineRun(size_t version,
                                                    const FlutterRendererConfig* config,
                                                    const FlutterProjectArgs* args,
                                                    void* user_data, FlutterEngine* engine_out) {
  return Engine::Run(version, config, args, user_data, engine_out);
}

// Blocks until the engine's own threads have ended. The handle stays known, so a second shutdown
// is reported as a call after shutdown, not as an unknown engine.
FLUTTER_EXPORT FlutterEngineResult FlutterEngineShutdown(FlutterEngine engine) {
  Engine* e = Find(engine, "FlutterEngineShutdown");
  return e != nullptr ? e->Shutdown() : kInvalidArguments;
}

FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendWindowMetricsEvent(
    FlutterEngine engine, const FlutterWindowMetricsEvent* event) {
  Engine* e = Find(engine, "FlutterEngineSendWindowMetricsEvent");
  return e != nullptr ? e->SendWindowMetrics(event) : kInvalidArguments;
}

// `events` is an array of `events_count` records. A null array or a count of zero is refused,
// while a timestamp that breaks a rule is recorded and the event still goes through.
FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendPointerEvent(FlutterEngine engine,
                                                                 const FlutterPointerEvent* events,
                                                                 size_t events_count) {
  Engine* e = Find(engine, "FlutterEngineSendPointerEvent");
  return e != nullptr ? e->SendPointer(events, events_count) : kInvalidArguments;
}

FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendPlatformMessage(
    FlutterEngine engine, const FlutterPlatformMessage* message) {
  Engine* e = Find(engine, "FlutterEngineSendPlatformMessage");
  return e != nullptr ? e->SendPlatformMessage(message) : kInvalidArguments;
}

// Makes the handle that a host puts in its own message to receive an answer through
// `data_callback`. It stays valid, even after the answer, until the release call below.
FLUTTER_EXPORT FlutterEngineResult FlutterPlatformMessageCreateResponseHandle(
    FlutterEngine engine, FlutterDataCallback data_callback, void* user_data,
    FlutterPlatformMessageResponseHandle** response_out) {
  Engine* e = Find(engine, "FlutterPlatformMessageCreateResponseHandle");
  return e != nullptr ? e->CreateResponseHandle(data_callback, user_data, response_out)
                      : kInvalidArguments;
}

FLUTTER_EXPORT FlutterEngineResult FlutterPlatformMessageReleaseResponseHandle(
    FlutterEngine engine, FlutterPlatformMessageResponseHandle* response) {
  Engine* e = Find(engine, "FlutterPlatformMessageReleaseResponseHandle");
  return e != nullptr ? e->ReleaseResponseHandle(response) : kInvalidArguments;
}

// Answers a message that the application sent to the host, using the handle from that message.
// Handles made by the create call above belong to the other direction and are refused here.
FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendPlatformMessageResponse(
    FlutterEngine engine, const FlutterPlatformMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length) {
  Engine* e = Find(engine, "FlutterEngineSendPlatformMessageResponse");
  return e != nullptr ? e->SendResponse(handle, data, data_length) : kInvalidArguments;
}

// The three texture calls share one Engine method and pass their own names along, so that a call
// after shutdown is reported under the right one.
FLUTTER_EXPORT FlutterEngineResult FlutterEngineRegisterExternalTexture(FlutterEngine engine,
                                                                        int64_t id) {
  Engine* e = Find(engine, "FlutterEngineRegisterExternalTexture");
  return e != nullptr ? e->TextureCall("FlutterEngineRegisterExternalTexture", id)
                      : kInvalidArguments;
}

FLUTTER_EXPORT FlutterEngineResult FlutterEngineUnregisterExternalTexture(FlutterEngine engine,
                                                                          int64_t id) {
  Engine* e = Find(engine, "FlutterEngineUnregisterExternalTexture");
  return e != nullptr ? e->TextureCall("FlutterEngineUnregisterExternalTexture", id)
                      : kInvalidArguments;
}

FLUTTER_EXPORT FlutterEngineResult FlutterEngineMarkExternalTextureFrameAvailable(
    FlutterEngine engine, int64_t id) {
  Engine* e = Find(engine, "FlutterEngineMarkExternalTextureFrameAvailable");
  return e != nullptr ? e->TextureCall("FlutterEngineMarkExternalTextureFrameAvailable", id)
                      : kInvalidArguments;
}

// The return value says whether the event was accepted. Whether the key was handled comes later
// through `callback`, on the platform thread, and a null callback means that no answer is wanted.
FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendKeyEvent(FlutterEngine engine,
                                                             const FlutterKeyEvent* event,
                                                             FlutterKeyEventCallback callback,
                                                             void* user_data) {
  Engine* e = Find(engine, "FlutterEngineSendKeyEvent");
  return e != nullptr ? e->SendKeyEvent(event, callback, user_data) : kInvalidArguments;
}

// Needs no engine, so it can be called before FlutterEngineRun. Pointer timestamps are checked
// against this clock in nanoseconds, and key data timestamps against the same clock in
// microseconds.
FLUTTER_EXPORT uint64_t FlutterEngineGetCurrentTime(void) {
  return ferrowind::standin::EngineNowNs();
}

// The host calls this with a task it was given through a runner's post callback, on that runner's
// thread. A given task runs once; a repeat is a violation.
FLUTTER_EXPORT FlutterEngineResult FlutterEngineRunTask(FlutterEngine engine,
                                                        const FlutterTask* task) {
  Engine* e = Find(engine, "FlutterEngineRunTask");
  return e != nullptr ? e->RunTask(task) : kInvalidArguments;
}

FLUTTER_EXPORT FlutterEngineResult FlutterEngineUpdateLocales(FlutterEngine engine,
                                                              const FlutterLocale** locales,
                                                              size_t locales_count) {
  Engine* e = Find(engine, "FlutterEngineUpdateLocales");
  return e != nullptr ? e->UpdateLocales(locales, locales_count) : kInvalidArguments;
}

FLUTTER_EXPORT FlutterEngineResult FlutterEngineUpdateSemanticsEnabled(FlutterEngine engine,
                                                                       bool enabled) {
  Engine* e = Find(engine, "FlutterEngineUpdateSemanticsEnabled");
  return e != nullptr ? e->UpdateSemanticsEnabled(enabled) : kInvalidArguments;
}

// `node_id` is 64 bits wide here although nodes are kept with 32-bit ids, so the engine checks the
// range before narrowing it.
FLUTTER_EXPORT FlutterEngineResult FlutterEngineDispatchSemanticsAction(
    FlutterEngine engine, uint64_t node_id, FlutterSemanticsAction action, const uint8_t* data,
    size_t data_length) {
  Engine* e = Find(engine, "FlutterEngineDispatchSemanticsAction");
  return e != nullptr ? e->DispatchSemanticsAction(node_id, action, data, data_length)
                      : kInvalidArguments;
}

FLUTTER_EXPORT bool FlutterEngineRunsAOTCompiledDartCode(void) {
  return ferrowind::standin::RunsAot();
}

}  // extern "C"
