// Engine: one running stand-in engine behind the engine's C API (standin/engine_abi.h; the
// exported functions in embedder_exports.cc only find the Engine of a handle and forward to
// it). It keeps the engine's side of the contract: the API calls, the rule checks, and the
// bookkeeping of tasks and response handles. The program it plays is an Application
// (standin/application.h): a ScenarioRunner when STANDIN_ENGINE_SCENARIO names a scenario,
// the DemoApp otherwise.
//
// The application runs on a thread of its own; everything that calls back into the host
// (platform messages, replies to host messages, frames, texture requests) is posted as a
// task through the host's post-task callback, and the host runs it with
// FlutterEngineRunTask. Target times lie up to 2 ms ahead, as an engine's timers do, and
// never go back on one runner, so work keeps its order on a host that runs tasks by target
// time. A second thread plays the resource loader: it calls the resource make-current
// callback once and, when that succeeds, resolves a function through the proc resolver.
//
// As the engine's rasterizer does, FlutterEngineRun makes the context current on its caller's
// thread and resolves the GL functions there, and FlutterEngineShutdown makes it current once
// more before it returns. External textures are painted as the engine paints them: a frame
// that asked the host for a texture keeps its image (the GL name) and every later frame paints
// it again, until the removal that FlutterEngineUnregisterExternalTexture posts to the render
// runner has run; each name painted is checked with glIsTexture. Broken engine rules become `violation` transcript records and
// one line on stderr each; the engine answers kInvalidArguments where a call was refused and
// never crashes the host.
//
// Rule names of `violation` records:
//   record-short            the OpenGL renderer config or the custom task runners with a
//                           struct_size below the current size: the engine reads fields past
//                           it without a check (recorded at start; the engine still starts)
//   run-task-wrong-thread   FlutterEngineRunTask where runs_task_on_current_thread is false
//                           (refused; the task stays pending)
//   run-task-unknown        a task (or runner) the engine never posted
//   run-task-twice          a task that has already run
//   off-platform-thread     any call but posting a task or asking the time made off the
//                           platform thread (recorded; the call is still taken)
//   response-unknown-handle a response with a handle the engine never gave the host
//   message-answered-twice  a second response for one handle
//   message-unanswered      at shutdown, a message of the application delivered to the host
//                           and never answered (every message carries a handle, `post` too)
//   display-unknown         window metrics naming a display never announced
//   call-after-shutdown     any call with the handle after FlutterEngineShutdown; recorded
//                           after task_stats, the only records that may follow it
//   release-unknown-handle  releasing a handle never created or already released
//   message-unknown-handle  a host message carrying such a handle
//   pointer-time            a pointer timestamp (microseconds) after the engine clock, or
//                           more than 1 s before it
//   message-null-channel    a platform message (or message record) without a channel
//   message-null-data       a message or response with a non-zero size and null data
//   gl-callback-failed      present or clear_current answered false
//   gl-make-current-false   make_current answered false: during FlutterEngineRun, a frame
//                           (which is then not drawn) or FlutterEngineShutdown
//   task-early              FlutterEngineRunTask before the task's target time (the task
//                           still runs)
//   texture-deleted-painted a frame paints an external texture's GL name that glIsTexture
//                           no longer knows, although it did when it was painted before
//   keydata-down-pressed    a key data down for a physical key already pressed
//   keydata-up-unpressed    a key data up or repeat for a physical key not pressed
//   keydata-mismatch        a repeat or up whose logical key differs from its down's
//   keydata-zero            physical or logical 0 in an event that is not the empty event
//   keydata-time            a key data timestamp (microseconds) after the engine clock or
//                           more than 1 s before it
//   keydata-after-raw       a "flutter/keyevent" message while key data is in use with no
//                           key data event since the previous one
// Key data events that break a rule are still recorded and answered; the record of pressed
// keys changes only as a well-formed event would change it.
//   reply-timeout           `await` still missing a reply after 5 s (the scenario goes on)
//   semantics-action-unknown
//                           a semantics action for a node the last applied tree does not
//                           hold, for a view other than the implicit view 0, or while
//                           semantics are disabled (refused)
//   aot-data-in-use         FlutterEngineCollectAOTData for the data of an engine that has not
//                           been shut down (refused: the data stays)
//   aot-data-unknown        FlutterEngineCollectAOTData for a handle never made or already
//                           collected (refused)
//   bad-scenario            the scenario file does not parse (see below)
//   vsync-baton-unknown     FlutterEngineOnVsync with a baton the engine never handed out,
//                           or one already answered (refused)
//   vsync-times             a target time not after the start time, or a start time more
//                           than one refresh period (of the display the last window metrics
//                           named; 60 Hz when it has no rate) before the call (recorded; the
//                           frame is still drawn)
//   vsync-unanswered        at shutdown, a baton the host never answered
//
// Frame pacing, as the engine's vsync waiters do it. The application's frame requests are
// coalesced until the application thread is otherwise idle (as the engine's animator does:
// one frame begins with the latest picture). With a host `vsync_callback` the application
// thread then hands the host a new baton and goes on delivering the host's events until the
// answer comes; the frame is drawn in a render task whose target time is the answered start.
// Without one, the frame's task targets the next tick of a 1/60 s grid whose phase is the
// engine's start. The next frame is asked for only once the previous one was drawn.
// A handle that no FlutterEngineRun produced is refused with a stderr line
// ("unknown-engine") only: there is no transcript to write to.
//
// Scenario and argument errors surface at start: FlutterEngineRun writes one line on stderr
// ("standin: FlutterEngineRun: ..."), a `violation` record with rule "bad-scenario" for a
// scenario that does not parse, and a `run` record with result 2, and returns
// kInvalidArguments without a handle.
//
// Lifetime: an Engine lives until the process ends, also after FlutterEngineShutdown, so that
// a call with a stale handle is recognised and reported instead of touching freed memory.
//
// Thread safety: every public member may be called from any thread; each checks the
// thread rules of the engine API itself. The EngineLink members are called by the
// application on its thread. `mu_` guards the mutable state listed below; no lock is held
// while a host callback or an application member runs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "standin/engine_abi.h"
#include "internal/bytes.h"
#include "standin/application.h"
#include "standin/gl_canvas.h"
#include "standin/host_callbacks.h"
#include "standin/transcript.h"

