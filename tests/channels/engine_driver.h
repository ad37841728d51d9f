// EngineDriver: runs the stand-in engine and a messenger the way the host's main loop does,
// for the channel tests and the messenger benchmark. A thread of its own plays the main
// thread: it takes GLib's default context, starts the engine and turns the host's own
// main-loop turn (the event loop runs the due engine tasks, GLib's ready sources are
// dispatched, then the messenger's Tasker is drained), waiting on a condition variable
// instead of GLFW's event wait, and shuts the engine down when told to stop. The stand-in
// plays the application from a scenario and records a transcript. While two drivers run at
// once, only the first one iterates GLib.
//
// Thread safety: construct, register handlers through `Messenger()`, `Start`, then read the
// transcript and `Stop` from the test thread. `Messenger()` may be used from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "embedder/embedder.h"
#include "src/loop/event_loop.h"
#include "src/loop/glib_main_context.h"
#include "src/loop/main_loop.h"
#include "src/loop/messenger.h"
#include "tests/support/temp_bundle.h"

namespace ferrowind::channels_test {

using testsupport::MakeTempDir;
using testsupport::ReadFile;
using testsupport::WaitUntil;

class EngineDriver {
 public:
  // `scenario` is the stand-in's scenario text. With `wakeOnReply` the messenger's Tasker
  // wakes the loop at once (as the host's wake-up does); without it a queued reply waits for
  // the loop's next turn, which only another engine task or a stop brings.
  explicit EngineDriver(const std::string& scenario, bool wakeOnReply = true)
      : scenario(scenario), engine(embedder::NewFlutterEngine()) {
    box = engine.get();
    engine->AssetsPath = bundle.assets();
    engine->IcuDataPath = bundle.icu();
    engine->GLMakeCurrent = engine->GLClearCurrent = engine->GLPresent = [] { return true; };
    engine->GLMakeResourceCurrent = [] { return false; };
    engine->GLFboCallback = [] { return 0; };
    // The event loop is made on the loop thread, before the engine starts.
    engine->TaskRunnerRunOnCurrentThread = [this] { return eventLoop->RunOnCurrentThread(); };
    engine->TaskRunnerPostTask = [this](FlutterTask task, uint64_t target) {
      eventLoop->PostTask(task, target);
    };
    engine->PlatfromMessage = [this](std::shared_ptr<embedder::PlatformMessage> message) {
      messenger_->handlePlatformMessage(std::move(message));
    };
    std::function<void()> wake;
    if (wakeOnReply) wake = [state = state] { state->Wake(); };
    messenger_ = newMessenger(engine, std::move(wake));
  }

  ~EngineDriver() { Stop(); }

  EngineDriver(const EngineDriver&) = delete;
  EngineDriver& operator=(const EngineDriver&) = delete;

  ferrowind::messenger& Messenger() { return *messenger_; }
  // The engine record, for host code that calls the engine itself (key data). Its calls
  // belong on the loop thread.
  embedder::FlutterEngine& Engine() { return *engine; }

  // Starts the loop thread, which starts the engine. Returns the engine's result.
  embedder::Result Start() {
    bundle.exportEnvironment(scenario);
    std::promise<embedder::Result> started;
    auto result = started.get_future();
    loop = std::thread([this, started = std::move(started)]() mutable { runLoop(started); });
    return result.get();
  }

  // Shuts the engine down on the loop thread and ends the loop. Idempotent.
  void Stop() {
    {
      std::lock_guard lock(state->mu);
      state->stopping = true;
      state->turn.notify_one();
    }
    if (loop.joinable()) loop.join();
  }

  // The loop thread's id (the "main thread" of these tests).
  std::thread::id LoopThreadId() const {
    std::lock_guard lock(state->mu);
    return state->loopThreadId;
  }

  std::filesystem::path transcriptPath() const { return bundle.transcript(); }

  // Every complete transcript event, optionally only those named `kind`.
  std::vector<nlohmann::json> Events(const std::string& kind = "") const {
    return bundle.events(kind);
  }

  // The reply event of scenario send `seq`, or null.
  nlohmann::json Reply(int seq) const {
    for (auto& e : Events("reply")) {
      if (e.value("seq", 0) == seq) return e;
    }
    return nullptr;
  }

  bool WaitForReply(int seq) {
    return WaitUntil([&] { return !Reply(seq).is_null(); });
  }

 private:
  void runLoop(std::promise<embedder::Result>& started) {
    {
      std::lock_guard lock(state->mu);
      state->loopThreadId = std::this_thread::get_id();
    }
    eventLoop = newEventLoop([state = state] { state->Wake(); },
                             [engine = engine.get()](const FlutterTask& task) {
                               return engine->RunTask(task);
                             });
    auto glib = GLibMainContext::Open([state = state] { state->Wake(); });
    // No VM service line from the debug engine: tests read the host's own output.
    const embedder::Result result = engine->Run(&box, {}, {"--disable-vm-service"});
    started.set_value(result);
    if (result != 0) return;
    // The wait of GLFW's event wait, on a condition variable: it ends on a wake-up, a stop
    // or the time-out.
    const mainLoopTurn turn(
        *eventLoop,
        [state = state](std::optional<double> timeoutSeconds) {
          std::unique_lock lock(state->mu);
          const auto ready = [&] { return state->stopping || state->woken; };
          if (timeoutSeconds) {
            state->turn.wait_for(lock, std::chrono::duration<double>(*timeoutSeconds), ready);
          } else {
            state->turn.wait(lock, ready);
          }
          state->woken = false;
        },
        {&messenger_->engineTasker()}, nullptr, glib ? glib->get() : nullptr);
    for (;;) {
      turn.Run();
      std::lock_guard lock(state->mu);
      if (state->stopping) break;
    }
    messenger_->answerUnanswered();
    engine->Shutdown();
  }

  const testsupport::TempBundle bundle;
  const std::string scenario;
  std::shared_ptr<embedder::FlutterEngine> engine;
  embedder::FlutterEngine* box = nullptr;  // the engine-pointer box; set before Run
  std::shared_ptr<ferrowind::messenger> messenger_;
  std::unique_ptr<EventLoop> eventLoop;  // made and used on the loop thread

  // What the loop waits on. Shared with the wake-ups, which a reply job may still call after
  // the driver is gone.
  struct loopState {
    std::mutex mu;
    std::condition_variable turn;
    bool woken = false;             // guarded by mu
    bool stopping = false;          // guarded by mu
    std::thread::id loopThreadId;   // guarded by mu

    void Wake() {
      std::lock_guard lock(mu);
      woken = true;
      turn.notify_one();
    }
  };
  const std::shared_ptr<loopState> state = std::make_shared<loopState>();
  std::thread loop;
};

}  // namespace ferrowind::channels_test
