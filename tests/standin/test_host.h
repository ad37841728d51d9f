// TestHost: a minimal host for driving the stand-in engine through its C API in unit tests.
//
// It runs the engine in a temporary bundle (assets directory, ICU data file, scenario and
// transcript); its OpenGL callbacks answer true (or what a test sets), and its proc resolver
// knows one function, a glIsTexture that knows every name but those a test deleted; posted
// tasks go into a queue that Pump runs on the test's thread, which is the host's platform
// thread, each once its target time has come.
// Like a host it announces one display (id kDisplayId) once the engine runs, and answers
// every message still unanswered when it shuts the engine down.
//
// Thread safety: construct, Run, Pump and Shutdown on the test's thread. The engine may call
// the post-task callback from any thread; `mu_` guards the queue and the recorded messages.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "embedder/embedder_api.h"
#include "tests/support/temp_bundle.h"

// The stand-in exports these as a current engine does; the host looks them up at run time,
// tests call them directly.
extern "C" {
FlutterEngineResult FlutterEngineNotifyDisplayUpdate(FlutterEngine engine,
                                                     FlutterEngineDisplaysUpdateType update_type,
                                                     const FlutterEngineDisplay* displays,
                                                     size_t display_count);
FlutterEngineResult FlutterEngineSendViewFocusEvent(FlutterEngine engine,
                                                    const FlutterViewFocusEvent* event);
FlutterEngineResult FlutterEngineUpdateAccessibilityFeatures(FlutterEngine engine,
                                                             FlutterAccessibilityFeature features);
FlutterEngineResult FlutterEngineSetNextFrameCallback(FlutterEngine engine, VoidCallback callback,
                                                      void* user_data);
FlutterEngineResult FlutterEnginePostRenderThreadTask(FlutterEngine engine, VoidCallback callback,
                                                      void* user_data);
}

namespace ferrowind::standin::testing {

class TestHost {
 public:
  // A message that the application sent to the host.
  struct Received {
    std::string channel;
    std::vector<uint8_t> bytes;
    const FlutterPlatformMessageResponseHandle* handle;
  };

  // `scenario`: the scenario file's text, or nothing for the demo application.
  explicit TestHost(std::optional<std::string> scenario);
  ~TestHost();

  // Fills the records as the host does and calls FlutterEngineRun. `edit` may change them
  // first.
  FlutterEngineResult Run(
      std::function<void(FlutterRendererConfig&, FlutterProjectArgs&)> edit = nullptr);
  FlutterEngine engine() const { return engine_; }

  // Runs posted tasks on this thread until `done` holds or `timeout` passes; true when done.
  bool Pump(const std::function<bool()>& done,
            std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  // Runs the tasks due now, earliest target first; returns how many ran.
  int RunPending();
  // Takes the earliest queued task that is due, without running it.
  std::optional<FlutterTask> TakeTask();
  // Waits for a task to be posted and due, and takes it without running it.
  std::optional<FlutterTask> WaitTask(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  // Takes the earliest queued task, due or not.
  std::optional<FlutterTask> TakeAnyTask();

  // Answers the application's messages still without an answer (unless told not to), then
  // shuts down.
  FlutterEngineResult Shutdown(bool answer_first = true);
  // Answers one message of the application (on this thread) and remembers it as answered.
  FlutterEngineResult Answer(const FlutterPlatformMessageResponseHandle* handle,
                             const std::vector<uint8_t>& bytes = {});

  static constexpr FlutterEngineDisplayId kDisplayId = 0;

  // The transcript so far, one object per line.
  std::vector<nlohmann::json> Events() const;
  std::vector<nlohmann::json> EventsNamed(const std::string& name) const;
  bool HasViolation(const std::string& rule) const;

  std::vector<Received> received();

  // What the host answers to application messages: when set, a reply on the platform thread
  // from inside the message callback.
  std::optional<std::vector<uint8_t>> auto_reply;
  std::atomic<bool> present_result{true};
  std::atomic<bool> make_current_result{true};
  std::atomic<bool> texture_result{false};
  // Calls of make_current, and of the proc resolver, made on the test's thread and elsewhere.
  std::atomic<int> make_current_here{0}, make_current_elsewhere{0};
  std::atomic<int> resolved_here{0}, resolved_elsewhere{0};
  // The fake glIsTexture answers false for `name` from now on (for every TestHost).
  static void DeleteTextureName(uint32_t name);
  std::string dir() const { return bundle_.dir.string(); }

 private:
  static bool MakeCurrent(void* ud);
  static bool ClearCurrent(void* ud);
  static bool Present(void* ud);
  static uint32_t Fbo(void* ud);
  static bool ResourceCurrent(void* ud);
  static void* Resolve(void* ud, const char* name);
  static bool TextureFrame(void* ud, int64_t id, size_t w, size_t h, FlutterOpenGLTexture* out);
  static bool RunsOnCurrentThread(void* ud);
  static void PostTask(FlutterTask task, uint64_t target, void* ud);
  static void OnMessage(const FlutterPlatformMessage* message, void* ud);

  const testsupport::TempBundle bundle_;
  const std::string assets_ = bundle_.assets();
  const std::string icu_ = bundle_.icu();
  const std::thread::id main_thread_ = std::this_thread::get_id();
  FlutterEngine engine_ = nullptr;
  bool shut_down_ = false;

  FlutterTaskRunnerDescription runner_{};
  FlutterCustomTaskRunners runners_{};

  struct Queued {
    FlutterTask task;
    uint64_t target;
  };
  // Takes the earliest task; with `due_only`, only one whose target time has come.
  std::optional<FlutterTask> Take(bool due_only);

  mutable std::mutex mu_;
  std::vector<Queued> queue_;          // guarded by mu_; in posting order
  std::vector<Received> received_;     // guarded by mu_
  std::set<const FlutterPlatformMessageResponseHandle*> answered_;  // guarded by mu_
};

// Bytes of a text.
std::vector<uint8_t> B(std::string_view text);

}  // namespace ferrowind::standin::testing
