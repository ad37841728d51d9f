/*
 * Plays the engine's side towards a host: it runs an Application on its own thread, checks the
 * host's calls against rules and records them in a transcript. A host call that concerns the
 * application goes through ToApplication into the inbox, which WaitUntil empties on the
 * application thread. What the application sends goes the other way, through PostTask to the
 * host's runners and callbacks. mu_ guards the shared state and is let go before a host callback
 * or an application handler runs; render_mu_ guards the canvas and the texture images. Run starts
 * an engine, and Shutdown ends it for good.
 */
#include "standin/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "standin/aot_data.h"
#include "standin/demo_app.h"
#include "standin/engine_clock.h"
#include "standin/scenario.h"
#include "standin/scenario_runner.h"

namespace ferrowind::standin {
namespace {

using Json = nlohmann::ordered_json;

// The comparison is strict: a pointer event exactly 1,000,000 us old still passes, and one a
// microsecond older is reported.
constexpr uint64_t kPointerPastLimitUs = 1'000'000;
// How far ahead of now target times go: 0, 1 or 2 ms, in turn.
constexpr uint64_t kTargetStepNs = 1'000'000;
// Applied to the task id: tasks 1, 2 and 3 ask for 1, 2 and 0 ms. NextTargetLocked then keeps a
// later task from getting an earlier target than the one before it.
constexpr uint64_t kTargetSteps = 3;
// A double, unlike the pointer limit, because a key event's timestamp is a floating-point number
// of microseconds.
constexpr double kKeyDataPastLimitUs = 1'000'000;
// Singled out twice: Deliver sends its replies through PostKeyAnswer, so that they are delayed
// like key data answers, and SendPlatformMessage checks that key data came before it.
constexpr char kRawKeyChannel[] = "flutter/keyevent";
// Handles handed out by the engine are numbers, never dereferenced, from a range that is
// never reused, so a stale or forged handle is recognised as such.
constexpr uintptr_t kHandleBase = 0x5e00'0000'0000;
// Batons likewise, from a range of their own.
constexpr intptr_t kBatonBase = 0x7b00'0000'0000;
// The engine's fallback vsync waiter ticks at 60 Hz; a display without a rate counts as that.
constexpr double kFallbackPeriodNs = 1e9 / 60.0;

// One line on stderr, one write.
void Stderr(const std::string& text) {
  // Joined first so that a single fwrite puts it out and lines of several threads do not mix.
  std::string line = "standin: " + text + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
  fflush(stderr);
}

// An unset variable and one set to nothing both give an empty string, so callers treat the two
// alike as not given.
std::string EnvOr(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// A null pointer becomes JSON null and not "", so the transcript tells missing text from empty
// text.
Json TextOrNull(const char* s) { return s != nullptr ? Json(std::string(s)) : Json(nullptr); }

// The registry of every engine ever produced; never destroyed (see Engine's lifetime).
struct Registry {
  // Covers membership of the set and nothing inside an engine. The functions here do not hold it
  // together with an engine's mu_, which keeps the two free of any lock order.
  std::mutex mu;
  std::set<Engine*> engines;  // guarded by mu
};
Registry& Engines() {
  // Allocated on first use, which C++ makes thread-safe for a local static, and left allocated so
  // that no destructor runs at process exit while a host thread may still look up a handle.
  static auto* registry = new Registry;
  return *registry;
}

// The program to play: the scenario that STANDIN_ENGINE_SCENARIO names, else the demo. A
// scenario that does not parse is recorded as a `bad-scenario` violation.
std::expected<std::unique_ptr<Application>, Refusal> LoadApplication(Transcript& transcript) {
  const std::string path = EnvOr("STANDIN_ENGINE_SCENARIO");
  if (path.empty()) return std::make_unique<DemoApp>();
  std::ifstream in(path, std::ios::binary);
  // An unreadable file leaves its trace in the `run` record and on stderr, without the violation
  // that a scenario with bad content gets.
  if (!in) return std::unexpected(Refusal{kInvalidArguments, "cannot read scenario " + path});
  std::stringstream content;
  content << in.rdbuf();
  auto parsed = ParseScenario(content.str());
  if (!parsed) {
    std::string why = "scenario " + path + " " + parsed.error().text();
    // Written directly because no Engine exists yet to report it. Run then adds its `run` record,
    // so this line comes first.
    transcript.Write("violation", {{"rule", "bad-scenario"}, {"detail", why}});
    return std::unexpected(Refusal{kInvalidArguments, why});
  }
  return std::make_unique<ScenarioRunner>(std::move(*parsed));
}

// STANDIN_ENGINE_RUN_RESULT: what FlutterEngineRun answers (0 when unset).
std::expected<int, Refusal> ForcedResult() {
  // Gives the number to answer, or a refusal for a value that cannot be used and for the forced
  // value 2. Run makes an engine for every number that gets through, but starts it for success
  // alone.
  const std::string r = EnvOr("STANDIN_ENGINE_RUN_RESULT");
  if (r.empty()) return kSuccess;
  int forced = 0;
  auto [p, ec] = std::from_chars(r.data(), r.data() + r.size(), forced);
  // from_chars has to consume the whole value: "3x" stops at the x and is refused, "-1" parses and
  // fails the range test, and "+1" does not parse at all.
  if (ec != std::errc() || p != r.data() + r.size() || forced < 0 || forced > 3) {
    return std::unexpected(
        Refusal{kInvalidArguments, "STANDIN_ENGINE_RUN_RESULT must be 0 to 3, got " + r});
  }
  // Given back as a refusal so that Run takes its refusing path, with no engine made and no handle
  // stored. The other forced failures, 1 and 3, do produce an engine and a handle.
  if (forced == kInvalidArguments) {
    return std::unexpected(Refusal{kInvalidArguments, "forced result 2"});
  }
  return forced;
}

std::vector<std::string> ArgvOf(const FlutterProjectArgs* args) {
  std::vector<std::string> argv;
  const int argc = STANDIN_FIELD(args, command_line_argc, 0);
  const char* const* in = STANDIN_FIELD(args, command_line_argv, nullptr);
  // A null array gives an empty list whatever argc says, and null entries are skipped, so the
  // result can be shorter than argc. The strings are copied, so nothing points into the host's
  // memory afterwards.
  for (int i = 0; in != nullptr && i < argc; ++i) {
    if (in[i] != nullptr) argv.emplace_back(in[i]);
  }
  return argv;
}

// A port nobody listens on now, as the VM service picks one for port 0.
int FreeLocalPort() {
  // Close-on-exec keeps the descriptor out of a child that the host may start at this moment. Any
  // failure from here on ends in port 0.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  int port = 0;
  // The address still has port 0, which lets the kernel choose a free one; getsockname then reads
  // the choice back.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  // Nothing is to listen on the port: the number alone is wanted, for the line that
  // AnnounceVmService prints.
  close(fd);
  return port;
}

// The service's authentication code: 8 random bytes in URL-safe base64.
std::string AuthCode() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::random_device random;
  // random_device gives 32 bits a call, so two calls fill the 64 bits of the code.
  uint64_t bits = (static_cast<uint64_t>(random()) << 32) | random();
  std::string code;
  // Eleven characters of 6 bits cover 66 bits, lowest bits first. The last one therefore holds the
  // remaining 4 bits and falls among the first 16 letters, A to P.
  for (int i = 0; i < 11; ++i, bits >>= 6) code.push_back(kAlphabet[bits & 63]);
  // Eight bytes take twelve characters in base64: the eleven above and one of padding.
  return code + "=";
}

// Why the engine refuses window metrics, or nothing: a pixel ratio that is not above 0, a
// negative inset, or an inset larger than the side it is measured across.
std::optional<std::string> RefusedMetrics(const FlutterWindowMetricsEvent& e) {
  const double ratio = STANDIN_FIELD(&e, pixel_ratio, 0.0);
  // Written as a negation so that NaN, for which every comparison is false, is refused as well. A
  // record without a ratio reads as 0 and ends here too.
  if (!(ratio > 0)) return "pixel ratio " + std::to_string(ratio) + " is not above 0";
  const double width = static_cast<double>(e.width), height = static_cast<double>(e.height);
  const struct {
    const char* side;
    double inset, limit;
  } insets[] = {
      {"top", STANDIN_FIELD(&e, physical_view_inset_top, 0.0), height},
      {"right", STANDIN_FIELD(&e, physical_view_inset_right, 0.0), width},
      {"bottom", STANDIN_FIELD(&e, physical_view_inset_bottom, 0.0), height},
      {"left", STANDIN_FIELD(&e, physical_view_inset_left, 0.0), width},
  };
  // The first bad inset in the order of the table is the one named. An inset as large as its side
  // passes: 600 in a window 600 high is accepted, 601 is not.
  for (const auto& i : insets) {
    if (i.inset < 0) return std::string(i.side) + " inset " + std::to_string(i.inset) + " is negative";
    if (i.inset > i.limit) {
      return std::string(i.side) + " inset " + std::to_string(i.inset) +
             " is larger than the window";
    }
  }
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Start

FlutterEngineResult Engine::Run(size_t version, const FlutterRendererConfig* config,
                                const FlutterProjectArgs* args, void* user_data,
                                FlutterEngine* engine_out, const EngineRelease& release) {
  // Opened before anything else so that each later refusal can be recorded. When this itself
  // fails, stderr is the one place left to say so.
  auto opened = Transcript::Open(EnvOr("STANDIN_ENGINE_TRANSCRIPT"));
  if (!opened) {
    Stderr("FlutterEngineRun: " + opened.error().text());
    return kInvalidArguments;
  }
  std::unique_ptr<Transcript> transcript = std::move(*opened);
  // Describes what the host passed before it is judged, so that a refused run shows its
  // configuration too.
  Json run = DescribeRun(config, args);
  // The common way out for a refusal: the reason on stderr, the result in the `run` record, and no
  // engine. It may be used until the transcript is moved into the engine below.
  auto refuse = [&](const Refusal& refusal) {
    Stderr("FlutterEngineRun: " + refusal.why);
    run["result"] = static_cast<int>(refusal.result);
    transcript->Write("run", run);
    return refusal.result;
  };

  // The checks run in a fixed order and the first failure decides the answer: the host's
  // callbacks, the out-pointer, the application, then the forced result.
  auto host = ReadHostCallbacks(version, config, args, user_data);
  if (!host) return refuse(host.error());
  if (engine_out == nullptr) return refuse({kInvalidArguments, "null engine out-pointer"});
  auto app = LoadApplication(*transcript);
  if (!app) return refuse(app.error());
  auto forced = ForcedResult();
  if (!forced) return refuse(forced.error());

  const bool start = *forced == kSuccess;
  // Kept because ownership moves into the engine on the next statement. The pointer stays good, as
  // the engine is not destroyed.
  Transcript* transcript_raw = transcript.get();
  auto* engine = new Engine(std::move(*host), std::move(transcript), std::move(*app), start,
                              release);
  {
    // Registered, and its handle stored just after, before any of the host's GL callbacks run
    // below, so a host that calls back with the handle during the start is already recognised.
    std::lock_guard<std::mutex> lock(Engines().mu);
    Engines().engines.insert(engine);
  }
  *engine_out = reinterpret_cast<FlutterEngine>(engine);
  run["result"] = *forced;
  // Written before the threads exist, so that no record of theirs can come ahead of the `run`
  // line.
  transcript_raw->Write("run", run);
  // Short records are reported and the run goes on. This waits until after the `run` record so
  // that the transcript opens with what the host passed.
  for (const std::string& record : engine->host_.short_records) {
    engine->Violation("record-short",
                      record + "; the engine reads fields past it without a size check", false);
  }
  if (start) {
    // The GL functions are loaded here on the caller's thread, and the context is let go again
    // before the application thread exists to ask for a first frame.
    engine->SetUpRasterizer();
    engine->Start();
  }
  if (start && !RunsAot()) engine->AnnounceVmService(ArgvOf(args));
  // May be a forced failure, 1 or 3, although *engine_out was set. Such an engine has no threads,
  // and ToApplication drops what is meant for it.
  return static_cast<FlutterEngineResult>(*forced);
}

// Starts no thread: Start does that once the engine is registered. With `started` false the engine
// still checks and records the host's calls.
Engine::Engine(HostCallbacks host, std::unique_ptr<Transcript> transcript,
               std::unique_ptr<Application> app, bool started, const EngineRelease& release)
    : host_(std::move(host)),
      release_(release),
      transcript_(std::move(transcript)),
      app_(std::move(app)),
      started_(started) {}

// The handle is the engine's address, but it is compared with the set before anyone dereferences
// it. An engine that was shut down is still found, which lets its methods report the late call.
Engine* Engine::FromHandle(FlutterEngine handle) {
  auto* engine = reinterpret_cast<Engine*>(handle);
  std::lock_guard<std::mutex> lock(Engines().mu);
  return Engines().engines.contains(engine) ? engine : nullptr;
}

void Engine::Start() {
  // The application thread's first step waits for mu_, so its id is known before it runs
  // anything that asks for it.
  std::lock_guard<std::mutex> lock(mu_);
  // The fallback waiter's grid has its phase where the engine made it.
  fallback_origin_ns_ = EngineNowNs();
  // The new thread stops at once on mu_ in AppMain, so the next line stores its id before
  // OnPlatformThread can compare against it.
  app_thread_ = std::thread([this] { AppMain(); });
  app_thread_id_ = app_thread_.get_id();
  loader_thread_ = std::thread([this] { LoaderMain(); });
}

// The callback gets a priority but no thread, so each thread has to call this for itself.
void Engine::SetThreadPriority(FlutterThreadPriority priority) {
  if (host_.thread_priority_setter != nullptr) host_.thread_priority_setter(priority);
}

// Runs once and ends: it takes the resource context on its own thread, tries one lookup there, and
// writes a single record. Shutdown joins it.
void Engine::LoaderMain() {
  SetThreadPriority(kBackground);
  // A host without the callback is recorded as null, which keeps it apart from a host whose
  // callback answered false.
  if (host_.make_resource_current == nullptr) {
    transcript_->Write("resource_context", {{"result", nullptr}});
    return;
  }
  bool ok = host_.make_resource_current(host_.user_data);
  Json event = {{"result", ok}};
  // The loader makes its upload context only on a current context, and looks its GL
  // functions up on its own thread.
  if (ok && host_.gl_proc_resolver != nullptr) {
    event["resolved"] = host_.gl_proc_resolver(host_.user_data, "glGetString") != nullptr;
  }
  transcript_->Write("resource_context", std::move(event));
}

// A false answer is reported here, so callers just give up the GL work they had planned. `when`
// completes the sentence of the report. `after_seal` is needed during shutdown, when the
// transcript takes nothing else.
bool Engine::MakeCurrent(const std::string& when, bool after_seal) {
  if (host_.make_current(host_.user_data)) return true;
  Violation("gl-make-current-false", "make_current answered false " + when, after_seal);
  return false;
}

void Engine::SetUpRasterizer() {
  // A failure does not fail the run: the violation is recorded, and RenderFrame makes its own
  // attempt for each frame.
  if (!MakeCurrent("during FlutterEngineRun")) return;
  if (host_.gl_proc_resolver != nullptr) {
    // render_mu_ also covers the painting and the texture images in RenderFrame, which may run on
    // another thread.
    std::lock_guard<std::mutex> lock(render_mu_);
    auto resolve = [this](const char* name) {
      return host_.gl_proc_resolver(host_.user_data, name);
    };
    canvas_.Load(resolve);
    // PaintTexturesLocked uses this to notice deleted textures, and does nothing while it is null.
    is_texture_ = reinterpret_cast<IsTexture>(resolve("glIsTexture"));
  }
  // A GL context can be current on one thread at a time, so it must be released here before the
  // render thread can take it for a frame.
  if (!host_.clear_current(host_.user_data)) {
    Violation("gl-callback-failed", "clear_current answered false during FlutterEngineRun");
  }
}

void Engine::TearDownRasterizer() {
  // After the seal: only violations still reach the transcript.
  if (!MakeCurrent("during FlutterEngineShutdown", true)) return;
  // No GL call is made in between: the pair shows whether the host's callbacks still answer while
  // the engine shuts down.
  if (!host_.clear_current(host_.user_data)) {
    Violation("gl-callback-failed", "clear_current answered false during FlutterEngineShutdown",
              true);
  }
}

// ---------------------------------------------------------------------------------------
// Rules

void Engine::Violation(const std::string& rule, const std::string& detail, bool after_seal) {
  // Only reports. Whether the call is then refused or carried on is for the caller to decide, and
  // several rules let it go on. It takes no engine lock itself, and callers that hold mu_ let it
  // go first.
  Stderr("violation " + rule + ": " + detail);
  transcript_->Write("violation", {{"rule", rule}, {"detail", detail}}, after_seal);
}

// True means that the violation has been reported and the caller has to return. The host calls
// make this check first, ahead of the thread check, so that an engine that was shut down does not
// call the host's runner callback any more.
bool Engine::RefuseAfterShutdown(const char* call) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!shut_down_) return false;
  }
  // Must go past the seal, because Shutdown seals the transcript and this rule concerns calls made
  // afterwards.
  Violation("call-after-shutdown", std::string(call) + " after FlutterEngineShutdown", true);
  return true;
}

