#include "standin/engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "standin/engine_clock.h"

namespace ferrowind::standin {
namespace {

using Json = nlohmann::ordered_json;

constexpr auto kReplyTimeout = std::chrono::seconds(5);
constexpr uint64_t kPointerPastLimitNs = 1'000'000'000;
// Handles handed out by the engine are numbers, never dereferenced, from a range that is
// never reused, so a stale or forged handle is recognised as such.
constexpr uintptr_t kHandleBase = 0x5e00'0000'0000;

// Fields past `struct_size` read as absent, as the engine does with records of older hosts.
#define STANDIN_FIELD(record, field, absent)                                                   \
  ((record)->struct_size >= offsetof(std::remove_pointer_t<decltype(record)>, field) +        \
                                sizeof((record)->field)                                        \
       ? (record)->field                                                                      \
       : (absent))

// One line on stderr, one write.
void Stderr(const std::string& text) {
  std::string line = "standin: " + text + "\n";
  fwrite(line.data(), 1, line.size(), stderr);
  fflush(stderr);
}

std::string EnvOr(const char* name, std::string fallback = {}) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : fallback;
}

bool IsDirectory(const char* path) {
  struct stat st {};
  return path != nullptr && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const char* path) {
  struct stat st {};
  return path != nullptr && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

Json TextOrNull(const char* s) { return s != nullptr ? Json(std::string(s)) : Json(nullptr); }

// The registry of every engine ever produced; never destroyed (see Engine's lifetime).
struct Registry {
  std::mutex mu;
  std::set<Engine*> engines;  // guarded by mu
};
Registry& Engines() {
  static auto* registry = new Registry;
  return *registry;
}

}  // namespace

bool RunsAot() {
  const char* aot = std::getenv("STANDIN_ENGINE_AOT");
  return aot != nullptr && std::string_view(aot) == "1";
}

// ---------------------------------------------------------------------------------------
// Start

FlutterEngineResult Engine::Run(size_t version, const FlutterRendererConfig* config,
                                const FlutterProjectArgs* args, void* user_data,
                                FlutterEngine* engine_out) {
  auto opened = Transcript::Open(EnvOr("STANDIN_ENGINE_TRANSCRIPT"));
  if (!opened) {
    Stderr("FlutterEngineRun: " + opened.error().text());
    return kInvalidArguments;
  }
  std::unique_ptr<Transcript> transcript = std::move(*opened);

  Json run = Json::object();
  Json argv = Json::array();
  int argc = args != nullptr ? STANDIN_FIELD(args, command_line_argc, 0) : 0;
  const char* const* argv_in =
      args != nullptr ? STANDIN_FIELD(args, command_line_argv, nullptr) : nullptr;
  for (int i = 0; argv_in != nullptr && i < argc; ++i) argv.push_back(TextOrNull(argv_in[i]));
  const FlutterCustomTaskRunners* runners =
      args != nullptr ? STANDIN_FIELD(args, custom_task_runners, nullptr) : nullptr;
  const FlutterTaskRunnerDescription* platform_desc =
      runners != nullptr ? STANDIN_FIELD(runners, platform_task_runner, nullptr) : nullptr;
  const FlutterTaskRunnerDescription* render_desc =
      runners != nullptr ? STANDIN_FIELD(runners, render_task_runner, nullptr) : nullptr;
  run["argv"] = argv;
  run["assets_path"] =
      TextOrNull(args != nullptr ? STANDIN_FIELD(args, assets_path, nullptr) : nullptr);
  run["icu_data_path"] =
      TextOrNull(args != nullptr ? STANDIN_FIELD(args, icu_data_path, nullptr) : nullptr);
  Json sizes = Json::object();
  sizes["project_args"] = args != nullptr ? Json(args->struct_size) : Json(nullptr);
  sizes["open_gl"] = config != nullptr && config->type == kOpenGL
                         ? Json(config->open_gl.struct_size)
                         : Json(nullptr);
  sizes["task_runner"] = platform_desc != nullptr ? Json(platform_desc->struct_size) : Json(nullptr);
  sizes["custom_task_runners"] = runners != nullptr ? Json(runners->struct_size) : Json(nullptr);
  run["struct_sizes"] = sizes;
  run["same_task_runner"] = platform_desc != nullptr && platform_desc == render_desc;

  auto refuse = [&](FlutterEngineResult result, const std::string& why) {
    Stderr("FlutterEngineRun: " + why);
    run["result"] = static_cast<int>(result);
    transcript->Write("run", run);
    return result;
  };

  if (version != FLUTTER_ENGINE_VERSION) {
    return refuse(kInvalidLibraryVersion, "unsupported API version " + std::to_string(version));
  }
  if (config == nullptr) return refuse(kInvalidArguments, "null renderer config");
  if (args == nullptr) return refuse(kInvalidArguments, "null project args");
  if (engine_out == nullptr) return refuse(kInvalidArguments, "null engine out-pointer");
  if (config->type != kOpenGL) return refuse(kInvalidArguments, "renderer type is not OpenGL");
  const FlutterOpenGLRendererConfig* gl = &config->open_gl;
  Host host;
  host.user_data = user_data;
  host.make_current = STANDIN_FIELD(gl, make_current, nullptr);
  host.clear_current = STANDIN_FIELD(gl, clear_current, nullptr);
  host.present = STANDIN_FIELD(gl, present, nullptr);
  host.fbo_callback = STANDIN_FIELD(gl, fbo_callback, nullptr);
  host.make_resource_current = STANDIN_FIELD(gl, make_resource_current, nullptr);
  host.gl_proc_resolver = STANDIN_FIELD(gl, gl_proc_resolver, nullptr);
  host.texture_frame = STANDIN_FIELD(gl, gl_external_texture_frame_callback, nullptr);
  host.platform_message = STANDIN_FIELD(args, platform_message_callback, nullptr);
  if (host.make_current == nullptr) return refuse(kInvalidArguments, "no make_current callback");
  if (host.clear_current == nullptr) {
    return refuse(kInvalidArguments, "no clear_current callback");
  }
  if (host.present == nullptr) return refuse(kInvalidArguments, "no present callback");
  if (host.fbo_callback == nullptr) return refuse(kInvalidArguments, "no fbo_callback");
  if (host.platform_message == nullptr) {
    return refuse(kInvalidArguments, "no platform_message_callback");
  }
  const char* assets = STANDIN_FIELD(args, assets_path, nullptr);
  if (!IsDirectory(assets)) {
    return refuse(kInvalidArguments, "assets_path is not an existing directory: " +
                                         std::string(assets != nullptr ? assets : "(null)"));
  }
  const char* icu = STANDIN_FIELD(args, icu_data_path, nullptr);
  if (!IsFile(icu)) {
    return refuse(kInvalidArguments, "icu_data_path is not an existing file: " +
                                         std::string(icu != nullptr ? icu : "(null)"));
  }
  if (RunsAot()) {
    static constexpr std::string_view kAot = "--aot-shared-library-name=";
    bool found = false;
    for (int i = 0; argv_in != nullptr && i < argc && !found; ++i) {
      std::string_view a = argv_in[i] != nullptr ? argv_in[i] : "";
      found = a.starts_with(kAot) && IsFile(std::string(a.substr(kAot.size())).c_str());
    }
    if (!found) {
      return refuse(kInvalidArguments,
                    "ahead-of-time mode needs --aot-shared-library-name= naming an existing file");
    }
  }
  for (auto [desc, name] : {std::pair{platform_desc, "platform"}, std::pair{render_desc, "render"}}) {
    if (desc == nullptr) continue;
    Runner r;
    r.given = true;
    r.user_data = STANDIN_FIELD(desc, user_data, nullptr);
    r.runs_on_current_thread = STANDIN_FIELD(desc, runs_task_on_current_thread_callback, nullptr);
    r.post = STANDIN_FIELD(desc, post_task_callback, nullptr);
    if (r.runs_on_current_thread == nullptr || r.post == nullptr) {
      return refuse(kInvalidArguments, std::string(name) + " task runner lacks a callback");
    }
    (desc == platform_desc ? host.platform : host.render) = r;
  }
  if (!host.render.given) host.render = host.platform;

  std::optional<Scenario> scenario;
  if (std::string path = EnvOr("STANDIN_ENGINE_SCENARIO"); !path.empty()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(kInvalidArguments, "cannot read scenario " + path);
    std::stringstream content;
    content << in.rdbuf();
    auto parsed = ParseScenario(content.str());
    if (!parsed) {
      std::string why = "scenario " + path + " " + parsed.error().text();
      transcript->Write("violation", {{"rule", "bad-scenario"}, {"detail", why}});
      return refuse(kInvalidArguments, why);
    }
    scenario = std::move(*parsed);
  }

  int forced = 0;
  if (std::string r = EnvOr("STANDIN_ENGINE_RUN_RESULT"); !r.empty()) {
    auto [p, ec] = std::from_chars(r.data(), r.data() + r.size(), forced);
    if (ec != std::errc() || p != r.data() + r.size() || forced < 0 || forced > 3) {
      return refuse(kInvalidArguments, "STANDIN_ENGINE_RUN_RESULT must be 0 to 3, got " + r);
    }
    if (forced == kInvalidArguments) return refuse(kInvalidArguments, "forced result 2");
  }

  const bool start = forced == kSuccess;
  Transcript* transcript_raw = transcript.get();
  auto* engine = new Engine(host, std::move(transcript), std::move(scenario), start);
  {
    std::lock_guard<std::mutex> lock(Engines().mu);
    Engines().engines.insert(engine);
  }
  *engine_out = reinterpret_cast<FlutterEngine>(engine);
  run["result"] = forced;
  transcript_raw->Write("run", run);
  if (start) engine->Start();
  return static_cast<FlutterEngineResult>(forced);
}

Engine::Engine(Host host, std::unique_ptr<Transcript> transcript, std::optional<Scenario> scenario,
               bool started)
    : host_(host),
      transcript_(std::move(transcript)),
      scenario_(std::move(scenario)),
      started_(started) {}

Engine* Engine::FromHandle(FlutterEngine handle) {
  auto* engine = reinterpret_cast<Engine*>(handle);
  std::lock_guard<std::mutex> lock(Engines().mu);
  return Engines().engines.contains(engine) ? engine : nullptr;
}

void Engine::Start() {
  // The application thread's first step waits for mu_, so its id is known before it runs
  // anything that asks for it.
  std::lock_guard<std::mutex> lock(mu_);
  app_thread_ = std::thread([this] { AppMain(); });
  app_thread_id_ = app_thread_.get_id();
  loader_thread_ = std::thread([this] { LoaderMain(); });
}

void Engine::LoaderMain() {
  if (host_.make_resource_current == nullptr) {
    transcript_->Write("resource_context", {{"result", nullptr}});
    return;
  }
  bool ok = host_.make_resource_current(host_.user_data);
  transcript_->Write("resource_context", {{"result", ok}});
}

// ---------------------------------------------------------------------------------------
// Rules

void Engine::Violation(const std::string& rule, const std::string& detail, bool after_seal) {
  Stderr("violation " + rule + ": " + detail);
  transcript_->Write("violation", {{"rule", rule}, {"detail", detail}}, after_seal);
}

bool Engine::RefuseAfterShutdown(const char* call) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!shut_down_) return false;
  }
  Violation("call-after-shutdown", std::string(call) + " after FlutterEngineShutdown", true);
  return true;
}

