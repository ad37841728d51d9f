// FlutterEngine: the host-side record of one running engine, and every call the host makes
// into the engine library through it (start, shutdown, input, metrics, locale, platform
// messages in both directions, reply handles, tasks, external textures).
//
// Thread safety: the function fields and the paths are written by the main thread before
// `Run` and only read afterwards, so reading them needs no lock. `closed` is guarded by
// `sync`, which `Shutdown`, `SendPlatformMessage` and the two reply-handle calls take (each
// for the duration of its one engine call); those three may be made from any thread, every
// other operation only on the main thread. The engine calls the function fields through the entry points of
// embedder_proxy.h, on the threads stated there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "embedder/embedder_api.h"
#include "embedder/semantics_node.h"
#include "internal/bytes.h"
#include "internal/errors/failure.h"

namespace ferrowind::embedder {

// 0 to 3 are the engine's FlutterEngineResult values, passed through unchanged.
using Result = int32_t;
// The host's own result: a platform message refused because the engine was shut down.
inline constexpr Result ResultEngineClosed = -1;

// The engine's opaque reply handle as a machine word; 0 means no reply is expected.
using PlatformMessageResponseHandle = uintptr_t;

// One platform message, in either direction. Plain value; no thread rules of its own.
struct PlatformMessage {
  std::string Channel;
  internal::Bytes Message;
  PlatformMessageResponseHandle ResponseHandle = 0;

  bool ExpectsResponse() const { return ResponseHandle != 0; }
};

// One mouse event; Phase, SignalKind and Buttons carry the engine's enum and bit values.
struct PointerEvent {
  int32_t Phase = 0;
  double X = 0, Y = 0;
  int32_t SignalKind = 0;
  double ScrollDeltaX = 0, ScrollDeltaY = 0;
  int64_t Buttons = 0;
};

// The drawing area in physical pixels, the physical pixels per logical pixel, and the
// display it is on (one announced with `NotifyDisplayUpdate`).
struct WindowMetricsEvent {
  int64_t Width = 0, Height = 0;
  double PixelRatio = 0;
  FlutterEngineDisplayId DisplayId = 0;
};

// One monitor as the engine is told of it: a stable id, its refresh rate, its size in
// physical pixels and its pixel ratio.
struct Display {
  FlutterEngineDisplayId Id = 0;
  double RefreshRate = 0;
  size_t Width = 0, Height = 0;
  double PixelRatio = 1;

  friend bool operator==(const Display&, const Display&) = default;
};

// One key data event; Type carries the engine's FlutterKeyEventType value. The record
// size, the time and the device type are filled in when it is sent. Physical and Logical
// are both 0 only in the empty event.
struct KeyEvent {
  int32_t Type = kFlutterKeyEventTypeDown;
  uint64_t Physical = 0, Logical = 0;
  std::optional<std::string> Character;  // UTF-8; none for up events and keys typing nothing
  bool Synthesized = false;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// One locale as the engine takes it: language, and optionally country, script and variant
// (empty: none). Plain value.
struct Locale {
  std::string Language, Country, Script, Variant;
  friend bool operator==(const Locale&, const Locale&) = default;
};

// Receives the reply bytes of a message sent with a reply handle. Called once, on the
// thread on which the engine delivers replies (the main thread, inside an engine task).
struct DataCallback {
  std::function<void(internal::Bytes)> Handle;
};

// The frame of an external texture, as the host hands it to the engine: the pixel buffer's
// own size, so that the engine does not stretch a frame of another size.
struct FlutterOpenGLTexture {
  uint32_t Target = 0, Name = 0, Format = 0;
  size_t Width = 0, Height = 0;
};

class FlutterEngine {
 public:
  FlutterEngine() = default;
  FlutterEngine(const FlutterEngine&) = delete;
  FlutterEngine& operator=(const FlutterEngine&) = delete;
  // Frees the reply boxes of messages whose reply never came. Destroy the record only once
  // `Shutdown` has returned (or the engine never started).
  ~FlutterEngine();

  // Null until FlutterEngineRun writes it; written once, on the main thread, inside `Run`.
  ::FlutterEngine Engine = nullptr;