void Engine::CheckPlatformThread(const char* call) {
  // Reports and returns nothing: a call from the wrong thread is still carried out.
  if (!OnPlatformThread()) {
    Violation("off-platform-thread", std::string(call) + " off the platform thread", false);
  }
}

bool Engine::OnPlatformThread() {
  if (host_.platform.given) {
    // The host knows which thread its runner uses, so it is asked, and without mu_ held. With no
    // such runner the application thread is the platform thread and its id is compared.
    return host_.platform.runs_on_current_thread(host_.platform.user_data);
  }
  std::lock_guard<std::mutex> lock(mu_);
  return std::this_thread::get_id() == app_thread_id_;
}

// ---------------------------------------------------------------------------------------
// Tasks

uint64_t Engine::NextTargetLocked(uint64_t id, bool render) {
  // Each runner has its own last target. When one runner serves both roles they share the
  // platform's, so that the order holds across all of its tasks.
  uint64_t& last = render && !host_.one_runner ? last_render_target_ : last_platform_target_;
  // The maximum keeps targets from going backwards. With the clock at 100 ms task 2 gets 102 ms;
  // tasks 3 and 4 posted at the same moment would get 100 and 101 and are raised to 102 as well.
  last = std::max(last, EngineNowNs() + (id % kTargetSteps) * kTargetStepNs);
  return last;
}

// Keeps the work in tasks_ under a new id and gives the host that id with a target time; the host
// hands it back through RunTask. Without a runner it waits and runs the work itself before it
// returns. Callers must not hold mu_.
void Engine::PostTask(std::function<void()> work, bool render, std::optional<uint64_t> at) {
  const Runner& runner = render ? host_.render : host_.platform;
  uint64_t id, target;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Work posted after shutdown is dropped without a report, because the host is not to be called
    // any more.
    if (shut_down_) return;
    id = ++next_task_;
    // A target from the caller is used as it is and leaves the runner's last target alone. Without
    // a runner the target is now, so the work runs at once.
    target = at ? *at : !runner.given ? EngineNowNs() : NextTargetLocked(id, render);
    tasks_[id] = PendingTask{std::move(work), target};
    ++tasks_posted_;
  }
  if (runner.given) {
    // The address of the engine's own Runner serves as the opaque handle, and RunTask compares
    // against that same address.
    auto* runner_handle = reinterpret_cast<FlutterTaskRunner>(const_cast<Runner*>(&runner));
    // Called after mu_ is released, since a host may turn straight to RunTask, which takes that
    // lock.
    runner.post(FlutterTask{runner_handle, id}, target, runner.user_data);
    return;
  }
  // Without custom runners the application thread is the platform thread, where the task
  // runs once its time has come.
  while (EngineNowNs() < target) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(target - EngineNowNs()));
  }
  // A null runner is what RunTask accepts when the host gave no platform runner, so this path goes
  // through the same bookkeeping as a host's call.
  FlutterTask task{nullptr, id};
  RunTask(&task);
}