bool Engine::OnPlatformThread() {
  if (host_.platform.given) {
    return host_.platform.runs_on_current_thread(host_.platform.user_data);
  }
  std::lock_guard<std::mutex> lock(mu_);
  return std::this_thread::get_id() == app_thread_id_;
}

// ---------------------------------------------------------------------------------------
// Tasks

void Engine::PostTask(std::function<void()> work, bool render) {
  const Runner& runner = render ? host_.render : host_.platform;
  const uint64_t target = EngineNowNs();
  uint64_t id;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (shut_down_) return;
    id = ++next_task_;
    tasks_[id] = PendingTask{std::move(work), target};
    ++tasks_posted_;
  }
  if (runner.given) {
    auto* runner_handle = reinterpret_cast<FlutterTaskRunner>(const_cast<Runner*>(&runner));
    runner.post(FlutterTask{runner_handle, id}, target, runner.user_data);
    return;
  }
  // Without custom runners the application thread is the platform thread.
  FlutterTask task{nullptr, id};
  RunTask(&task);
}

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
    runner = &host_.render;
  } else if (task->runner != nullptr || host_.platform.given) {
    Violation("run-task-unknown",
              "task " + std::to_string(task->task) + " names a runner the engine never gave out");
    return kInvalidArguments;
  }
  if (runner != nullptr) {
    if (!runner->runs_on_current_thread(runner->user_data)) {
      Violation("run-task-wrong-thread",
                "task " + std::to_string(task->task) +
                    " run on a thread where runs_task_on_current_thread answers false");
      return kInvalidArguments;
    }
  }
  std::function<void()> work;
  {
    std::unique_lock<std::mutex> lock(mu_);
    auto it = tasks_.find(task->task);
    if (it == tasks_.end()) {
      const bool ran = task->task >= 1 && task->task <= next_task_;
      lock.unlock();
      if (ran) {
        Violation("run-task-twice", "task " + std::to_string(task->task) + " has already run");
      } else {
        Violation("run-task-unknown", "task " + std::to_string(task->task) + " was never posted");
      }
      return kInvalidArguments;
    }
    work = std::move(it->second.work);
    latencies_.push_back(static_cast<int64_t>(EngineNowNs() - it->second.target_ns));
    tasks_.erase(it);
    ++tasks_run_;
  }
  work();
  return kSuccess;
}

