// An external texture's GL name outlives its unregistration for as long as the engine may
// still paint it: the stand-in engine keeps the texture's image until its removal has run
// on the render runner and checks every name it paints with glIsTexture, here a recording
// stand-in for OpenGL shared by the registry and the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "embedder/embedder.h"
#include "src/services/texture_registry.h"
#include "tests/support/temp_bundle.h"

namespace ferrowind {
namespace {

std::mutex glMu;
std::set<uint32_t> liveNames;     // guarded by glMu
std::vector<uint32_t> deletions;  // guarded by glMu
uint32_t nextName = 7;            // guarded by glMu

void genTextures(int32_t, uint32_t* out) {
  std::lock_guard lock(glMu);
  out[0] = nextName++;
  liveNames.insert(out[0]);
}
void deleteTextures(int32_t, const uint32_t* names) {
  std::lock_guard lock(glMu);
  liveNames.erase(names[0]);
  deletions.push_back(names[0]);
}
unsigned char isTexture(unsigned name) {
  std::lock_guard lock(glMu);
  return liveNames.contains(name) ? 1 : 0;
}
void bindTexture(uint32_t, uint32_t) {}
void texParameteri(uint32_t, uint32_t, int32_t) {}
void texImage2D(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                const void*) {}

void* glProc(const char* name) {
  if (!std::strcmp(name, "glGenTextures")) return reinterpret_cast<void*>(&genTextures);
  if (!std::strcmp(name, "glDeleteTextures")) return reinterpret_cast<void*>(&deleteTextures);
  if (!std::strcmp(name, "glIsTexture")) return reinterpret_cast<void*>(&isTexture);
  if (!std::strcmp(name, "glBindTexture")) return reinterpret_cast<void*>(&bindTexture);
  if (!std::strcmp(name, "glTexParameteri")) return reinterpret_cast<void*>(&texParameteri);
  if (!std::strcmp(name, "glTexImage2D")) return reinterpret_cast<void*>(&texImage2D);
  return nullptr;
}

std::vector<uint32_t> deleted() {
  std::lock_guard lock(glMu);
  return deletions;
}

// The host's side with the window left out: the engine record wired to the registry, its
// tasks run on the test's thread (the main thread) once due, in target order.
class TextureReleaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(glMu);
      liveNames.clear();
      deletions.clear();
      nextName = 7;
    }
    bundle.exportEnvironment("texture 1 2 2\n");
    engine = embedder::NewFlutterEngine();
    box = engine.get();
    registry = std::make_unique<TextureRegistry>(
        engine.get(), nullptr, TextureRegistry::GLContext{.makeCurrent = [] {}, .getProcAddress = glProc});
    const auto mainThread = std::this_thread::get_id();
    engine->GLMakeCurrent = engine->GLClearCurrent = [] { return true; };
    engine->GLPresent = [this] {
      registry->framePresented();
      return true;
    };
    engine->GLMakeResourceCurrent = [] { return false; };
    engine->GLFboCallback = [] { return 0; };
    engine->GLProcResolver = [](const std::string& name) { return glProc(name.c_str()); };
    engine->GLExternalTextureFrameCallback = [this](int64_t id, size_t w, size_t h) {
      return registry->handleExternalTexture(id, w, h);
    };
    engine->TaskRunnerRunOnCurrentThread = [mainThread] {
      return std::this_thread::get_id() == mainThread;
    };
    engine->TaskRunnerPostTask = [this](FlutterTask task, uint64_t target) {
      std::lock_guard lock(mu);
      tasks.push_back({task, target});
    };
    engine->PlatfromMessage = [](std::shared_ptr<embedder::PlatformMessage>) {};
    engine->AssetsPath = bundle.assets();
    engine->IcuDataPath = bundle.icu();
  }

  void TearDown() override {
    engine->Shutdown();
    registry.reset();
  }

  size_t queued() {
    std::lock_guard lock(mu);
    return tasks.size();
  }

  // Runs the due tasks, earliest first, until `done` holds (5 s at most).
  template <class Pred>
  bool pumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::optional<FlutterTask> next;
      {
        std::lock_guard lock(mu);
        auto earliest = std::min_element(tasks.begin(), tasks.end(), [](auto& a, auto& b) {
          return a.second < b.second;
        });
        if (earliest != tasks.end() && earliest->second <= embedder::FlutterEngineGetCurrentTime()) {
          next = earliest->first;
          tasks.erase(earliest);
        }
      }
      if (next) {
        EXPECT_EQ(engine->RunTask(*next), kSuccess);
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    return true;
  }

  size_t frames() { return bundle.events("frame").size(); }

  testsupport::TempBundle bundle;
  std::unique_ptr<embedder::FlutterEngine> engine;
  embedder::FlutterEngine* box = nullptr;
  std::unique_ptr<TextureRegistry> registry;
  std::mutex mu;  // guards tasks
  std::vector<std::pair<FlutterTask, uint64_t>> tasks;
};

TEST_F(TextureReleaseTest, NameIsDeletedOnlyOnceNoQueuedFrameCanPaintIt) {
  struct Case {
    const char* name;
    bool renderThreadTasks;
  };
  for (const Case& c : {Case{"render-thread task", true}, Case{"older engine: next present", false}}) {
    SCOPED_TRACE(c.name);
    if (engine->Engine != nullptr) {
      TearDown();
      SetUp();
    }
    ASSERT_EQ(engine->Run(&box, {}), kSuccess);
    if (!c.renderThreadTasks) engine->postRenderThreadTask = nullptr;
    ASSERT_EQ(engine->NotifyDisplayUpdate({embedder::Display{.Id = 0, .Width = 8, .Height = 8}}),
              kSuccess);
    auto frame = std::make_shared<PixelBuffer>();
    frame->Width = frame->Height = 2;
    frame->Pix.assign(16, 0xff);
    auto id = registry->NewTexture([frame](size_t, size_t) {
      return std::pair<bool, std::shared_ptr<const PixelBuffer>>{true, frame};
    });
    ASSERT_TRUE(id.has_value());
    ASSERT_EQ(*id, 1);
    ASSERT_TRUE(pumpUntil([&] { return !bundle.events("texture").empty(); }));
    ASSERT_EQ(bundle.events("texture").at(0)["name"], 7);

    // A frame is queued, not yet run, when the texture goes.
    const size_t before = queued();
    ASSERT_EQ(engine->SendWindowMetricsEvent({.Width = 8, .Height = 8, .PixelRatio = 1}), kSuccess);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return queued() > before; }));
    ASSERT_TRUE(registry->UnregisterTexture(1).has_value());
    EXPECT_TRUE(deleted().empty());

    ASSERT_TRUE(pumpUntil([&] { return frames() == 2 && !deleted().empty(); }));
    EXPECT_EQ(deleted(), std::vector<uint32_t>{7});
    EXPECT_TRUE(bundle.events("violation").empty()) << bundle.events("violation").at(0).dump();
  }
}

}  // namespace
}  // namespace ferrowind