// Accepts a task once, from a runner the engine gave out and on that runner's thread. What breaks
// this is reported and refused, and the work stays in the table. An early task is the exception:
// it is reported and still run.
FlutterEngineResult Engine::RunTask(const FlutterTask* task) {
  if (RefuseAfterShutdown("FlutterEngineRunTask")) return kInvalidArguments;
  if (task == nullptr) {
    Violation("run-task-unknown", "FlutterEngineRunTask with a null task");
    return kInvalidArguments;
  }
  const Runner* runner = nullptr;
  if (task->runner == reinterpret_cast<FlutterTaskRunner>(const_cast<Runner*>(&host_.platform))) {
    runner = &host_.platform;
  } else if (task->runner ==
             reinterpret_cast<FlutterTaskRunner>(const_cast<Runner*>(&host_.render))) {
    // What is left after this test is a null runner, which is valid just when the host supplied no
    // platform runner.
    runner = &host_.render;
  } else if (task->runner != nullptr || host_.platform.given) {
    Violation("run-task-unknown",
              "task " + std::to_string(task->task) + " names a runner the engine never gave out");
    return kInvalidArguments;
  }
  if (runner != nullptr) {
    // Asked of the host's own callback, before mu_ is taken. Without a runner there is nothing to
    // ask and the check is skipped.
    if (!runner->runs_on_current_thread(runner->user_data)) {
      Violation("run-task-wrong-thread",
                "task " + std::to_string(task->task) +
                    " run on a thread where runs_task_on_current_thread answers false");
      return kInvalidArguments;
    }
  }
  std::function<void()> work;
  std::optional<std::string> early;
  {
    std::unique_lock<std::mutex> lock(mu_);
    auto it = tasks_.find(task->task);
    if (it == tasks_.end()) {
      // Ids are given out from 1 upwards and an entry leaves the table when it runs. With
      // next_task_ at 7, a missing task 5 has already run, while a task 9 was never posted.
      const bool ran = task->task >= 1 && task->task <= next_task_;
      lock.unlock();
      if (ran) {
        Violation("run-task-twice", "task " + std::to_string(task->task) + " has already run");
      } else {
        Violation("run-task-unknown", "task " + std::to_string(task->task) + " was never posted");
      }
      return kInvalidArguments;
    }
    // Moved out under the lock so that it can be run without it.
    work = std::move(it->second.work);
    const uint64_t now = EngineNowNs();
    if (now < it->second.target_ns) {
      early = "task " + std::to_string(task->task) + " run " +
              std::to_string(it->second.target_ns - now) + " ns before its target time";
    }
    // Converted to signed before subtracting, since a task run early has a negative latency.
    // Shutdown sorts these values for its percentiles.
    latencies_.push_back(static_cast<int64_t>(now) - static_cast<int64_t>(it->second.target_ns));
    // Erased before the work runs, so a second call for the same id is reported even while the
    // first is still busy.
    tasks_.erase(it);
    ++tasks_run_;
  }
  // Taken anyway: the rule is reported, the work is not lost.
  if (early) Violation("task-early", *early);
  // Runs without mu_, because the work posts tasks, takes the lock and calls the host.
  work();
  return kSuccess;
}

// ---------------------------------------------------------------------------------------
// The application thread

void Engine::AppMain() {
  { std::lock_guard<std::mutex> wait_for_start(mu_); }
  // The engine's UI thread, where the application runs.
  SetThreadPriority(kDisplay);
  app_->Main(*this);
  // Once Main has returned, the thread goes on delivering events and driving frames. The condition
  // is never true, so shutdown ends this wait.
  WaitUntil([] { return false; }, std::nullopt);
}

// The loop of the application thread: each round delivers the inbox, moves the frame on, posts key
// answers that are due, and then looks at `done` and the deadline before it sleeps. Handlers
// therefore run inside whichever call is waiting. Shutdown outranks the other results, and `done`
// outranks an expired deadline.
WaitResult Engine::WaitUntil(const std::function<bool()>& done, Deadline deadline) {
  std::unique_lock<std::mutex> lock(mu_);
  while (true) {
    while (!inbox_.empty() && !shut_down_) {
      InboxItem item = std::move(inbox_.front());
      inbox_.pop_front();
      // Unlocked for the handler, which may send messages or ask for frames and so needs mu_
      // itself. The item has already left the queue, so it cannot be delivered twice.
      lock.unlock();
      Deliver(item);
      lock.lock();
    }
    if (!shut_down_) AdvanceFrame(lock);
    // Read again because AdvanceFrame lets the lock go around host calls, and a shutdown may have
    // come in meanwhile. The same holds after PostDueKeyAnswers.
    if (shut_down_) return WaitResult::kShutDown;
    const auto next_answer = PostDueKeyAnswers(lock);
    if (shut_down_) return WaitResult::kShutDown;
    // Messages that arrived while the lock was free are delivered before `done` is asked, so that
    // its answer takes them into account.
    if (!inbox_.empty()) continue;
    // `done` reads only the application's state, which changes only in Deliver above.
    if (done()) return WaitResult::kDone;
    if (deadline && std::chrono::steady_clock::now() >= *deadline) return WaitResult::kTimedOut;
    Deadline wake = deadline;
    // Sleeps until the deadline or the next delayed key answer, whichever comes first. A wake for
    // any other reason does no harm, because the loop looks at everything again.
    if (next_answer && (!wake || *next_answer < *wake)) wake = next_answer;
    if (wake) {
      cv_.wait_until(lock, *wake);
    } else {
      cv_.wait(lock);
    }
  }
}

// Posts the answers whose time has come and returns the time of the first that is not due, or
// nothing when none is left. The lock is held on entry and on return, but not in between.
std::optional<std::chrono::steady_clock::time_point> Engine::PostDueKeyAnswers(
    std::unique_lock<std::mutex>& lock) {
  while (!delayed_key_answers_.empty()) {
    auto first = delayed_key_answers_.begin();
    if (first->first > std::chrono::steady_clock::now()) return first->first;
    std::function<void()> work = std::move(first->second);
    // Removed before the lock is let go, as the table may change while it is free and the iterator
    // could not be relied on afterwards.
    delayed_key_answers_.erase(first);
    lock.unlock();
    PostTask(std::move(work), false);
    lock.lock();
  }
  return std::nullopt;
}

// The common path for answers to key data and to raw key messages, so that one delay setting
// covers both. Without a delay the answer is posted at once.
void Engine::PostKeyAnswer(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (key_answer_delay_.count() > 0) {
      // An engine that never started has no thread to bring the answer out later, and one that was
      // shut down must not call the host.
      if (!started_ || shut_down_) return;
      delayed_key_answers_.emplace(std::chrono::steady_clock::now() + key_answer_delay_,
                                   std::move(work));
      // Wakes WaitUntil so that it works out its sleep again; it may be waiting with no wake time
      // at all.
      cv_.notify_all();
      return;
    }
  }
  PostTask(std::move(work), false);
}

// Applies to answers given from now on. Those already waiting keep the time they were given, and 0
// goes back to posting at once.
void Engine::SetKeyAnswerDelay(int64_t ms) {
  std::lock_guard<std::mutex> lock(mu_);
  key_answer_delay_ = std::chrono::milliseconds(ms);
}

void Engine::Print(const std::string& text) {
  if (host_.log_message != nullptr) {
    // On the UI thread, as the engine calls it.
    host_.log_message(host_.log_tag.c_str(), text.c_str(), host_.user_data);
    // A host with a log callback gets the text there and nothing goes to standard output.
    return;
  }
  // The engine's own output: the message alone, then std::endl.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Restarts the application as the host would see it: the host's callback and the reset of key and
// semantics state happen on the platform thread, and the application hears of it through the
// inbox. Returns after OnRestart has run, or at shutdown.
void Engine::Restart() {
  PostTask(
      [this] {
        if (host_.pre_engine_restart != nullptr) host_.pre_engine_restart(host_.user_data);
        // In the same task, so that no key event of the host falls between its reset and
        // the framework's.
        {
          std::lock_guard<std::mutex> lock(mu_);
          // The new framework knows of no pressed key and no tree. Without this a key held across
          // the restart would be reported as already pressed at its next down event.
          keys_pressed_.clear();
          semantics_tree_ = SemanticsTreeIds();
        }
        ToApplication(Restarted{});
      },
      false);
  // restarts_ is counted up in Deliver, which runs on this same thread, so it cannot have changed
  // between the post and this line. Events queued ahead of the restart are delivered first during
  // the wait.
  const uint64_t target = restarts_ + 1;
  WaitUntil([this, target] { return restarts_ >= target; }, std::nullopt);
}

// Reads the switches that bear on the VM service and prints the line a host looks for; nothing is
// made to listen on the port. Either disabling switch ends it without output, wherever it stands
// in the list.
void Engine::AnnounceVmService(const std::vector<std::string>& argv) {
  std::optional<int> port;
  bool auth_codes = true;
  for (const std::string& arg : argv) {
    if (arg == "--disable-vm-service" || arg == "--disable-observatory") return;
    if (arg == "--disable-service-auth-codes") auth_codes = false;
    for (std::string_view prefix : {"--vm-service-port=", "--observatory-port="}) {
      if (!std::string_view(arg).starts_with(prefix)) continue;
      int value = 0;
      const char* begin = arg.data() + prefix.size();
      auto [p, ec] = std::from_chars(begin, arg.data() + arg.size(), value);
      // The value has to be a whole number from 0 to 65535; anything else is ignored as if the
      // switch were absent. If several are valid, the last one counts.
      if (ec == std::errc() && p == arg.data() + arg.size() && value >= 0 && value <= 65535) {
        port = value;
      }
    }
  }
  // Port 0 is a request for any free port, so it is treated like no port at all.
  if (!port || *port == 0) port = FreeLocalPort();
  std::string line = "The Dart VM service is listening on http://127.0.0.1:" +
                     std::to_string(*port) + "/" + (auth_codes ? AuthCode() + "/" : "") + "\n";
  // With stdio and unflushed, as the engine writes it: a host whose standard output is a
  // block-buffered pipe holds it back.
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// Runs on the application thread with mu_ free, and hands one item to the handler for its type.
// Whatever a handler changes is what the `done` of a wait looks at next.
void Engine::Deliver(InboxItem& item) {
  if (auto* in = std::get_if<InboundMessage>(&item)) {
    internal::Bytes reply = app_->OnMessage(in->message);
    // The host gave no handle and so wants no reply; what the application returned is dropped.
    if (!in->reply_to) return;
    if (in->message.channel == kRawKeyChannel) {
      // Copied because the answer may be sent long after this item is gone.
      HostHandle target = *in->reply_to;
      PostKeyAnswer([this, target, reply = std::move(reply)]() mutable {
        Respond(target, std::move(reply));
      });
      return;
    }
    Respond(*in->reply_to, std::move(reply));
  } else if (auto* reply = std::get_if<InboundReply>(&item)) {
    app_->OnReply(reply->seq, reply->bytes);
  } else if (auto* metrics = std::get_if<WindowMetrics>(&item)) {
    app_->OnMetrics(*metrics);
  } else if (auto* pointer = std::get_if<PointerSample>(&item)) {
    app_->OnPointer(*pointer);
  } else if (auto* semantics = std::get_if<SemanticsSwitch>(&item)) {
    app_->OnSemanticsEnabled(semantics->enabled);
  } else if (auto* action = std::get_if<SemanticsActionCall>(&item)) {
    app_->OnSemanticsAction(action->id, action->action, action->data);
  } else if (std::holds_alternative<Restarted>(item)) {
    app_->OnRestart();
    // Counted after OnRestart has returned, as Restart waits for this number.
    ++restarts_;
  }
}

// Takes events from any thread and wakes the application thread. Items are delivered in the order
// they arrive here.
void Engine::ToApplication(InboxItem item) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Without a running application thread nothing would empty the inbox, so items are dropped
    // instead of piling up.
    if (!started_ || shut_down_) return;
    inbox_.push_back(std::move(item));
  }
  cv_.notify_all();
}