namespace ferrowind::standin {

// What the engine's release knows beyond the exports it has: an older library never hears
// of displays and hands out semantics nodes of the size it was built with.
struct EngineRelease {
  bool knows_displays = true;
  size_t legacy_semantics_node_size = sizeof(FlutterSemanticsNode);
};

// The release whose library lacks the newer exports (2020: before displays, and before the
// tooltip and heading level were added to the node).
inline constexpr EngineRelease kOlderRelease{.knows_displays = false,
                                             .legacy_semantics_node_size = 280};

class Engine : private EngineLink {
 public:
  // FlutterEngineRun. On success (and for the forced results 1 and 3) writes the handle to
  // `engine_out`.
  static FlutterEngineResult Run(size_t version, const FlutterRendererConfig* config,
                                 const FlutterProjectArgs* args, void* user_data,
                                 FlutterEngine* engine_out, const EngineRelease& release = {});

  // The Engine of a handle that Run produced, or null for anything else.
  static Engine* FromHandle(FlutterEngine handle);

  FlutterEngineResult Shutdown();
  FlutterEngineResult SendWindowMetrics(const FlutterWindowMetricsEvent* event);
  FlutterEngineResult SendPointer(const FlutterPointerEvent* events, size_t count);
  FlutterEngineResult UpdateLocales(const FlutterLocale** locales, size_t count);
  FlutterEngineResult SendPlatformMessage(const FlutterPlatformMessage* message);
  FlutterEngineResult CreateResponseHandle(FlutterDataCallback callback, void* user_data,
                                           FlutterPlatformMessageResponseHandle** out);
  FlutterEngineResult ReleaseResponseHandle(FlutterPlatformMessageResponseHandle* handle);
  FlutterEngineResult SendResponse(const FlutterPlatformMessageResponseHandle* handle,
                                   const uint8_t* data, size_t size);
  FlutterEngineResult RunTask(const FlutterTask* task);
  FlutterEngineResult TextureCall(const char* what, int64_t id);
  // The engine's removal runs later, in a task on the render runner.
  FlutterEngineResult UnregisterTexture(int64_t id);
  // The callback runs once, in a platform task, after the next frame has been presented.
  FlutterEngineResult SetNextFrameCallback(VoidCallback callback, void* user_data);
  // Any thread: `callback` runs in a render task after the render work already posted.
  FlutterEngineResult PostRenderThreadTask(VoidCallback callback, void* user_data);
  FlutterEngineResult SendKeyEvent(const FlutterKeyEvent* event, FlutterKeyEventCallback callback,
                                   void* user_data);
  FlutterEngineResult UpdateSemanticsEnabled(bool enabled);
  FlutterEngineResult DispatchSemanticsAction(uint64_t id, FlutterSemanticsAction action,
                                              const uint8_t* data, size_t size);
  FlutterEngineResult SendSemanticsAction(const FlutterSendSemanticsActionInfo* info);
  // FlutterEngineCollectAOTData: refused while an engine started with `data` runs; after
  // the collection each shut-down engine that used it records `aot_data_collected`.
  static FlutterEngineResult CollectAotData(FlutterEngineAOTData data);
  FlutterEngineResult NotifyDisplayUpdate(FlutterEngineDisplaysUpdateType type,
                                          const FlutterEngineDisplay* displays, size_t count);
  FlutterEngineResult SendViewFocusEvent(const FlutterViewFocusEvent* event);
  FlutterEngineResult UpdateAccessibilityFeatures(FlutterAccessibilityFeature features);
  FlutterEngineResult OnVsync(intptr_t baton, uint64_t start_ns, uint64_t target_ns);

