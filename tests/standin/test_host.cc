/*
 * Starts an engine with a fake OpenGL and task-runner host, and passes the host object as user
 * data so that the static callbacks can find their way back to it. Posted tasks go into a queue
 * that the test's thread empties by calling back into the engine, while application messages are
 * kept for inspection and for answering at shutdown. The queue, the messages and the answered
 * handles share one non-recursive mutex, which is released before each call into the engine
 * because its callbacks may need it. Run has to succeed before tasks are run or messages answered.
 */
#include "tests/standin/test_host.h"

#include <algorithm>
#include <cstring>

namespace ferrowind::standin::testing {
namespace {

// At file scope because glIsTexture takes no user data: the fake cannot tell which host is asking.
std::mutex deleted_mu;
std::set<uint32_t> deleted_names;  // guarded by deleted_mu

// Answers 1 for each name not in the set, 0 included.
unsigned char FakeIsTexture(unsigned name) {
  std::lock_guard<std::mutex> lock(deleted_mu);
  return deleted_names.contains(name) ? 0 : 1;
}

}  // namespace

void TestHost::DeleteTextureName(uint32_t name) {
  std::lock_guard<std::mutex> lock(deleted_mu);
  deleted_names.insert(name);
}

std::vector<uint8_t> B(std::string_view text) { return {text.begin(), text.end()}; }

// Forgets the names deleted by earlier tests. A second host built while another lives clears them
// for both.
TestHost::TestHost(std::optional<std::string> scenario) {
  bundle_.exportEnvironment(scenario);
  std::lock_guard<std::mutex> lock(deleted_mu);
  deleted_names.clear();
}

// Skips a host whose engine never started and one that a test has already shut down.
TestHost::~TestHost() {
  if (engine_ != nullptr && !shut_down_) Shutdown();
}

FlutterEngineResult TestHost::Run(
    std::function<void(FlutterRendererConfig&, FlutterProjectArgs&)> edit) {
  FlutterRendererConfig config{};
  config.type = kOpenGL;
  config.open_gl.struct_size = sizeof(FlutterOpenGLRendererConfig);
  config.open_gl.make_current = MakeCurrent;
  config.open_gl.clear_current = ClearCurrent;
  config.open_gl.present = Present;
  config.open_gl.fbo_callback = Fbo;
  config.open_gl.make_resource_current = ResourceCurrent;
  config.open_gl.gl_proc_resolver = Resolve;
  config.open_gl.gl_external_texture_frame_callback = TextureFrame;

  // The runner records are members, so they outlive this call.
  runner_.struct_size = sizeof(FlutterTaskRunnerDescription);
  runner_.user_data = this;
  runner_.runs_task_on_current_thread_callback = RunsOnCurrentThread;
  runner_.post_task_callback = PostTask;
  runners_.struct_size = sizeof(FlutterCustomTaskRunners);
  runners_.platform_task_runner = &runner_;
  // The same record for both runners: platform and render tasks share one queue and one thread.
  runners_.render_task_runner = &runner_;

  static const char* argv[] = {"ferrowind", "--disable-dart-asserts"};
  FlutterProjectArgs args{};
  args.struct_size = sizeof(FlutterProjectArgs);
  args.assets_path = assets_.c_str();
  args.icu_data_path = icu_.c_str();
  args.command_line_argc = 2;
  args.command_line_argv = argv;
  args.platform_message_callback = OnMessage;
  args.custom_task_runners = &runners_;
  // Last before the start, so a test can override each default above.
  if (edit) edit(config, args);
  FlutterEngineResult result =
      FlutterEngineRun(FLUTTER_ENGINE_VERSION, &config, &args, this, &engine_);
  if (result == kSuccess) {
    FlutterEngineDisplay display{sizeof(FlutterEngineDisplay), kDisplayId, false, 60, 800, 600, 1};
    FlutterEngineNotifyDisplayUpdate(engine_, kFlutterEngineDisplaysUpdateTypeStartup, &display, 1);
  }
  return result;
}

// Runs tasks before the first check, so even a timeout of 0 gives `done` one chance. It polls each
// millisecond, since a queued task can become due without a new post.
bool TestHost::Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    RunPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int TestHost::RunPending() {
  int ran = 0;
  // Take has released the lock when the task runs, so the task may post others; those already due
  // run in this same call.
  while (auto task = TakeTask()) {
    FlutterEngineRunTask(engine_, &*task);
    ++ran;
  }
  return ran;
}

// With targets 30, 10, 10 and the time at 20, successive due-only calls take the second entry,
// then the third, then nothing.
std::optional<FlutterTask> TestHost::Take(bool due_only) {
  std::lock_guard<std::mutex> lock(mu_);
  // The first of the earliest: tasks of one target time keep their posting order.
  auto earliest = std::min_element(queue_.begin(), queue_.end(),
                                   [](const Queued& a, const Queued& b) { return a.target < b.target; });
  if (earliest == queue_.end()) return std::nullopt;
  // If the earliest is not due, no other is.
  if (due_only && earliest->target > FlutterEngineGetCurrentTime()) return std::nullopt;
  FlutterTask task = earliest->task;
  queue_.erase(earliest);
  return task;
}

std::optional<FlutterTask> TestHost::TakeTask() { return Take(true); }
std::optional<FlutterTask> TestHost::TakeAnyTask() { return Take(false); }

// Unlike Pump it runs nothing. With a timeout of 0 it returns empty without looking at the queue.
std::optional<FlutterTask> TestHost::WaitTask(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto task = TakeTask()) return task;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

FlutterEngineResult TestHost::Shutdown(bool answer_first) {
  // Set first, so the destructor does not shut the engine down again.
  shut_down_ = true;
  // Loops over a copy, since Answer takes `mu_` itself; the lookup below drops the lock for the
  // same reason.
  for (const Received& r : answer_first ? received() : std::vector<Received>{}) {
    bool answered;
    {
      std::lock_guard<std::mutex> lock(mu_);
      answered = answered_.contains(r.handle);
    }
    if (!answered) Answer(r.handle);
  }
  return FlutterEngineShutdown(engine_);
}

FlutterEngineResult TestHost::Answer(const FlutterPlatformMessageResponseHandle* handle,
                                     const std::vector<uint8_t>& bytes) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    answered_.insert(handle);
  }
  return FlutterEngineSendPlatformMessageResponse(engine_, handle, bytes.data(), bytes.size());
}