void Engine::Respond(HostHandle target, internal::Bytes reply) {
  // Delivered whether or not the host has released the handle since: releasing only lets go
  // of the handle, as with the engine.
  PostTask(
      [target, reply = std::move(reply)] {
        // An empty vector may have a null data pointer. The host gets a pointer it can tell from
        // null, together with size 0.
        static const uint8_t kEmpty = 0;
        target.callback(reply.empty() ? &kEmpty : reply.data(), reply.size(), target.user_data);
      },
      false);
}

void Engine::RecordStep(int line, const std::string& text) {
  transcript_->Write("scenario", {{"line", line}, {"step", text}});
}

// SendKeyEvent reads this on the caller's thread when an event comes in, hence the lock. Events
// already taken keep the answer they got.
void Engine::SetKeyDataHandled(bool handled) {
  std::lock_guard<std::mutex> lock(mu_);
  key_data_handled_ = handled;
}

// Sends a message whose reply comes back through OnReply under the returned number. The
// application may be shut down before a reply arrives, in which case none does.
int Engine::Send(const std::string& channel, internal::Bytes payload, int seq) {
  uintptr_t handle;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A seq of 0 asks for the next free number. An explicit one raises the counter: after a send
    // numbered 9, the next automatic one is 10, not a number already passed.
    if (seq == 0) seq = next_seq_ + 1;
    next_seq_ = std::max(next_seq_, seq);
    // The counter is shared with CreateResponseHandle, so a handle of the host and one of the
    // engine never have the same number.
    handle = kHandleBase + 16 * ++next_handle_;
    // Entered before the message is posted, since the host may answer from within its message
    // callback.
    app_sends_[handle] = AppSend{.seq = seq, .channel = channel};
  }
  PostAppMessage(channel, std::move(payload), handle);
  return seq;
}

void Engine::Post(const std::string& channel, internal::Bytes payload) {
  // Not waited for, but like every message of the engine it carries a handle that the host
  // must answer once.
  uintptr_t handle;
  {
    std::lock_guard<std::mutex> lock(mu_);
    handle = kHandleBase + 16 * ++next_handle_;
    // seq is left at its default, and SendResponse knows a post by seq 0. The post number serves
    // the records and reports.
    app_sends_[handle] = AppSend{.post = ++next_post_, .channel = channel};
  }
  PostAppMessage(channel, std::move(payload), handle);
}

// The closure owns the channel and the payload, because the task may run well after the sender has
// returned. The host's record points into them and is good during the callback alone.
void Engine::PostAppMessage(const std::string& channel, internal::Bytes payload, uintptr_t handle) {
  PostTask(
      [this, channel, payload = std::move(payload), handle] {
        FlutterPlatformMessage message{};
        message.struct_size = sizeof(FlutterPlatformMessage);
        message.channel = channel.c_str();
        // An empty message has no data, as with the engine.
        message.message = payload.empty() ? nullptr : payload.data();
        message.message_size = payload.size();
        message.response_handle =
            reinterpret_cast<const FlutterPlatformMessageResponseHandle*>(handle);
        if (handle != 0) {
          std::lock_guard<std::mutex> lock(mu_);
          // Stamped before the callback, so that an answer given inside it already has a time to
          // count its latency from. At shutdown a value of 0 means the message never reached the
          // host.
          app_sends_[handle].handed_ns = EngineNowNs();
        }
        host_.platform_message(&message, host_.user_data);
      },
      false);
}

// ---------------------------------------------------------------------------------------
// Frames

void Engine::PostFrame(Painter paint, std::optional<TextureRequest> texture) {
  // Kept so that AdvanceFrame can draw the same picture again while an animation runs.
  last_paint_ = paint;
  // A texture asked for by an earlier request is still asked for in the one frame drawn.
  if (!texture && wanted_frame_) texture = wanted_frame_->texture;
  // Replaces a request that has not been drawn yet. Three requests before the next frame give one
  // frame with the last painter, and its number, 3, satisfies those who wait for 1 or 2.
  wanted_frame_ = WantedFrame{std::move(paint), texture, ++frame_requests_};
}

// Waits for the latest request or a later one that replaced it. It returns when that frame has
// been taken up for drawing, which comes before it is rasterized and presented.
WaitResult Engine::WaitForFrame() {
  const uint64_t request = frame_requests_;
  // `done` runs with mu_ held.
  return WaitUntil([this, request] { return frame_requests_drawn_ >= request; }, std::nullopt);
}

// Lets AdvanceFrame ask for the last picture again until the time is up. Running into the deadline
// is the normal end, so kTimedOut is what a caller should expect.
WaitResult Engine::Animate(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  animate_until_ = until;
  return WaitUntil([] { return false; }, until);
}

// Gives the next point of a 60 Hz grid that starts at fallback_origin_ns_. With origin 0 and the
// clock at 20 ms, 1.2 periods round up to 2, which is 33,333,333 ns. Needs mu_.
uint64_t Engine::NextFallbackTick(uint64_t now_ns) {
  // One past the last tick, so that two frames do not get the same one: asked again at 33,333,333
  // ns, it moves on to the third tick at 50,000,000 ns.
  const uint64_t after = std::max(now_ns, last_fallback_tick_ns_ + 1);
  const double ticks =
      std::ceil(static_cast<double>(after - fallback_origin_ns_) / kFallbackPeriodNs);
  last_fallback_tick_ns_ =
      fallback_origin_ns_ + static_cast<uint64_t>(std::llround(ticks * kFallbackPeriodNs));
  return last_fallback_tick_ns_;
}

double Engine::WindowDisplayPeriodNs() const {
  auto it = display_rates_.find(window_display_);
  // In single-display mode the id in the window metrics is not compared, and the one announced
  // entry counts.
  if (single_display_ && !display_rates_.empty()) it = display_rates_.begin();
  // An unknown display or a rate of 0 falls back to 60 Hz. A rate of 50 gives 20,000,000 ns. Reads
  // tables guarded by mu_, so the caller holds it.
  return it != display_rates_.end() && it->second > 0 ? 1e9 / it->second : kFallbackPeriodNs;
}

// Moves a frame from idle through waiting for vsync and start known to drawing; the render task
// sets it back to idle. A frame is thus begun only after the one before has ended. The lock is
// held on entry and on return but released around calls to the host.
void Engine::AdvanceFrame(std::unique_lock<std::mutex>& lock) {
  // During an animation an idle engine makes its own request. A picture that the application has
  // asked for goes first.
  if (frame_phase_ == FramePhase::kIdle && !wanted_frame_ && last_paint_ &&
      std::chrono::steady_clock::now() < animate_until_) {
    wanted_frame_ = WantedFrame{last_paint_, std::nullopt, ++frame_requests_};
  }
  if (frame_phase_ == FramePhase::kIdle && wanted_frame_) {
    if (host_.vsync_callback != nullptr) {
      const intptr_t baton = kBatonBase + 16 * ++next_baton_;
      batons_out_.insert(baton);
      awaited_baton_ = baton;
      // Set before the lock is released, because the host may call OnVsync from inside the
      // callback and the answer has to find the engine waiting.
      frame_phase_ = FramePhase::kAwaitingVsync;
      lock.unlock();
      host_.vsync_callback(host_.user_data, baton);
      lock.lock();
    } else {
      // Without a vsync callback the start is known at once, and the next step follows in the same
      // call.
      frame_start_ns_ = NextFallbackTick(EngineNowNs());
      frame_phase_ = FramePhase::kStartKnown;
    }
  }
  if (frame_phase_ != FramePhase::kStartKnown || !wanted_frame_) return;
  frame_phase_ = FramePhase::kDrawing;
  // Taken out of wanted_frame_ so that a request made while this one is drawn starts a frame of
  // its own.
  WantedFrame frame = std::move(*wanted_frame_);
  wanted_frame_.reset();
  const uint64_t start = frame_start_ns_;
  // As the engine does: once the frame's start is known the layer tree is built, and it waits
  // for its rasterization at that start. Meanwhile the platform thread goes on with other
  // work (an unregistered texture among it), and the built frame still paints what it holds.
  frame_requests_drawn_ = std::max(frame_requests_drawn_, frame.request);
  // PostRasterThreadTask reads this to place its work behind the frame.
  raster_busy_until_ns_ = std::max(raster_busy_until_ns_, start);
  lock.unlock();
  cv_.notify_all();
  PostTask(
      [this, frame = std::move(frame)] {
        RenderFrame(frame.paint, frame.texture);
        {
          std::lock_guard<std::mutex> drawn(mu_);
          // The frame has ended even if RenderFrame gave it up, so a failed frame does not hold
          // back the next.
          frame_phase_ = FramePhase::kIdle;
        }
        cv_.notify_all();
      },
      true, start);
  lock.lock();
}

// Accepts the host's answer to a baton and lets the waiting frame go on. Times that look wrong are
// reported but still used.
FlutterEngineResult Engine::OnVsync(intptr_t baton, uint64_t start_ns, uint64_t target_ns) {
  if (RefuseAfterShutdown("FlutterEngineOnVsync")) return kInvalidArguments;
  const uint64_t now = EngineNowNs();
  transcript_->Write("vsync", {{"baton", baton}, {"start_ns", start_ns}, {"target_ns", target_ns}});
  // The answer is still taken: the rule is reported, the frame is not lost.
  CheckPlatformThread("FlutterEngineOnVsync");
  std::unique_lock<std::mutex> lock(mu_);
  // Taking the baton out of the set makes a second answer for it fail here.
  if (batons_out_.erase(baton) == 0) {
    // Batons are 16 apart. After three of them, base + 48 was handed out, base + 40 lies between
    // two of them, and base + 64 is still to come.
    const bool handed_out = baton > kBatonBase && baton <= kBatonBase + 16 * next_baton_ &&
                            (baton - kBatonBase) % 16 == 0;
    lock.unlock();
    Violation("vsync-baton-unknown",
              "FlutterEngineOnVsync with baton " + std::to_string(baton) +
                  (handed_out ? ", which was already answered" : ", which the engine never handed out"));
    return kInvalidArguments;
  }
  // Read while mu_ is held; the checks below need it after the lock is gone.
  const double period = WindowDisplayPeriodNs();
  if (baton == awaited_baton_ && frame_phase_ == FramePhase::kAwaitingVsync) {
    frame_start_ns_ = start_ns;
    frame_phase_ = FramePhase::kStartKnown;
  }
  lock.unlock();
  cv_.notify_all();
  // Checked after the frame has been released, so reporting does not hold it up. A start in the
  // future is accepted; one further back than a refresh period is not, which at 50 Hz means more
  // than 20 ms.
  if (target_ns <= start_ns) {
    Violation("vsync-times", "target " + std::to_string(target_ns) + " ns is not after start " +
                                 std::to_string(start_ns) + " ns");
  } else if (static_cast<double>(start_ns) + period < static_cast<double>(now)) {
    Violation("vsync-times", "start " + std::to_string(start_ns) +
                                 " ns is more than one refresh period (" +
                                 std::to_string(std::llround(period)) + " ns) before the call at " +
                                 std::to_string(now) + " ns");
  }
  return kSuccess;
}