  ~Engine() = delete;  // engines live until the process ends (see Lifetime above)

 private:
  struct PendingTask {
    std::function<void()> work;
    uint64_t target_ns;
  };
  using IsTexture = unsigned char (*)(unsigned);
  // A message that the application sent: a `send` waiting for its reply (seq > 0) or a
  // `post` (post > 0), both with a handle of their own.
  struct AppSend {
    int seq = 0;
    int post = 0;
    std::string channel;
    uint64_t handed_ns = 0;  // when the task gave it to the host; 0 before
    bool answered = false;
  };
  // A response handle that the host created for a message of its own.
  struct HostHandle {
    FlutterDataCallback callback;
    void* user_data;
  };
  // What the host sent, waiting for the application thread.
  struct InboundMessage {
    HostMessage message;
    // Where the answer goes, taken when the message came: the host may release its handle
    // right after sending, and the reply still arrives.
    std::optional<HostHandle> reply_to;
  };
  struct InboundReply {
    int seq;
    internal::Bytes bytes;
  };
  struct SemanticsSwitch {
    bool enabled;
  };
  struct SemanticsActionCall {
    int32_t id;
    uint32_t action;
    internal::Bytes data;
  };
    // The host's pre-restart callback has run: the application starts afresh.
  struct Restarted {};
  using InboxItem = std::variant<InboundMessage, InboundReply, WindowMetrics, PointerSample,
                                 SemanticsSwitch, SemanticsActionCall, Restarted>;

  Engine(HostCallbacks host, std::unique_ptr<Transcript> transcript,
         std::unique_ptr<Application> app, bool started, const EngineRelease& release);

  void Start();
  void AppMain();
  void LoaderMain();
  void Deliver(InboxItem& item);
  // Queues an item for the application thread (nothing when the engine never started).
  void ToApplication(InboxItem item);
  void Respond(HostHandle target, internal::Bytes reply);
  // Posts `work` as a platform task now, or after the key answer delay when one is set (the
  // application thread posts it then, as a busy UI thread answers late).
  void PostKeyAnswer(std::function<void()> work);
  // Posts the delayed work that is due; returns when the next is due. Application thread.
  std::optional<std::chrono::steady_clock::time_point> PostDueKeyAnswers(
      std::unique_lock<std::mutex>& lock);
  // The VM service line a debug engine writes once it runs, unless its switches turn the
  // service off.
  void AnnounceVmService(const std::vector<std::string>& argv);