// ---------------------------------------------------------------------------------------
// The application thread

void Engine::AppMain() {
  { std::lock_guard<std::mutex> wait_for_start(mu_); }
  if (scenario_) {
    RunScenario();
  } else {
    DemoStart();
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    scenario_done_ = true;
  }
  WaitUntil([] { return false; }, std::nullopt);
}

bool Engine::WaitUntil(const std::function<bool()>& done,
                       std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::unique_lock<std::mutex> lock(mu_);
  while (true) {
    while (!inbox_.empty() && !shut_down_) {
      InboxItem item = std::move(inbox_.front());
      inbox_.pop_front();
      lock.unlock();
      Handle(item);
      lock.lock();
    }
    if (shut_down_) return false;
    if (done()) return true;
    if (deadline) {
      if (std::chrono::steady_clock::now() >= *deadline) return false;
      cv_.wait_until(lock, *deadline);
    } else {
      cv_.wait(lock);
    }
  }
}

void Engine::Handle(const InboxItem& item) {
  switch (item.kind) {
    case InboxItem::Kind::kMessage: {
      if (item.reply_handle == 0) return;
      internal::Bytes reply;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (auto it = replies_.find(item.channel); it != replies_.end()) reply = it->second;
      }
      const uintptr_t handle = item.reply_handle;
      PostTask(
          [this, handle, reply = std::move(reply)] {
            HostHandle target;
            {
              std::lock_guard<std::mutex> lock(mu_);
              auto it = host_handles_.find(handle);
              // A released handle's callback may be gone: the reply is dropped.
              if (it == host_handles_.end()) return;
              target = it->second;
            }
            static const uint8_t kEmpty = 0;
            target.callback(reply.empty() ? &kEmpty : reply.data(), reply.size(),
                            target.user_data);
          },
          false);
      return;
    }
    case InboxItem::Kind::kMetrics: {
      bool render;
      {
        std::lock_guard<std::mutex> lock(mu_);
        render = scenario_done_ || !scenario_;
      }
      if (!scenario_ && !demo_named_window_) {
        demo_named_window_ = true;
        DemoNameWindow();
      }
      if (render) PostFrame(std::nullopt);
      return;
    }
    case InboxItem::Kind::kPointer:
      if (scenario_) return;
      {
        std::lock_guard<std::mutex> lock(mu_);
        demo_.OnPointer(item.phase, item.x, item.y, item.buttons);
      }
      PostFrame(std::nullopt);
      return;
  }
}