// Draws one frame through the host's callbacks: context, framebuffer, painting, the optional
// texture, present, and release of the context. The context must be current for all GL work in
// between and is let go before the frame is recorded.
void Engine::RenderFrame(const Painter& paint, const std::optional<TextureRequest>& texture) {
  size_t width, height;
  uint64_t n;
  {
    std::lock_guard<std::mutex> lock(mu_);
    width = viewport_width_;
    height = viewport_height_;
    // A provisional number for the reports. The counter itself goes up near the end, so a frame
    // without a context does not use up a number.
    n = frames_ + 1;
  }
  auto check = [&](bool ok, const char* callback) {
    if (!ok) Violation("gl-callback-failed", std::string(callback) + " answered false", false);
    return ok;
  };
  // Without a current context the engine has no surface: the frame is dropped.
  if (!MakeCurrent("for frame " + std::to_string(n) + ", which is not drawn")) return;
  uint32_t fbo;
  // The host supplies one of two forms; the second is also told the size of the frame.
  if (host_.fbo_callback != nullptr) {
    fbo = host_.fbo_callback(host_.user_data);
  } else {
    FlutterFrameInfo info{sizeof(FlutterFrameInfo),
                          {static_cast<uint32_t>(width), static_cast<uint32_t>(height)}};
    fbo = host_.fbo_with_frame_info(host_.user_data, &info);
  }
  if (host_.populate_existing_damage != nullptr) {
    // As the engine does: an uninitialised record for the host to fill.
    FlutterDamage existing;
    std::memset(&existing, 0xa5, sizeof(existing));
    host_.populate_existing_damage(host_.user_data, static_cast<intptr_t>(fbo), &existing);
  }
  {
    std::lock_guard<std::mutex> lock(render_mu_);
    if (host_.gl_proc_resolver != nullptr) {
      // Looked up again here, which also covers a run whose first make_current failed and left
      // nothing loaded.
      canvas_.Load(
          [this](const char* name) { return host_.gl_proc_resolver(host_.user_data, name); });
    }
    // The painter runs with render_mu_ held, so it must not take that lock. Without the GL
    // functions nothing is painted, but the frame is still presented.
    if (canvas_.loaded()) paint(canvas_, fbo, static_cast<int>(width), static_cast<int>(height));
  }
  if (texture) {
    Json event = {{"id", texture->id}};
    std::optional<uint32_t> image;
    if (host_.texture_frame == nullptr) {
      event["result"] = false;
    } else {
      // Zeroed first, so that fields the host does not set read as 0 or null.
      FlutterOpenGLTexture out{};
      const bool ok =
          host_.texture_frame(host_.user_data, texture->id, texture->width, texture->height, &out);
      event["result"] = ok;
      if (ok) {
        event["target"] = out.target;
        event["name"] = out.name;
        event["format"] = out.format;
        event["width"] = out.width;
        event["height"] = out.height;
        image = out.name;
        // Called once the fields have been copied. The GL name goes on being checked in later
        // frames through texture_images_.
        if (out.destruction_callback != nullptr) out.destruction_callback(out.user_data);
      }
    }
    {
      std::lock_guard<std::mutex> lock(render_mu_);
      if (image) {
        texture_images_[texture->id] = *image;
      } else {
        // When the host has no image, the earlier one is forgotten and later frames do not check
        // it.
        texture_images_.erase(texture->id);
      }
    }
    transcript_->Write("texture", std::move(event));
  }
  {
    std::lock_guard<std::mutex> lock(render_mu_);
    // Looks at every image still held, not just the one asked for in this frame.
    PaintTexturesLocked(n);
  }
  bool presented;
  if (host_.present != nullptr) {
    presented = check(host_.present(host_.user_data), "present");
  } else {
    FlutterPresentInfo info{};
    info.struct_size = sizeof(FlutterPresentInfo);
    info.fbo_id = fbo;
    presented = check(host_.present_with_info(host_.user_data, &info), "present_with_info");
  }
  check(host_.clear_current(host_.user_data), "clear_current");
  std::vector<std::pair<VoidCallback, void*>> after_present;
  {
    std::lock_guard<std::mutex> lock(mu_);
    n = ++frames_;
    // Swapped out so that each callback runs once. If presenting failed they stay in the list and
    // wait for a frame that was shown.
    if (presented) after_present.swap(next_frame_callbacks_);
  }
  transcript_->Write("frame", {{"n", n}, {"width", width}, {"height", height}});
  for (const auto& [callback, user_data] : after_present) {
    // Posted after the `frame` record is written, so whatever the callback causes comes later in
    // the transcript.
    PostTask([callback, user_data] { callback(user_data); }, false);
  }
}

// Reports images whose GL name the host deleted while the engine still held them. Needs render_mu_
// and a current context.
void Engine::PaintTexturesLocked(uint64_t n) {
  if (is_texture_ == nullptr) return;
  for (const auto& [id, name] : texture_images_) {
    // A name counts as known only after it has been seen as a texture, because glIsTexture is also
    // false for a name generated but not yet bound. If name 7 is a texture in frame 5 and deleted
    // before frame 6, frame 6 reports it and frame 7 stays silent.
    if (is_texture_(name) != 0) {
      names_known_.insert(name);
    } else if (names_known_.erase(name) == 1) {
      // Reported once per deletion: the name is known again only once it is a texture again.
      Violation("texture-deleted-painted",
                "frame " + std::to_string(n) + " paints external texture " + std::to_string(id) +
                    " with GL name " + std::to_string(name) +
                    ", which was deleted while the engine still held it",
                false);
    }
  }
}