  // Posts `work` to the platform or render runner. Without `target` it aims a little ahead
  // (NextTargetLocked); an explicit target, a timer's, is used as it is and holds no later
  // task back.
  void PostTask(std::function<void()> work, bool render,
                std::optional<uint64_t> target = std::nullopt);
  // A task of the raster thread's own (a texture's removal, the host's render-thread task).
  void PostRasterThreadTask(std::function<void()> work);
  // The target time of the next task of a runner: a little ahead of now, never before the
  // runner's previous one. mu_ held.
  uint64_t NextTargetLocked(uint64_t id, bool render);
  // On the application thread, with `lock` (of mu_) held: asks the host for a vsync when a
  // frame is wanted and none is under way, and posts the frame's task once the start is
  // known. May release the lock meanwhile.
  void AdvanceFrame(std::unique_lock<std::mutex>& lock);
  // The first tick of the fallback 1/60 s grid after `now_ns` and after the last one used.
  uint64_t NextFallbackTick(uint64_t now_ns);
  // The refresh period of the display the window is on, in nanoseconds; mu_ held.
  double WindowDisplayPeriodNs() const;
  void RenderFrame(const Painter& paint, const std::optional<TextureRequest>& texture);
  // Paints the kept image of every texture still registered on the render side, checking
  // each name; frame `n`. render_mu_ held, context current.
  void PaintTexturesLocked(uint64_t n);
  // The rasterizer's set-up (at start) and teardown (at shutdown) on the calling thread.
  void SetUpRasterizer();
  void TearDownRasterizer();
  // make_current, recording `gl-make-current-false` for `when` when it answers false.
  bool MakeCurrent(const std::string& when, bool after_seal = false);
  bool OnPlatformThread();
  // Records `off-platform-thread` for `call` when it is made off the platform thread.
  void CheckPlatformThread(const char* call);
  // Calls the host's thread priority setter, when it gave one, on the calling thread.
  void SetThreadPriority(FlutterThreadPriority priority);

  // Records a broken rule. `after_seal`: the call came after shutdown.
  void Violation(const std::string& rule, const std::string& detail, bool after_seal);
  // True (after recording the violation) when the engine is shut down.
  bool RefuseAfterShutdown(const char* call);

  // EngineLink, for the application on its thread.
  int Send(const std::string& channel, internal::Bytes payload, int seq) override;
  void Post(const std::string& channel, internal::Bytes payload) override;
  void PostFrame(Painter paint, std::optional<TextureRequest> texture) override;
  void PostSemantics(SemanticsUpdate update) override;
  WaitResult Animate(std::chrono::milliseconds duration) override;
  WaitResult WaitForFrame() override;
  WaitResult WaitUntil(const std::function<bool()>& done, Deadline deadline) override;
  void Violation(const std::string& rule, const std::string& detail) override {
    Violation(rule, detail, false);
  }
  void RecordStep(int line, const std::string& text) override;
  void SetKeyDataHandled(bool handled) override;
  void ResolveLocale(const std::vector<LocaleSpec>& supported) override;
  void RequestFocusOut(bool forward) override;
  // The action calls' common part; `call` names the API function.
  FlutterEngineResult SemanticsAction(const char* call, int64_t view_id, uint64_t id,
                                      FlutterSemanticsAction action, const uint8_t* data,
                                      size_t size);
  // Checks a key data event against the framework's key rules and updates the record of
  // pressed keys; returns the rules it breaks as (rule, detail).
  std::vector<std::pair<std::string, std::string>> CheckKeyData(const FlutterKeyEvent& event,
                                                                uint64_t now_ns);
  const std::string& assets_path() const override { return host_.assets_path; }
  void Print(const std::string& text) override;
  void Restart() override;
  void SetKeyAnswerDelay(int64_t ms) override;
  void PostAppMessage(const std::string& channel, internal::Bytes payload, uintptr_t handle);

  const HostCallbacks host_;
  const EngineRelease release_;
  const std::unique_ptr<Transcript> transcript_;
  const std::unique_ptr<Application> app_;  // used on the application thread only
  const bool started_;  // false for the forced results 1 and 3: no threads, no callbacks
  std::thread app_thread_;
  std::thread loader_thread_;