void Engine::RunScenario() {
  for (const Step& step : *scenario_) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (shut_down_) return;
    }
    transcript_->Write("scenario", {{"line", step.line}, {"step", step.text}});
    RunStep(step);
  }
}

void Engine::RunStep(const Step& step) {
  using Clock = std::chrono::steady_clock;
  switch (step.kind) {
    case Step::Kind::kSend:
    case Step::Kind::kPost:
      PostAppMessage(step.channel, step.payload, step.kind == Step::Kind::kSend ? step.seq : 0);
      return;
    case Step::Kind::kAwait: {
      bool all = WaitUntil([this] { return unanswered_seqs_.empty(); },
                           Clock::now() + kReplyTimeout);
      std::string missing;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (all || shut_down_) return;
        for (int seq : unanswered_seqs_) missing += (missing.empty() ? "" : ", ") + std::to_string(seq);
      }
      Violation("reply-timeout", "no reply after 5 s to send " + missing + " (line " +
                                     std::to_string(step.line) + ")");
      return;
    }
    case Step::Kind::kSleep:
      WaitUntil([] { return false; }, Clock::now() + std::chrono::milliseconds(step.ms));
      return;
    case Step::Kind::kWaitMessage: {
      uint64_t start;
      {
        std::lock_guard<std::mutex> lock(mu_);
        start = host_message_counts_[step.channel];
      }
      WaitUntil([&] { return host_message_counts_[step.channel] > start; },
                Clock::now() + std::chrono::milliseconds(step.ms));
      return;
    }
    case Step::Kind::kFrame:
      PostFrame(std::nullopt);
      return;
    case Step::Kind::kTexture:
      PostFrame(TextureRequest{step.texture_id, step.width, step.height});
      return;
    case Step::Kind::kReply: {
      std::lock_guard<std::mutex> lock(mu_);
      replies_[step.channel] = step.payload;
      return;
    }
  }
}