  // Function fields: set them all before `Run`. The engine calls them through the entry
  // points of embedder_proxy.h; an unset field answers false / 0 / null / nothing.
  std::function<bool()> GLMakeCurrent, GLClearCurrent, GLPresent;
  std::function<int32_t()> GLFboCallback;
  std::function<bool()> GLMakeResourceCurrent;  // engine's resource-loading thread
  std::function<void*(const std::string& name)> GLProcResolver;
  std::function<std::optional<FlutterOpenGLTexture>(int64_t id, size_t width, size_t height)>
      GLExternalTextureFrameCallback;
  std::function<bool()> TaskRunnerRunOnCurrentThread;  // any thread
  std::function<void(FlutterTask task, uint64_t targetTimeNanos)> TaskRunnerPostTask;  // any thread
  std::function<void(std::shared_ptr<PlatformMessage>)> PlatfromMessage;
  // One semantics record per call, copied out of the engine's; a record whose id is
  // SemanticsBatchEnd (and nothing else read) closes the batch. Main thread (the platform
  // thread), only while semantics are enabled.
  std::function<void(const SemanticsNode&)> SemanticsNodeUpdate;
  std::function<void(const SemanticsCustomAction&)> SemanticsCustomActionUpdate;
  // The framework asks to move the focus of the view (`focused` false: out of it, Tab past
  // its last widget), in a FlutterViewFocusDirection. Main thread. Offered to engines that
  // take view focus events only, since the answer is one.
  std::function<void(bool focused, int32_t direction)> ViewFocusChangeRequest;
  // Which of the application's supported locales fits the user best, as an index into
  // `supported`, or none. Called on an engine thread (not necessarily the main thread) while
  // the engine runs; must only read what does not change while it runs.
  std::function<std::optional<size_t>(const std::vector<Locale>& supported)> ResolveLocale;

  std::string AssetsPath, IcuDataPath;

  // Starts the engine. `userData` is the address of the engine-pointer box (a
  // `FlutterEngine*` variable holding this record's address; it must stay valid until
  // `Shutdown` has returned); `vmArguments` are the configured engine arguments. Main
  // thread, once. In ahead-of-time mode a missing libapp.so beside the process's argv[0]
  // ends the process with status 1; with an engine that takes AOT data it is handed over as
  // such (collected once the engine has been shut down), else by command-line switch, and
  // data the engine refuses ends the process the same way.
  Result Run(void* userData, const std::vector<std::string>& vmArguments);

  // Main thread. After it, `SendPlatformMessage` returns ResultEngineClosed, no engine
  // callback comes any more, and the AOT data is collected.
  Result Shutdown();

  // Main thread; the event's timestamp is the engine clock read during this call, in
  // microseconds.
  Result SendPointerEvent(const PointerEvent& event);
  // Main thread.
  Result SendWindowMetricsEvent(const WindowMetricsEvent& event);

  // Main thread. Replaces the engine's whole set of displays (never empty: an empty list is
  // refused with kInvalidArguments without an engine call). kInvalidArguments without an
  // engine call when the library has no display calls.
  Result NotifyDisplayUpdate(const std::vector<Display>& displays);
  // Main thread. Whether the view has the keyboard focus, and from where it came (a
  // FlutterViewFocusDirection); kInvalidArguments without an engine call when the library
  // has no view focus events.
  Result SendViewFocusEvent(bool focused, int32_t direction = kUndefined);
  // Main thread. The whole set of FlutterAccessibilityFeature bits; kInvalidArguments
  // without an engine call when the library lacks the call.
  Result UpdateAccessibilityFeatures(uint32_t features);
  // Main thread. The user's preferred locales, most preferred first; empty country and
  // script texts are sent as empty strings, an empty variant as null.
  Result UpdateLocales(const std::vector<Locale>& locales);

