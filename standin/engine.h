// Engine: one running stand-in engine and the application that it plays, behind the C API
// of embedder/embedder_api.h (the exported functions in embedder_exports.cc only find the
// Engine of a handle and forward to it).
//
// The application runs on a thread of its own: it runs the scenario (or the demo) and posts
// everything that calls back into the host (platform messages, replies to host messages,
// frames, texture requests) as tasks through the host's post-task callback; the host runs
// them with FlutterEngineRunTask. A second thread plays the resource loader and calls the
// resource make-current callback once. Broken engine rules become `violation` transcript
// records and one line on stderr each; the engine answers kInvalidArguments where a call was
// refused and never crashes the host.
//
// Rule names of `violation` records:
//   run-task-wrong-thread   FlutterEngineRunTask where runs_task_on_current_thread is false
//                           (refused; the task stays pending)
//   run-task-unknown        a task (or runner) the engine never posted
//   run-task-twice          a task that has already run
//   response-wrong-thread   a response off the platform thread (still taken as the reply)
//   response-unknown-handle a response with a handle the engine never gave the host
//   response-twice          a second response for one handle
//   call-after-shutdown     any call with the handle after FlutterEngineShutdown; recorded
//                           after task_stats, the only records that may follow it
//   release-unknown-handle  releasing a handle never created or already released
//   message-unknown-handle  a host message carrying such a handle
//   pointer-timestamp-future / pointer-timestamp-stale
//                           a pointer timestamp after the engine clock, or more than 1 s
//                           before it
//   message-null-channel    a platform message (or message record) without a channel
//   message-null-data       a message or response with a non-zero size and null data
//   gl-callback-failed      make_current, present or clear_current answered false
//   reply-timeout           `await` still missing a reply after 5 s (the scenario goes on)
//   bad-scenario            the scenario file does not parse (see below)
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
// thread rules of the engine API itself. `mu_` guards the mutable state listed below; no
// lock is held while a host callback runs.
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
#include <vector>

#include "embedder/embedder_api.h"
#include "internal/bytes.h"
#include "standin/demo_app.h"
#include "standin/gl_canvas.h"
#include "standin/scenario.h"
#include "standin/transcript.h"

namespace ferrowind::standin {

// FlutterEngineRunsAOTCompiledDartCode: true when STANDIN_ENGINE_AOT is "1". Any thread.
bool RunsAot();

class Engine {
 public:
  // FlutterEngineRun. On success (and for the forced results 1 and 3) writes the handle to
  // `engine_out`.
  static FlutterEngineResult Run(size_t version, const FlutterRendererConfig* config,
                                 const FlutterProjectArgs* args, void* user_data,
                                 FlutterEngine* engine_out);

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

  ~Engine() = delete;  // engines live until the process ends (see Lifetime above)

 private:
  // One of the host's task runners, copied from its description at start.
  struct Runner {
    bool given = false;
    void* user_data = nullptr;
    BoolCallback runs_on_current_thread = nullptr;
    FlutterTaskRunnerPostTaskCallback post = nullptr;
  };
  // The host's callbacks, copied at start; immutable afterwards.
  struct Host {
    void* user_data = nullptr;
    BoolCallback make_current = nullptr;
    BoolCallback clear_current = nullptr;
    BoolCallback present = nullptr;
    UIntCallback fbo_callback = nullptr;
    BoolCallback make_resource_current = nullptr;
    ProcResolver gl_proc_resolver = nullptr;
    TextureFrameCallback texture_frame = nullptr;
    FlutterPlatformMessageCallback platform_message = nullptr;
    Runner platform;
    Runner render;
  };
  struct PendingTask {
    std::function<void()> work;
    uint64_t target_ns;
  };
  // A message that the application sent expecting a reply.
  struct AppSend {
    int seq;
    std::string channel;
    uint64_t handed_ns = 0;  // when the task gave it to the host; 0 before
    bool answered = false;
  };
  // A response handle that the host created for a message of its own.
  struct HostHandle {
    FlutterDataCallback callback;
    void* user_data;
  };
  struct InboxItem {
    enum class Kind { kMessage, kMetrics, kPointer } kind;
    std::string channel;
    uintptr_t reply_handle = 0;  // host handle to answer, 0 for none
    int phase = 0;
    double x = 0, y = 0;
    int64_t buttons = 0;
  };
  struct TextureRequest {
    int64_t id;
    uint64_t width, height;
  };

  Engine(Host host, std::unique_ptr<Transcript> transcript, std::optional<Scenario> scenario,
         bool started);

  void Start();
  void AppMain();
  void LoaderMain();
  void RunScenario();
  void RunStep(const Step& step);
  void DemoStart();
  void DemoNameWindow();

  // Waits until `done` (evaluated under mu_) holds, the deadline passes or the engine stops,
  // handling inbox items meanwhile. True when `done` held.
  bool WaitUntil(const std::function<bool()>& done,
                 std::optional<std::chrono::steady_clock::time_point> deadline);
  void Handle(const InboxItem& item);

  void PostTask(std::function<void()> work, bool render);
  void PostAppMessage(const std::string& channel, internal::Bytes payload, int seq);
  void PostFrame(std::optional<TextureRequest> texture);
  void RenderFrame(const std::optional<TextureRequest>& texture);
  bool OnPlatformThread();

  // Records a broken rule. `after_seal`: the call came after shutdown.
  void Violation(const std::string& rule, const std::string& detail, bool after_seal = false);
  // True (after recording the violation) when the engine is shut down.
  bool RefuseAfterShutdown(const char* call);

  const Host host_;
  const std::unique_ptr<Transcript> transcript_;
  const std::optional<Scenario> scenario_;
  const bool started_;  // false for the forced results 1 and 3: no threads, no callbacks
  std::thread app_thread_;
  std::thread loader_thread_;

  std::mutex mu_;
  std::condition_variable cv_;
  std::thread::id app_thread_id_;  // guarded by mu_
  bool shut_down_ = false;         // guarded by mu_
  bool scenario_done_ = false;     // guarded by mu_
  uint64_t next_task_ = 0;         // guarded by mu_
  std::map<uint64_t, PendingTask> tasks_;  // guarded by mu_
  uint64_t tasks_posted_ = 0;      // guarded by mu_
  uint64_t tasks_run_ = 0;         // guarded by mu_
  std::vector<int64_t> latencies_;  // guarded by mu_
  uint64_t next_handle_ = 0;       // guarded by mu_
  std::map<uintptr_t, AppSend> app_sends_;      // guarded by mu_; key: handle given to host
  std::set<int> unanswered_seqs_;               // guarded by mu_
  int next_seq_ = 0;                            // guarded by mu_ (demo sends)
  std::map<uintptr_t, HostHandle> host_handles_;  // guarded by mu_
  std::deque<InboxItem> inbox_;                 // guarded by mu_
  std::map<std::string, uint64_t> host_message_counts_;  // guarded by mu_
  std::map<std::string, internal::Bytes> replies_;       // guarded by mu_
  size_t viewport_width_ = 0, viewport_height_ = 0;      // guarded by mu_
  uint64_t frames_ = 0;                                  // guarded by mu_
  DemoApp demo_;                                         // guarded by mu_
  bool demo_named_window_ = false;  // application thread only

  std::mutex render_mu_;
  GlCanvas canvas_;  // guarded by render_mu_
};

}  // namespace ferrowind::standin