std::vector<nlohmann::json> TestHost::Events() const { return bundle_.events(); }

std::vector<nlohmann::json> TestHost::EventsNamed(const std::string& name) const {
  return bundle_.events(name);
}

bool TestHost::HasViolation(const std::string& rule) const { return bundle_.hasViolation(rule); }

std::vector<TestHost::Received> TestHost::received() {
  std::lock_guard<std::mutex> lock(mu_);
  return received_;
}

bool TestHost::MakeCurrent(void* ud) {
  auto* host = static_cast<TestHost*>(ud);
  // The conditional picks which counter to increment; the call is counted whatever the result.
  ++(std::this_thread::get_id() == host->main_thread_ ? host->make_current_here
                                                       : host->make_current_elsewhere);
  return host->make_current_result.load();
}
bool TestHost::ClearCurrent(void*) { return true; }
bool TestHost::Present(void* ud) { return static_cast<TestHost*>(ud)->present_result.load(); }
// 0 is OpenGL's default framebuffer.
uint32_t TestHost::Fbo(void*) { return 0; }
bool TestHost::ResourceCurrent(void*) { return true; }
void* TestHost::Resolve(void* ud, const char* name) {
  auto* host = static_cast<TestHost*>(ud);
  ++(std::this_thread::get_id() == host->main_thread_ ? host->resolved_here
                                                       : host->resolved_elsewhere);
  // Each other function is reported as not found, though its lookup is counted.
  return std::strcmp(name, "glIsTexture") == 0 ? reinterpret_cast<void*>(&FakeIsTexture) : nullptr;
}

bool TestHost::TextureFrame(void* ud, int64_t id, size_t w, size_t h, FlutterOpenGLTexture* out) {
  if (!static_cast<TestHost*>(ud)->texture_result.load()) return false;
  out->target = 0x0DE1;  // GL_TEXTURE_2D
  // Texture id 3 gets the name 103; that is the number to give DeleteTextureName.
  out->name = static_cast<uint32_t>(id) + 100;
  out->format = 0x8058;  // GL_RGBA8
  out->width = w;
  out->height = h;
  return true;
}

bool TestHost::RunsOnCurrentThread(void* ud) {
  return std::this_thread::get_id() == static_cast<TestHost*>(ud)->main_thread_;
}

void TestHost::PostTask(FlutterTask task, uint64_t target, void* ud) {
  auto* host = static_cast<TestHost*>(ud);
  std::lock_guard<std::mutex> lock(host->mu_);
  // Appending keeps the posting order that Take relies on for equal targets.
  host->queue_.push_back({task, target});
}

// Copies the channel and bytes, but keeps the response handle as the bare pointer that Answer
// later passes back.
void TestHost::OnMessage(const FlutterPlatformMessage* message, void* ud) {
  auto* host = static_cast<TestHost*>(ud);
  Received r{message->channel,
             std::vector<uint8_t>(message->message, message->message + message->message_size),
             message->response_handle};
  {
    std::lock_guard<std::mutex> lock(host->mu_);
    host->received_.push_back(r);
  }
  // After the lock is released, because Answer takes it. A null handle has nothing to reply to.
  if (host->auto_reply && r.handle != nullptr) host->Answer(r.handle, *host->auto_reply);
}

}  // namespace ferrowind::standin::testing