  // Main thread; the event's timestamp is the engine clock read during this call.
  // `callback` gets the engine's answer once, on the main thread, possibly later; null asks
  // for none. kInvalidArguments without an engine call when the library has no key data.
  Result SendKeyEvent(const KeyEvent& event, FlutterKeyEventCallback callback, void* userData);
  // Whether the engine library takes key data (exports FlutterEngineSendKeyEvent). Known once
  // `Run` has been called.
  bool SupportsKeyData() const { return sendKeyEvent != nullptr; }
  // The library's FlutterEngineSendKeyEvent, looked up by `Run`; null for engines before
  // key data. Tests clear it to play such an engine.
  FlutterEngineSendKeyEventFnPtr sendKeyEvent = nullptr;
  // Likewise the display, view focus and accessibility feature calls, and whether the
  // library is a current one with views (exports FlutterEngineAddView): older engines abort
  // on a second display announcement.
  FlutterEngineNotifyDisplayUpdateFnPtr notifyDisplayUpdate = nullptr;
  FlutterEngineSendViewFocusEventFnPtr sendViewFocusEvent = nullptr;
  FlutterEngineUpdateAccessibilityFeaturesFnPtr updateAccessibilityFeatures = nullptr;
  bool hasViews = false;
  // Current engines: semantics actions per view, which also means whole semantics updates
  // (update_semantics_callback2) instead of the older per-node pair; and AOT data.
  FlutterEngineSendSemanticsActionFnPtr sendSemanticsAction = nullptr;
  FlutterEngineCreateAOTDataFnPtr createAOTData = nullptr;
  FlutterEngineCollectAOTDataFnPtr collectAOTData = nullptr;
  bool UsesWholeSemanticsUpdates() const { return sendSemanticsAction != nullptr; }
  bool SupportsDisplays() const { return notifyDisplayUpdate != nullptr; }
  bool SupportsViewFocus() const { return sendViewFocusEvent != nullptr; }
  bool SupportsAccessibilityFeatures() const { return updateAccessibilityFeatures != nullptr; }

  // Any thread. ResultEngineClosed once `Shutdown` has run, without reaching the engine.
  Result SendPlatformMessage(const PlatformMessage& message);
  // Main thread; each handle is answered once.
  Result SendPlatformMessageResponse(PlatformMessageResponseHandle handle,
                                     std::span<const uint8_t> reply);
  // Main thread (the thread for which RunOnCurrentThread is true).
  Result RunTask(const FlutterTask& task);

  // Any thread. `callback` is not owned and must stay valid until its reply has been
  // delivered or the engine has been shut down. Error: "failed to create a response handle",
  // also once `Shutdown` has run (the engine is then not asked).
  internal::Expected<PlatformMessageResponseHandle> CreatePlatformMessageResponseHandle(
      DataCallback* callback);
  // Any thread. A failure is printed, not returned. After `Shutdown` it does nothing: the
  // stopped engine has let go of every handle.
  void ReleasePlatformMessageResponseHandle(PlatformMessageResponseHandle handle);

  // Main thread. While enabled the engine sends the semantics tree to the two semantics
  // fields above.
  Result UpdateSemanticsEnabled(bool enabled);
  // Main thread. `data` is a standard-codec message for actions with an argument; empty
  // data goes to the engine as null and 0. For view 0, through
  // FlutterEngineSendSemanticsAction where the library has it.
  Result DispatchSemanticsAction(uint64_t nodeId, FlutterSemanticsAction action,
                                 std::span<const uint8_t> data = {});

  // Main thread.
  Result RegisterExternalTexture(int64_t textureId);
  Result MarkExternalTextureFrameAvailable(int64_t textureId);
  Result UnregisterExternalTexture(int64_t textureId);

  // The reply box of one outstanding reply handle: the engine hands its address back to the
  // reply entry point. Owned by the process-wide table of outstanding boxes until the reply
  // is delivered or its record is destroyed.
  struct ReplyBox {
    DataCallback* callback;
    const FlutterEngine* owner;
  };
  // Called by the reply entry point with whatever address the engine handed back: forgets
  // the box so that it is freed exactly once. Returns false, without reading the box, when
  // the address is not (or no longer) an outstanding box. Any thread.
  static bool takeReplyBox(ReplyBox* box);

 private:
  // Guards `closed`; held across the engine's shutdown, send and reply-handle calls. Never
  // held together with the table of reply boxes.
  std::mutex sync;
  bool closed = false;  // guarded by sync
  // The engine's AOT data, from Run until it is collected after shutdown. Main thread.
  FlutterEngineAOTData aotData = nullptr;
  void collectAot();
};

// A new record with every field empty: null handle, not closed, no functions, empty paths.
std::unique_ptr<FlutterEngine> NewFlutterEngine();

// The engine clock in nanoseconds (the clock of posted tasks' target times). Any thread.
uint64_t FlutterEngineGetCurrentTime();

}  // namespace ferrowind::embedder