  std::mutex mu_;
  std::condition_variable cv_;
  std::thread::id app_thread_id_;                    // guarded by mu_
  bool shut_down_ = false;                           // guarded by mu_
  uint64_t next_task_ = 0;                           // guarded by mu_
  std::map<uint64_t, PendingTask> tasks_;            // guarded by mu_
  uint64_t tasks_posted_ = 0;                        // guarded by mu_
  uint64_t tasks_run_ = 0;                           // guarded by mu_
  std::vector<int64_t> latencies_;                   // guarded by mu_
  uint64_t next_handle_ = 0;                         // guarded by mu_
  std::map<uintptr_t, AppSend> app_sends_;           // guarded by mu_; key: handle given to host
  int next_seq_ = 0;                                 // guarded by mu_
  int next_post_ = 0;                                // guarded by mu_
  std::map<uintptr_t, HostHandle> host_handles_;     // guarded by mu_
  std::deque<InboxItem> inbox_;                      // guarded by mu_
  size_t viewport_width_ = 0, viewport_height_ = 0;  // guarded by mu_
  uint64_t frames_ = 0;                              // guarded by mu_
  std::map<uint64_t, uint64_t> keys_pressed_;        // guarded by mu_; physical -> logical
  bool key_data_in_use_ = false;                     // guarded by mu_; a key data event came
  bool key_data_since_raw_ = false;                  // guarded by mu_; since the last raw key
  bool key_data_handled_ = false;                    // guarded by mu_; the callbacks' answer
  bool semantics_enabled_ = false;                   // guarded by mu_
  SemanticsTreeIds semantics_tree_;                  // guarded by mu_; as the host has it
  std::set<FlutterEngineDisplayId> displays_;        // guarded by mu_; the last announced
  bool single_display_ = false;                      // guarded by mu_; ids then ignored
  std::chrono::milliseconds key_answer_delay_{0};    // guarded by mu_
  // Key answers waiting for their time, in the order they are due (equal times in the order
  // they came).
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>>
      delayed_key_answers_;                          // guarded by mu_
  uint64_t restarts_ = 0;                            // application thread only; delivered

  uint64_t last_platform_target_ = 0;                // guarded by mu_
  uint64_t last_render_target_ = 0;                  // guarded by mu_
  // Waiting for the next present.
  std::vector<std::pair<VoidCallback, void*>> next_frame_callbacks_;  // guarded by mu_

  // Frame pacing (see above). The wanted frame, the last picture and the animation's end
  // belong to the application thread.
  struct WantedFrame {
    Painter paint;
    std::optional<TextureRequest> texture;
    uint64_t request = 0;  // the latest request it stands for
  };
  enum class FramePhase { kIdle, kAwaitingVsync, kStartKnown, kDrawing };
  std::optional<WantedFrame> wanted_frame_;                  // application thread only
  uint64_t frame_requests_ = 0;                              // application thread only
  // Requests whose layer tree is built; the frame may still wait for its rasterization.
  uint64_t frame_requests_drawn_ = 0;                        // guarded by mu_
  Painter last_paint_;                                       // application thread only
  std::chrono::steady_clock::time_point animate_until_{};   // application thread only
  uint64_t fallback_origin_ns_ = 0;       // set before the application thread starts
  uint64_t last_fallback_tick_ns_ = 0;    // application thread only
  FramePhase frame_phase_ = FramePhase::kIdle;               // guarded by mu_
  intptr_t awaited_baton_ = 0;                               // guarded by mu_
  uint64_t frame_start_ns_ = 0;                              // guarded by mu_
  // The raster thread is busy with a built frame until its rasterization; what is posted to
  // it meanwhile runs after it, in order.
  uint64_t raster_busy_until_ns_ = 0;                        // guarded by mu_
  uint64_t last_raster_thread_target_ns_ = 0;                // guarded by mu_
  intptr_t next_baton_ = 0;                                  // guarded by mu_
  std::set<intptr_t> batons_out_;                            // guarded by mu_
  std::map<FlutterEngineDisplayId, double> display_rates_;   // guarded by mu_; Hz
  FlutterEngineDisplayId window_display_ = 0;                // guarded by mu_

  std::mutex render_mu_;
  GlCanvas canvas_;                                  // guarded by render_mu_
  IsTexture is_texture_ = nullptr;                   // guarded by render_mu_; glIsTexture
  std::map<int64_t, uint32_t> texture_images_;       // guarded by render_mu_; id -> GL name
  std::set<uint32_t> names_known_;                   // guarded by render_mu_; glIsTexture said yes
};

}  // namespace ferrowind::standin