FlutterEngineResult Engine::UnregisterTexture(int64_t id) {
  if (RefuseAfterShutdown("FlutterEngineUnregisterExternalTexture")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineUnregisterExternalTexture");
  // Frames queued before this one still paint the texture's last image.
  PostRasterThreadTask([this, id] {
    std::lock_guard<std::mutex> lock(render_mu_);
    // Runs on the render side, which is why the map needs render_mu_ here. An id that is not in it
    // makes no difference.
    texture_images_.erase(id);
  });
  return kSuccess;
}

FlutterEngineResult Engine::SetNextFrameCallback(VoidCallback callback, void* user_data) {
  if (RefuseAfterShutdown("FlutterEngineSetNextFrameCallback")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineSetNextFrameCallback");
  // Checked after the two rules above, so that a breach of them is reported even for a null
  // callback.
  if (callback == nullptr) return kInvalidArguments;
  std::lock_guard<std::mutex> lock(mu_);
  next_frame_callbacks_.emplace_back(callback, user_data);
  return kSuccess;
}

// Has no platform thread check, unlike most host calls, so a host may call it from its other
// threads.
FlutterEngineResult Engine::PostRenderThreadTask(VoidCallback callback, void* user_data) {
  if (RefuseAfterShutdown("FlutterEnginePostRenderThreadTask")) return kInvalidArguments;
  if (callback == nullptr) return kInvalidArguments;
  PostRasterThreadTask([callback, user_data] { callback(user_data); });
  return kSuccess;
}

// Keeps work for the render thread behind a frame that waits for its start. For a frame due at
// 1000, the first such task gets 1001 and the next 1002; without this their earlier targets would
// let them run first. When nothing is pending, the usual target is used.
void Engine::PostRasterThreadTask(std::function<void()> work) {
  std::optional<uint64_t> at;
  {
    std::lock_guard<std::mutex> lock(mu_);
    const uint64_t now = EngineNowNs();
    // The second comparison keeps the order among these tasks as well, when the frame's start has
    // passed but an earlier task's target has not.
    if (host_.render.given && (raster_busy_until_ns_ > now || last_raster_thread_target_ns_ > now)) {
      last_raster_thread_target_ns_ =
          std::max(raster_busy_until_ns_, last_raster_thread_target_ns_) + 1;
      at = last_raster_thread_target_ns_;
    }
  }
  PostTask(std::move(work), true, at);
}

// ---------------------------------------------------------------------------------------
// Semantics

void Engine::PostSemantics(SemanticsUpdate update) {
  // Posts one batch to the platform thread. The update is owned by the closure because the records
  // for the host are made from it when the task runs.
  PostTask(
      [this, update = std::move(update)] {
        // The tree counts as applied once the host has had the batch end.
        {
          std::lock_guard<std::mutex> lock(mu_);
          semantics_tree_.Apply(update);
        }
        // A host that gives this callback gets the whole batch in one call and none of the two
        // older ones below.
        if (host_.semantics_update2 != nullptr) {
          const SemanticsRecords records(update);
          transcript_->Write("semantics_update",
                             {{"view_id", 0}, {"nodes", DescribeSemanticsUpdate(update)}});
          host_.semantics_update2(&records.update2(), host_.user_data);
          return;
        }
        if (host_.semantics_node != nullptr) {
          SemanticsRecords records(update);
          // Each node is copied, so the changes made below for the older release do not touch the
          // shared records.
          for (FlutterSemanticsNode node : records.nodes()) {
            node.struct_size = release_.legacy_semantics_node_size;
            // What lies past the release's record is not the host's to read: a host that
            // reads it anyway shows these.
            if (node.struct_size <= offsetof(FlutterSemanticsNode, tooltip)) {
              node.tooltip = "beyond the record";
            }
            if (node.struct_size <= offsetof(FlutterSemanticsNode, heading_level)) {
              node.heading_level = 6;
            }
            host_.semantics_node(&node, host_.user_data);
          }
          // The older callback gets nodes one at a time and learns from this closing record that
          // the batch is complete.
          FlutterSemanticsNode end{};
          end.struct_size = sizeof(FlutterSemanticsNode);
          end.id = kSemanticsBatchEndId;
          host_.semantics_node(&end, host_.user_data);
        }
        // Independent of the node callback: a host that gives just this one still gets its closing
        // record.
        if (host_.semantics_custom_action != nullptr) {
          FlutterSemanticsCustomAction end{};
          end.struct_size = sizeof(FlutterSemanticsCustomAction);
          end.id = kSemanticsBatchEndId;
          host_.semantics_custom_action(&end, host_.user_data);
        }
      },
      false);
}

// Turning semantics on records the switch and tells the application, which then sends a tree.
// Until that tree is applied, actions are refused because the engine knows none of the ids.
FlutterEngineResult Engine::UpdateSemanticsEnabled(bool enabled) {
  if (RefuseAfterShutdown("FlutterEngineUpdateSemanticsEnabled")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineUpdateSemanticsEnabled");
  {
    std::lock_guard<std::mutex> lock(mu_);
    semantics_enabled_ = enabled;
    // The engine forgets the tree while semantics are off; the next one comes whole.
    if (!enabled) semantics_tree_ = SemanticsTreeIds();
  }
  transcript_->Write("semantics_enabled", {{"enabled", enabled}});
  ToApplication(SemanticsSwitch{enabled});
  return kSuccess;
}

FlutterEngineResult Engine::DispatchSemanticsAction(uint64_t id, FlutterSemanticsAction action,
                                                    const uint8_t* data, size_t size) {
  return SemanticsAction("FlutterEngineDispatchSemanticsAction", -1, id, action, data, size);
}

FlutterEngineResult Engine::SendSemanticsAction(const FlutterSendSemanticsActionInfo* info) {
  if (info == nullptr) {
    // A null record names no node, but the shutdown and thread rules are checked all the same, as
    // SemanticsAction would do for a real one.
    if (RefuseAfterShutdown("FlutterEngineSendSemanticsAction")) return kInvalidArguments;
    CheckPlatformThread("FlutterEngineSendSemanticsAction");
    return kInvalidArguments;
  }
  return SemanticsAction("FlutterEngineSendSemanticsAction", STANDIN_FIELD(info, view_id, 0),
                         STANDIN_FIELD(info, node_id, uint64_t{0}),
                         STANDIN_FIELD(info, action, FlutterSemanticsAction{}),
                         STANDIN_FIELD(info, data, nullptr),
                         STANDIN_FIELD(info, data_length, size_t{0}));
}

// `view_id` -1: the deprecated call, which names no view (it means the implicit one).
FlutterEngineResult Engine::SemanticsAction(const char* call, int64_t view_id, uint64_t id,
                                            FlutterSemanticsAction action, const uint8_t* data,
                                            size_t size) {
  if (RefuseAfterShutdown(call)) return kInvalidArguments;
  CheckPlatformThread(call);
  if (size != 0 && data == nullptr) {
    Violation("message-null-data",
              "semantics action of " + std::to_string(size) + " bytes with null data");
    return kInvalidArguments;
  }
  std::span<const uint8_t> bytes(data, size);
  Json event = {{"id", id}, {"action", static_cast<uint32_t>(action)}};
  // Left out for the deprecated call, so the transcript shows which of the two forms the host
  // used.
  if (view_id != -1) event["view_id"] = view_id;
  if (size != 0) AddPayload(event, bytes);
  // Recorded before the action is judged, so a refused one appears too, followed by its violation.
  transcript_->Write("semantics_action", std::move(event));
  bool enabled, known;
  {
    std::lock_guard<std::mutex> lock(mu_);
    enabled = semantics_enabled_;
    // The range is tested before narrowing to 32 bits. Node id 4294967300 would otherwise turn
    // into 4 and match a node the host did not mean.
    known = id <= static_cast<uint64_t>(INT32_MAX) &&
            semantics_tree_.Holds(static_cast<int32_t>(id));
  }
  const std::string what = "semantics action " + std::to_string(static_cast<uint32_t>(action)) +
                           " for node " + std::to_string(id);
  if (view_id != -1 && view_id != 0) {
    Violation("semantics-action-unknown",
              what + " of view " + std::to_string(view_id) + ", a view the engine does not show");
    return kInvalidArguments;
  }
  if (!enabled || !known) {
    Violation("semantics-action-unknown",
              what + (enabled ? ", which the last applied tree does not hold"
                              : " while semantics are disabled"));
    return kInvalidArguments;
  }
  // The bytes are copied because the handler runs after this call has returned and the host may
  // have freed them.
  ToApplication(SemanticsActionCall{static_cast<int32_t>(id), static_cast<uint32_t>(action),
                                    internal::Bytes(bytes.begin(), bytes.end())});
  return kSuccess;
}

// ---------------------------------------------------------------------------------------
// Calls from the host

FlutterEngineResult Engine::Shutdown() {
  // Ends the engine in steps: set the flag, report what is still open, seal the transcript, join
  // the threads, then release what was queued. A second call is refused here.
  if (RefuseAfterShutdown("FlutterEngineShutdown")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineShutdown");
  std::vector<std::string> unanswered;
  std::vector<intptr_t> batons;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Set in the same locked section that collects the open messages and batons. From here on
    // PostTask and ToApplication drop what they are given.
    shut_down_ = true;
    batons.assign(batons_out_.begin(), batons_out_.end());
    // Only messages whose delivery task ran reached the host.
    for (const auto& [handle, send] : app_sends_) {
      // An entry that was answered stays in the table, so it has to be skipped here.
      if (send.handed_ns == 0 || send.answered) continue;
      unanswered.push_back((send.seq > 0 ? "send " + std::to_string(send.seq)
                                         : "post " + std::to_string(send.post)) +
                           " on " + send.channel);
    }
  }
  // Reported before the seal, as ordinary violations, and outside mu_.
  for (const std::string& which : unanswered) {
    Violation("message-unanswered", which + " has no answer at shutdown", false);
  }
  for (intptr_t baton : batons) {
    Violation("vsync-unanswered",
              "baton " + std::to_string(baton) + " has no FlutterEngineOnVsync at shutdown", false);
  }
  transcript_->WriteLastAndSeal("shutdown");
  // Wakes the application thread, whose WaitUntil sees the flag and returns kShutDown.
  cv_.notify_all();
  // Joined without mu_, which the thread needs in order to leave its loop. An engine with a forced
  // failure never started one, hence the test.
  if (app_thread_.joinable()) app_thread_.join();
  if (loader_thread_.joinable()) loader_thread_.join();
  // Comes after both joins, so neither of the engine's threads is in a host callback when the
  // context is taken once more.
  if (started_) TearDownRasterizer();
  Json stats;
  {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<int64_t> sorted = latencies_;
    std::sort(sorted.begin(), sorted.end());
    // Picks the nearest sample. With five samples p50 gives index 2 (0.5 * 4 + 0.5 = 2.5, cut to
    // 2) and p99 gives index 4, the largest. With no samples the value is null.
    auto pct = [&](double p) -> Json {
      if (sorted.empty()) return nullptr;
      size_t idx = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
      return sorted[std::min(idx, sorted.size() - 1)];
    };
    stats = {{"posted", tasks_posted_},
             {"run", tasks_run_},
             {"latency_p50_ns", pct(0.50)},
             {"latency_p99_ns", pct(0.99)},
             {"latency_max_ns", sorted.empty() ? Json(nullptr) : Json(sorted.back())}};
    // Nothing calls back into the host from here on; drop what it still holds.
    tasks_.clear();
    inbox_.clear();
    next_frame_callbacks_.clear();
  }
  // Written past the seal, because the numbers are settled only after the threads have ended.
  transcript_->Write("task_stats", stats, true);
  return kSuccess;
}

// Refused metrics go to stderr and leave no record in the transcript. An unannounced display is
// reported as a violation, but the metrics are still taken.
FlutterEngineResult Engine::SendWindowMetrics(const FlutterWindowMetricsEvent* event) {
  if (RefuseAfterShutdown("FlutterEngineSendWindowMetricsEvent")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineSendWindowMetricsEvent");
  if (event == nullptr) return kInvalidArguments;
  if (auto refused = RefusedMetrics(*event)) {
    Stderr("FlutterEngineSendWindowMetricsEvent: " + *refused);
    return kInvalidArguments;
  }
  const FlutterEngineDisplayId display = STANDIN_FIELD(event, display_id, 0);
  transcript_->Write("window_metrics", {{"width", event->width},
                                        {"height", event->height},
                                        {"pixel_ratio", event->pixel_ratio},
                                        {"struct_size", event->struct_size},
                                        {"display_id", display}});
  bool known;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A release without displays reads no display id at all.
    known = !release_.knows_displays || single_display_ || displays_.contains(display);
  }
  if (!known) {
    Violation("display-unknown", "window metrics name display " + std::to_string(display) +
                                     ", which FlutterEngineNotifyDisplayUpdate never announced");
  }
  {
    // RenderFrame reads the size from here, and WindowDisplayPeriodNs uses the display to find the
    // refresh rate. A frame that has already read the old size keeps it.
    std::lock_guard<std::mutex> lock(mu_);
    viewport_width_ = event->width;
    viewport_height_ = event->height;
    window_display_ = display;
  }
  ToApplication(WindowMetrics{event->width, event->height, event->pixel_ratio});
  return kSuccess;
}

FlutterEngineResult Engine::SendPointer(const FlutterPointerEvent* events, size_t count) {
  if (RefuseAfterShutdown("FlutterEngineSendPointerEvent")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineSendPointerEvent");
  if (events == nullptr || count == 0) return kInvalidArguments;
  // The engine walks the array by each element's struct_size and reads each field only
  // within it.
  const auto* at = reinterpret_cast<const unsigned char*>(events);
  for (size_t i = 0; i < count; ++i) {
    const auto* element = reinterpret_cast<const FlutterPointerEvent*>(at);
    // A size of 0 would keep the walk on the same element. Events ahead of this one have been
    // recorded and delivered by now, although the call is refused.
    if (element->struct_size == 0) return kInvalidArguments;
    at += element->struct_size;
    // A shorter record of an older host leaves the missing fields at 0, and a longer one is cut to
    // what is known here.
    FlutterPointerEvent e{};
    std::memcpy(&e, element, std::min(element->struct_size, sizeof(FlutterPointerEvent)));
    // The engine clock counts nanoseconds and pointer timestamps are microseconds.
    const uint64_t now = EngineNowNs() / 1000;
    const uint64_t ts = e.timestamp;
    // Tested first because both values are unsigned: the subtraction in the next branch is
    // meaningful only when ts is not above now.
    if (ts > now) {
      Violation("pointer-time", "timestamp " + std::to_string(ts) +
                                    " us is after the engine clock " + std::to_string(now) + " us");
    } else if (now - ts > kPointerPastLimitUs) {
      Violation("pointer-time", "timestamp " + std::to_string(ts) +
                                    " us is more than 1 s before the engine clock " +
                                    std::to_string(now) + " us");
    }
    transcript_->Write("pointer", {{"phase", static_cast<int>(e.phase)},
                                   {"x", e.x},
                                   {"y", e.y},
                                   {"signal_kind", static_cast<int>(e.signal_kind)},
                                   {"scroll_delta_x", e.scroll_delta_x},
                                   {"scroll_delta_y", e.scroll_delta_y},
                                   {"buttons", e.buttons},
                                   {"device", e.device},
                                   {"device_kind", static_cast<int>(e.device_kind)},
                                   {"timestamp", ts},
                                   {"struct_size", e.struct_size}});
    // The application gets the phase, the position and the buttons; the other fields end in the
    // transcript.
    ToApplication(PointerSample{static_cast<int>(e.phase), e.x, e.y, e.buttons});
  }
  return kSuccess;
}

// Records the list and goes no further: the application is not told. A null array is accepted as
// long as the count is 0.
FlutterEngineResult Engine::UpdateLocales(const FlutterLocale** locales, size_t count) {
  if (RefuseAfterShutdown("FlutterEngineUpdateLocales")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineUpdateLocales");
  if (locales == nullptr && count != 0) return kInvalidArguments;
  Json list = Json::array();
  for (size_t i = 0; i < count; ++i) {
    const FlutterLocale* l = locales[i];
    if (l == nullptr) {
      // Kept as null so that the recorded list has as many entries as the host passed.
      list.push_back(nullptr);
      continue;
    }
    list.push_back({{"language_code", TextOrNull(l->language_code)},
                    {"country_code", TextOrNull(l->country_code)},
                    {"script_code", TextOrNull(l->script_code)},
                    {"variant_code", TextOrNull(l->variant_code)}});
  }
  transcript_->Write("locales", {{"locales", list}});
  return kSuccess;
}

// Checks and records a message from the host, then queues a copy of it for the application. A
// refused message leaves a violation but no `message` record.
FlutterEngineResult Engine::SendPlatformMessage(const FlutterPlatformMessage* message) {
  if (RefuseAfterShutdown("FlutterEngineSendPlatformMessage")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineSendPlatformMessage");
  if (message == nullptr) {
    Violation("message-null-channel", "FlutterEngineSendPlatformMessage with a null message");
    return kInvalidArguments;
  }
  if (message->channel == nullptr) {
    Violation("message-null-channel", "platform message with a null channel");
    return kInvalidArguments;
  }
  // Copied because the host's strings need not outlive this call.
  std::string channel = message->channel;
  if (message->message_size != 0 && message->message == nullptr) {
    Violation("message-null-data", "platform message on " + channel + " of " +
                                       std::to_string(message->message_size) +
                                       " bytes with null data");
    return kInvalidArguments;
  }
  const auto handle = reinterpret_cast<uintptr_t>(message->response_handle);
  std::optional<HostHandle> reply_to;
  if (handle != 0) {
    std::unique_lock<std::mutex> lock(mu_);
    auto it = host_handles_.find(handle);
    if (it == host_handles_.end()) {
      lock.unlock();
      Violation("message-unknown-handle",
                "platform message on " + channel +
                    " carries a response handle the engine never created or already released");
      return kInvalidArguments;
    }
    // The callback and its user data are copied here, so the reply works even if the host releases
    // the handle before it comes.
    reply_to = it->second;
  }
  if (channel == kRawKeyChannel) {
    bool unpaired;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Applies only to hosts that have sent key data at least once; one that uses raw messages
      // alone is never reported. After a key data event the first raw message passes, and a second
      // without another event between them is reported.
      unpaired = key_data_in_use_ && !key_data_since_raw_;
      key_data_since_raw_ = false;
    }
    // Recorded, not refused: the framework would still get the raw message.
    if (unpaired) {
      Violation("keydata-after-raw",
                "a raw key message on flutter/keyevent with no key data event since the "
                "previous one");
    }
  }
  std::span<const uint8_t> bytes(message->message, message->message_size);
  Json event = {{"channel", channel}};
  AddPayload(event, bytes);
  event["response_handle"] = handle != 0;
  transcript_->Write("message", std::move(event));
  // The channel is moved here, so this has to stay behind the last use of its name.
  ToApplication(InboundMessage{
      HostMessage{std::move(channel), internal::Bytes(bytes.begin(), bytes.end()), handle != 0},
      reply_to});
  return kSuccess;
}

FlutterEngineResult Engine::CreateResponseHandle(FlutterDataCallback callback, void* user_data,
                                                 FlutterPlatformMessageResponseHandle** out) {
  if (RefuseAfterShutdown("FlutterPlatformMessageCreateResponseHandle")) return kInvalidArguments;
  CheckPlatformThread("FlutterPlatformMessageCreateResponseHandle");
  if (callback == nullptr || out == nullptr) return kInvalidArguments;
  std::lock_guard<std::mutex> lock(mu_);
  const uintptr_t handle = kHandleBase + 16 * ++next_handle_;
  // Stays until the host releases it; sending a message with it or getting the reply does not
  // remove it.
  host_handles_[handle] = HostHandle{callback, user_data};
  *out = reinterpret_cast<FlutterPlatformMessageResponseHandle*>(handle);
  return kSuccess;
}

FlutterEngineResult Engine::ReleaseResponseHandle(FlutterPlatformMessageResponseHandle* handle) {
  if (RefuseAfterShutdown("FlutterPlatformMessageReleaseResponseHandle")) {
    return kInvalidArguments;
  }
  CheckPlatformThread("FlutterPlatformMessageReleaseResponseHandle");
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Success when the handle was still there. One released earlier is gone from the table and
    // falls through to the report.
    if (host_handles_.erase(reinterpret_cast<uintptr_t>(handle)) == 1) return kSuccess;
  }
  Violation("release-unknown-handle",
            "FlutterPlatformMessageReleaseResponseHandle with a handle the engine never "
            "created or already released");
  return kInvalidArguments;
}

// Takes the host's answer to a message from Send or Post. The first valid answer is recorded, and
// for a Send it is passed to the application; a second one is refused.
FlutterEngineResult Engine::SendResponse(const FlutterPlatformMessageResponseHandle* handle,
                                         const uint8_t* data, size_t size) {
  if (RefuseAfterShutdown("FlutterEngineSendPlatformMessageResponse")) return kInvalidArguments;
  // The reply is still taken: the rule is reported, the data is not lost.
  CheckPlatformThread("FlutterEngineSendPlatformMessageResponse");
  if (size != 0 && data == nullptr) {
    Violation("message-null-data", "response of " + std::to_string(size) + " bytes with null data");
    return kInvalidArguments;
  }
  const auto key = reinterpret_cast<uintptr_t>(handle);
  AppSend send;
  // Read before the lock is taken, so that waiting for it does not count as latency of the host.
  uint64_t now = EngineNowNs();
  {
    std::unique_lock<std::mutex> lock(mu_);
    auto it = app_sends_.find(key);
    if (it == app_sends_.end()) {
      lock.unlock();
      Violation("response-unknown-handle",
                "FlutterEngineSendPlatformMessageResponse with a handle the engine never gave out");
      return kInvalidArguments;
    }
    // The entry stays after the answer just for this: it tells a second answer from a handle that
    // never existed.
    if (it->second.answered) {
      // Copied while the lock is held, as the entry must not be read after it is let go.
      const AppSend again = it->second;
      lock.unlock();
      Violation("message-answered-twice",
                "second response to " + (again.seq > 0 ? "send " + std::to_string(again.seq)
                                                       : "post " + std::to_string(again.post)));
      return kInvalidArguments;
    }
    // Set in the same locked section as the lookup, so that of two threads answering at once only
    // one gets through.
    it->second.answered = true;
    send = it->second;
  }
  std::span<const uint8_t> bytes(data, size);
  if (send.seq == 0) {
    // A post: nobody waits for it, but its answer is recorded.
    Json event = {{"post", send.post}, {"channel", send.channel}};
    AddPayload(event, bytes);
    transcript_->Write("post_reply", std::move(event));
    return kSuccess;
  }
  Json event = {{"seq", send.seq}, {"channel", send.channel}};
  AddPayload(event, bytes);
  // Counts from the moment before the host's callback to this call, so time in the task queue is
  // not part of it. Null when the message had not been handed over yet.
  event["latency_ns"] = send.handed_ns != 0 ? Json(now - send.handed_ns) : Json(nullptr);
  transcript_->Write("reply", std::move(event));
  ToApplication(InboundReply{send.seq, internal::Bytes(bytes.begin(), bytes.end())});
  return kSuccess;
}

FlutterEngineResult Engine::TextureCall(const char* what, int64_t id) {
  (void)id;
  // These two checks are all that the calls sharing this function do; `what` names the one that
  // was made.
  if (RefuseAfterShutdown(what)) return kInvalidArguments;
  CheckPlatformThread(what);
  return kSuccess;
}

// Takes the complete list of displays. The new set is built in local variables and stored at the
// end, so a refused call leaves the earlier one in force.
FlutterEngineResult Engine::NotifyDisplayUpdate(FlutterEngineDisplaysUpdateType type,
                                                const FlutterEngineDisplay* displays,
                                                size_t count) {
  if (RefuseAfterShutdown("FlutterEngineNotifyDisplayUpdate")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineNotifyDisplayUpdate");
  if (type != kFlutterEngineDisplaysUpdateTypeStartup) return kInvalidArguments;
  if (displays == nullptr || count == 0) return kInvalidArguments;
  // The engine checks the ids and single_display at its own record size, whatever stride the
  // host used, and only then reads each display at the stride of its struct_size.
  std::set<FlutterEngineDisplayId> ids;
  std::map<FlutterEngineDisplayId, double> rates;
  bool single = false;
  for (size_t i = 0; i < count; ++i) {
    // single_display is a claim to be the only display, so it contradicts any other count.
    if (displays[i].single_display && count != 1) return kInvalidArguments;
    single = single || displays[i].single_display;
    ids.insert(displays[i].display_id);
  }
  // A set holds each id once, so fewer ids than displays means that two have the same one.
  if (ids.size() != count) return kInvalidArguments;
  Json list = Json::array();
  const auto* at = reinterpret_cast<const unsigned char*>(displays);
  for (size_t i = 0; i < count; ++i) {
    const auto* d = reinterpret_cast<const FlutterEngineDisplay*>(at);
    // A stride of 0 would read the same record again and again.
    if (d->struct_size == 0) return kInvalidArguments;
    at += d->struct_size;
    const FlutterEngineDisplayId id = STANDIN_FIELD(d, display_id, FlutterEngineDisplayId{0});
    rates[id] = STANDIN_FIELD(d, refresh_rate, 0.0);
    list.push_back({{"id", id},
                    {"refresh_rate", STANDIN_FIELD(d, refresh_rate, 0.0)},
                    {"width", STANDIN_FIELD(d, width, size_t{0})},
                    {"height", STANDIN_FIELD(d, height, size_t{0})},
                    {"device_pixel_ratio", STANDIN_FIELD(d, device_pixel_ratio, 0.0)}});
  }
  transcript_->Write("displays", {{"update_type", static_cast<int>(type)}, {"displays", list}});
  std::lock_guard<std::mutex> lock(mu_);
  // WindowDisplayPeriodNs and the display check of SendWindowMetrics read these three together, so
  // they change under one lock.
  displays_ = std::move(ids);  // each call replaces the whole set
  display_rates_ = std::move(rates);
  single_display_ = single;
  return kSuccess;
}

FlutterEngineResult Engine::SendViewFocusEvent(const FlutterViewFocusEvent* event) {
  if (RefuseAfterShutdown("FlutterEngineSendViewFocusEvent")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineSendViewFocusEvent");
  // The record must reach to the end of `direction`, the last field read here; a longer one is
  // accepted.
  if (event == nullptr || event->struct_size < offsetof(FlutterViewFocusEvent, direction) +
                                                   sizeof(event->direction)) {
    return kInvalidArguments;
  }
  transcript_->Write("view_focus", {{"view_id", event->view_id},
                                    {"state", static_cast<int>(event->state)},
                                    {"direction", static_cast<int>(event->direction)}});
  return kSuccess;
}

FlutterEngineResult Engine::UpdateAccessibilityFeatures(FlutterAccessibilityFeature features) {
  if (RefuseAfterShutdown("FlutterEngineUpdateAccessibilityFeatures")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineUpdateAccessibilityFeatures");
  transcript_->Write("accessibility_features", {{"features", features}});
  return kSuccess;
}

// Returns the broken rules instead of reporting them, so that SendKeyEvent can write the event
// first and its violations after it. It also keeps keys_pressed_ up to date, so it must run once
// for each event.
std::vector<std::pair<std::string, std::string>> Engine::CheckKeyData(const FlutterKeyEvent& e,
                                                                      uint64_t now_ns) {
  std::vector<std::pair<std::string, std::string>> broken;
  const double now_us = static_cast<double>(now_ns) / 1000.0;
  if (e.timestamp > now_us) {
    broken.emplace_back("keydata-time", "timestamp " + std::to_string(e.timestamp) +
                                            " us is after the engine clock " +
                                            std::to_string(now_us) + " us");
  } else if (now_us - e.timestamp > kKeyDataPastLimitUs) {
    broken.emplace_back("keydata-time", "timestamp " + std::to_string(e.timestamp) +
                                            " us is more than 1 s before the engine clock " +
                                            std::to_string(now_us) + " us");
  }
  // An event with both codes 0 stands for no key. Its time is checked, but it leaves the table of
  // pressed keys alone. With just one code 0 it is reported and then goes through the remaining
  // checks.
  const bool empty = e.physical == 0 && e.logical == 0;
  if (!empty && (e.physical == 0 || e.logical == 0)) {
    broken.emplace_back("keydata-zero", "physical " + std::to_string(e.physical) + ", logical " +
                                            std::to_string(e.logical) +
                                            " in an event that is not the empty event");
  }
  if (empty) return broken;
  const std::string key = "physical " + std::to_string(e.physical);
  std::lock_guard<std::mutex> lock(mu_);
  auto held = keys_pressed_.find(e.physical);
  if (e.type == kFlutterKeyEventTypeDown) {
    if (held != keys_pressed_.end()) {
      broken.emplace_back("keydata-down-pressed", "down for " + key + ", which is already pressed");
    } else {
      // A second down for a held key does not overwrite the entry, so the logical code of the
      // first press stays the one to match.
      keys_pressed_[e.physical] = e.logical;
    }
    return broken;
  }
  if (held == keys_pressed_.end()) {
    broken.emplace_back("keydata-up-unpressed",
                        std::string(e.type == kFlutterKeyEventTypeUp ? "up" : "repeat") +
                            " for " + key + ", which is not pressed");
    return broken;
  }
  // After a down with logical 97, an up with logical 65 for the same physical key is reported, and
  // the key is still released below.
  if (held->second != e.logical) {
    broken.emplace_back("keydata-mismatch", "logical " + std::to_string(e.logical) + " for " +
                                                key + ", pressed as logical " +
                                                std::to_string(held->second));
  }
  // A repeat leaves the key pressed.
  if (e.type == kFlutterKeyEventTypeUp) keys_pressed_.erase(held);
  return broken;
}

FlutterEngineResult Engine::SendKeyEvent(const FlutterKeyEvent* event,
                                         FlutterKeyEventCallback callback, void* user_data) {
  if (RefuseAfterShutdown("FlutterEngineSendKeyEvent")) return kInvalidArguments;
  CheckPlatformThread("FlutterEngineSendKeyEvent");
  if (event == nullptr) return kInvalidArguments;
  // Read only as far as the host's record goes: an older host stops before device_type.
  FlutterKeyEvent e{};
  // The smaller of the two sizes bounds the copy. Fields that the host's record lacks stay 0, and
  // those this engine does not know are ignored.
  std::memcpy(&e, event, std::min(event->struct_size, sizeof(FlutterKeyEvent)));
  const char* type = e.type == kFlutterKeyEventTypeDown     ? "down"
                     : e.type == kFlutterKeyEventTypeUp     ? "up"
                     : e.type == kFlutterKeyEventTypeRepeat ? "repeat"
                                                            : nullptr;
  // Refused before CheckKeyData, so an unknown type does not touch the table of pressed keys and
  // is not recorded.
  if (type == nullptr) return kInvalidArguments;
  const auto broken = CheckKeyData(e, EngineNowNs());
  bool handled;
  {
    std::lock_guard<std::mutex> lock(mu_);
    key_data_in_use_ = true;
    // Satisfies the pairing check for the next raw key message in SendPlatformMessage.
    key_data_since_raw_ = true;
    // Fixed now, so that the record and the answer agree even if the application changes the
    // setting before the answer is sent.
    handled = key_data_handled_;
  }
  transcript_->Write("keydata", {{"type", type},
                                 {"physical", e.physical},
                                 {"logical", e.logical},
                                 {"character", TextOrNull(e.character)},
                                 {"synthesized", e.synthesized},
                                 {"timestamp_us", e.timestamp},
                                 {"struct_size", e.struct_size},
                                 {"handled", handled}});
  for (const auto& [rule, detail] : broken) Violation(rule, detail, false);
  // The answer comes later, on the platform thread, as the engine's does.
  if (callback != nullptr) {
    // Goes through the same delay as raw key replies. Without a callback no answer is made.
    PostKeyAnswer([callback, handled, user_data] { callback(handled, user_data); });
  }
  return kSuccess;
}

// ---------------------------------------------------------------------------------------
// Locale resolution, focus requests and ahead-of-time data

namespace {

Json LocaleJson(const FlutterLocale* l) {
  // Null also comes up for a locale the host did not choose, so ResolveLocale can pass its result
  // without a test.
  if (l == nullptr) return nullptr;
  return {{"language_code", TextOrNull(STANDIN_FIELD(l, language_code, nullptr))},
          {"country_code", TextOrNull(STANDIN_FIELD(l, country_code, nullptr))},
          {"script_code", TextOrNull(STANDIN_FIELD(l, script_code, nullptr))},
          {"variant_code", TextOrNull(STANDIN_FIELD(l, variant_code, nullptr))}};
}

// Borrows from the string, which has to outlive the pointer. An absent part becomes null, the form
// in which a host's record leaves it out.
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

}  // namespace

// Offers the supported locales to the host and records its choice. The records point into
// `supported` and are valid during the callback alone.
void Engine::ResolveLocale(const std::vector<LocaleSpec>& supported) {
  std::vector<FlutterLocale> records;
  records.reserve(supported.size());
  for (const LocaleSpec& l : supported) {
    records.push_back({sizeof(FlutterLocale), l.language.c_str(), OrNull(l.country),
                       OrNull(l.script), OrNull(l.variant)});
  }
  std::vector<const FlutterLocale*> list;
  Json offered = Json::array();
  for (const FlutterLocale& r : records) {
    list.push_back(&r);
    offered.push_back(LocaleJson(&r));
  }
  Json event = {{"supported", offered}, {"callback", host_.resolve_locale != nullptr}};
  // Called where the framework asks, on the UI thread, as the engine does; without a
  // callback the engine answers none.
  const FlutterLocale* chosen =
      host_.resolve_locale != nullptr ? host_.resolve_locale(list.data(), list.size()) : nullptr;
  // Compares addresses, not contents. A host that returns one of the offered pointers gets an
  // index; one that returns a record of its own gets null there, and its content still shows under
  // `locale`.
  const auto at = std::find(list.begin(), list.end(), chosen);
  event["index"] = chosen != nullptr && at != list.end() ? Json(at - list.begin()) : Json(nullptr);
  // The engine copies whatever the host points at; so does the record.
  event["locale"] = LocaleJson(chosen);
  transcript_->Write("resolved_locale", std::move(event));
}

void Engine::RequestFocusOut(bool forward) {
  PostTask(
      [this, forward] {
        FlutterViewFocusChangeRequest request{};
        request.struct_size = sizeof(FlutterViewFocusChangeRequest);
        request.view_id = 0;
        request.state = kUnfocused;
        request.direction = forward ? kForward : kBackward;
        // Recorded before the callback and also when the host has none, with a field that says
        // which it was.
        transcript_->Write("view_focus_change_request",
                           {{"view_id", request.view_id},
                            {"state", static_cast<int>(request.state)},
                            {"direction", static_cast<int>(request.direction)},
                            {"callback", host_.focus_change_request != nullptr}});
        if (host_.focus_change_request != nullptr) {
          host_.focus_change_request(&request, host_.user_data);
        }
      },
      false);
}

// Collects AOT data once no running engine uses it. The registry's lock is released before the
// engines are examined, so it is not held together with an engine's mu_; the pointers stay good
// because engines are not destroyed.
FlutterEngineResult Engine::CollectAotData(FlutterEngineAOTData data) {
  std::vector<Engine*> users;
  {
    std::lock_guard<std::mutex> lock(Engines().mu);
    for (Engine* e : Engines().engines) {
      if (data != nullptr && e->host_.aot_data == data) users.push_back(e);
    }
  }
  // Read ahead of the collection, because the record written at the end needs the path when the
  // data is already gone.
  const std::optional<std::string> path = AotDataPath(data);
  for (Engine* e : users) {
    bool running;
    {
      std::lock_guard<std::mutex> lock(e->mu_);
      // An engine whose result was forced to a failure never started and does not stand in the
      // way.
      running = e->started_ && !e->shut_down_;
    }
    if (running) {
      e->Violation("aot-data-in-use",
                   "FlutterEngineCollectAOTData for the AOT data of an engine still running", false);
      return kInvalidArguments;
    }
  }
  // Qualified to reach the free function; the plain name here would mean this member and call
  // itself.
  const AotCollect collected = standin::CollectAotData(data);
  if (collected.result != kSuccess) {
    // No engine's transcript is the place for it unless one used the handle.
    const std::string detail =
        "FlutterEngineCollectAOTData for a handle never made or already collected";
    if (users.empty()) {
      Stderr("violation aot-data-unknown: " + detail);
    } else {
      // Written past the seal, since the engines that used the handle have been shut down by now
      // or never ran.
      for (Engine* e : users) e->Violation("aot-data-unknown", detail, true);
    }
    return collected.result;
  }
  for (Engine* e : users) {
    e->transcript_->Write("aot_data_collected", {{"elf_path", TextOrNull(path ? path->c_str() : nullptr)}},
                          true);
  }
  return kSuccess;
}

}  // namespace ferrowind::standin