void Engine::DemoStart() { PostFrame(std::nullopt); }

void Engine::DemoNameWindow() {
  // The host sends window metrics once its channels are ready, so the application names its
  // window then, as a real one does once it is up.
  static constexpr std::string_view kTitle =
      R"({"method":"SystemChrome.setApplicationSwitcherDescription",)"
      R"("args":{"label":"Ferrowind demo","primaryColor":4282549748}})";
  int seq;
  {
    std::lock_guard<std::mutex> lock(mu_);
    seq = ++next_seq_;
  }
  PostAppMessage("flutter/platform", internal::Bytes(kTitle.begin(), kTitle.end()), seq);
}

void Engine::PostAppMessage(const std::string& channel, internal::Bytes payload, int seq) {
  uintptr_t handle = 0;
  if (seq != 0) {
    std::lock_guard<std::mutex> lock(mu_);
    handle = kHandleBase + 16 * ++next_handle_;
    app_sends_[handle] = AppSend{seq, channel};
    unanswered_seqs_.insert(seq);
    next_seq_ = std::max(next_seq_, seq);
  }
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
          app_sends_[handle].handed_ns = EngineNowNs();
        }
        host_.platform_message(&message, host_.user_data);
      },
      false);
}

// ---------------------------------------------------------------------------------------
// Frames

void Engine::PostFrame(std::optional<TextureRequest> texture) {
  PostTask([this, texture] { RenderFrame(texture); }, true);
}

void Engine::RenderFrame(const std::optional<TextureRequest>& texture) {
  size_t width, height;
  DemoApp::State demo;
  {
    std::lock_guard<std::mutex> lock(mu_);
    width = viewport_width_;
    height = viewport_height_;
    demo = demo_.state();
  }
  auto check = [&](bool ok, const char* callback) {
    if (!ok) Violation("gl-callback-failed", std::string(callback) + " answered false");
    return ok;
  };
  const bool current = check(host_.make_current(host_.user_data), "make_current");
  const uint32_t fbo = host_.fbo_callback(host_.user_data);
  if (current && host_.gl_proc_resolver != nullptr) {
    std::lock_guard<std::mutex> lock(render_mu_);
    canvas_.Load([this](const char* name) { return host_.gl_proc_resolver(host_.user_data, name); });
    if (scenario_) {
      canvas_.Begin(fbo, static_cast<int>(width), static_cast<int>(height), {0.2f, 0.3f, 0.4f});
      canvas_.End();
    } else {
      DemoApp::Paint(canvas_, fbo, static_cast<int>(width), static_cast<int>(height), demo);
    }
  }
  if (texture) {
    Json event = {{"id", texture->id}};
    if (host_.texture_frame == nullptr) {
      event["result"] = false;
    } else {
      FlutterOpenGLTexture out{};
      const bool ok = host_.texture_frame(host_.user_data, texture->id, texture->width,
                                          texture->height, &out);
      event["result"] = ok;
      if (ok) {
        event["target"] = out.target;
        event["name"] = out.name;
        event["format"] = out.format;
        if (out.destruction_callback != nullptr) out.destruction_callback(out.user_data);
      }
    }
    transcript_->Write("texture", std::move(event));
  }
  check(host_.present(host_.user_data), "present");
  check(host_.clear_current(host_.user_data), "clear_current");
  uint64_t n;
  {
    std::lock_guard<std::mutex> lock(mu_);
    n = ++frames_;
  }
  transcript_->Write("frame", {{"n", n}, {"width", width}, {"height", height}});
}

// ---------------------------------------------------------------------------------------
// Calls from the host

FlutterEngineResult Engine::Shutdown() {
  if (RefuseAfterShutdown("FlutterEngineShutdown")) return kInvalidArguments;
  {
    std::lock_guard<std::mutex> lock(mu_);
    shut_down_ = true;
  }
  transcript_->Write("shutdown");
  transcript_->Seal();
  cv_.notify_all();
  if (app_thread_.joinable()) app_thread_.join();
  if (loader_thread_.joinable()) loader_thread_.join();
  Json stats;
  {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<int64_t> sorted = latencies_;
    std::sort(sorted.begin(), sorted.end());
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
  }
  transcript_->Write("task_stats", stats, true);
  return kSuccess;
}

FlutterEngineResult Engine::SendWindowMetrics(const FlutterWindowMetricsEvent* event) {
  if (RefuseAfterShutdown("FlutterEngineSendWindowMetricsEvent")) return kInvalidArguments;
  if (event == nullptr) return kInvalidArguments;
  transcript_->Write("window_metrics", {{"width", event->width},
                                        {"height", event->height},
                                        {"pixel_ratio", event->pixel_ratio},
                                        {"struct_size", event->struct_size}});
  {
    std::lock_guard<std::mutex> lock(mu_);
    viewport_width_ = event->width;
    viewport_height_ = event->height;
    if (started_) inbox_.push_back(InboxItem{InboxItem::Kind::kMetrics});
  }
  cv_.notify_all();
  return kSuccess;
}

FlutterEngineResult Engine::SendPointer(const FlutterPointerEvent* events, size_t count) {
  if (RefuseAfterShutdown("FlutterEngineSendPointerEvent")) return kInvalidArguments;
  if (events == nullptr || count == 0) return kInvalidArguments;
  for (size_t i = 0; i < count; ++i) {
    const FlutterPointerEvent& e = events[i];
    const uint64_t now = EngineNowNs();
    const uint64_t ts = e.timestamp;
    if (ts > now) {
      Violation("pointer-timestamp-future", "timestamp " + std::to_string(ts) +
                                                " is after the engine clock " + std::to_string(now));
    } else if (now - ts > kPointerPastLimitNs) {
      Violation("pointer-timestamp-stale", "timestamp " + std::to_string(ts) +
                                               " is more than 1 s before the engine clock " +
                                               std::to_string(now));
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
    std::lock_guard<std::mutex> lock(mu_);
    if (started_) {
      InboxItem item{InboxItem::Kind::kPointer};
      item.phase = static_cast<int>(e.phase);
      item.x = e.x;
      item.y = e.y;
      item.buttons = e.buttons;
      inbox_.push_back(std::move(item));
    }
  }
  cv_.notify_all();
  return kSuccess;
}

FlutterEngineResult Engine::UpdateLocales(const FlutterLocale** locales, size_t count) {
  if (RefuseAfterShutdown("FlutterEngineUpdateLocales")) return kInvalidArguments;
  if (locales == nullptr && count != 0) return kInvalidArguments;
  Json list = Json::array();
  for (size_t i = 0; i < count; ++i) {
    const FlutterLocale* l = locales[i];
    if (l == nullptr) {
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

FlutterEngineResult Engine::SendPlatformMessage(const FlutterPlatformMessage* message) {
  if (RefuseAfterShutdown("FlutterEngineSendPlatformMessage")) return kInvalidArguments;
  if (message == nullptr) {
    Violation("message-null-channel", "FlutterEngineSendPlatformMessage with a null message");
    return kInvalidArguments;
  }
  if (message->channel == nullptr) {
    Violation("message-null-channel", "platform message with a null channel");
    return kInvalidArguments;
  }
  std::string channel = message->channel;
  if (message->message_size != 0 && message->message == nullptr) {
    Violation("message-null-data", "platform message on " + channel + " of " +
                                       std::to_string(message->message_size) +
                                       " bytes with null data");
    return kInvalidArguments;
  }
  const auto handle = reinterpret_cast<uintptr_t>(message->response_handle);
  if (handle != 0) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!host_handles_.contains(handle)) {
      lock.unlock();
      Violation("message-unknown-handle",
                "platform message on " + channel +
                    " carries a response handle the engine never created or already released");
      return kInvalidArguments;
    }
  }
  std::span<const uint8_t> bytes(message->message, message->message_size);
  Json event = {{"channel", channel}};
  AddPayload(event, bytes);
  event["response_handle"] = handle != 0;
  transcript_->Write("message", std::move(event));
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++host_message_counts_[channel];
    if (started_) {
      InboxItem item{InboxItem::Kind::kMessage};
      item.channel = std::move(channel);
      item.reply_handle = handle;
      inbox_.push_back(std::move(item));
    }
  }
  cv_.notify_all();
  return kSuccess;
}

FlutterEngineResult Engine::CreateResponseHandle(FlutterDataCallback callback, void* user_data,
                                                 FlutterPlatformMessageResponseHandle** out) {
  if (RefuseAfterShutdown("FlutterPlatformMessageCreateResponseHandle")) return kInvalidArguments;
  if (callback == nullptr || out == nullptr) return kInvalidArguments;
  std::lock_guard<std::mutex> lock(mu_);
  const uintptr_t handle = kHandleBase + 16 * ++next_handle_;
  host_handles_[handle] = HostHandle{callback, user_data};
  *out = reinterpret_cast<FlutterPlatformMessageResponseHandle*>(handle);
  return kSuccess;
}

FlutterEngineResult Engine::ReleaseResponseHandle(FlutterPlatformMessageResponseHandle* handle) {
  if (RefuseAfterShutdown("FlutterPlatformMessageReleaseResponseHandle")) {
    return kInvalidArguments;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (host_handles_.erase(reinterpret_cast<uintptr_t>(handle)) == 1) return kSuccess;
  }
  Violation("release-unknown-handle",
            "FlutterPlatformMessageReleaseResponseHandle with a handle the engine never "
            "created or already released");
  return kInvalidArguments;
}

FlutterEngineResult Engine::SendResponse(const FlutterPlatformMessageResponseHandle* handle,
                                         const uint8_t* data, size_t size) {
  if (RefuseAfterShutdown("FlutterEngineSendPlatformMessageResponse")) return kInvalidArguments;
  if (!OnPlatformThread()) {
    // The reply is still taken: the rule is reported, the data is not lost.
    Violation("response-wrong-thread",
              "FlutterEngineSendPlatformMessageResponse off the platform thread");
  }
  if (size != 0 && data == nullptr) {
    Violation("message-null-data", "response of " + std::to_string(size) + " bytes with null data");
    return kInvalidArguments;
  }
  const auto key = reinterpret_cast<uintptr_t>(handle);
  AppSend send;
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
    if (it->second.answered) {
      const int seq = it->second.seq;
      lock.unlock();
      Violation("response-twice", "second response to send " + std::to_string(seq));
      return kInvalidArguments;
    }
    it->second.answered = true;
    unanswered_seqs_.erase(it->second.seq);
    send = it->second;
  }
  cv_.notify_all();
  Json event = {{"seq", send.seq}, {"channel", send.channel}};
  AddPayload(event, std::span<const uint8_t>(data, size));
  event["latency_ns"] = send.handed_ns != 0 ? Json(now - send.handed_ns) : Json(nullptr);
  transcript_->Write("reply", std::move(event));
  return kSuccess;
}

FlutterEngineResult Engine::TextureCall(const char* what, int64_t id) {
  (void)id;
  if (RefuseAfterShutdown(what)) return kInvalidArguments;
  return kSuccess;
}

}  // namespace ferrowind::standin
