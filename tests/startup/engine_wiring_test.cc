// The OpenGL callbacks that wireEngine gives the engine answer what GLFW did, since the engine
// acts on them (no current context: no frame). A window made without a context is one that
// GLFW cannot make current. The test needs a display: it runs inside a private virtual one.
#include "src/startup/engine_wiring.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "internal/opengl/opengl.h"

namespace ferrowind {
namespace {

class EngineWiringTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(glfwInit()); }
  void TearDown() override {
    for (GLFWwindow* w : windows) glfwDestroyWindow(w);
    glfwTerminate();
  }

  GLFWwindow* window(bool withContext) {
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    if (!withContext) glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* w = withContext ? internal::opengl::createWindow(64, 64, "wiring", nullptr, nullptr)
                                : glfwCreateWindow(64, 64, "wiring", nullptr, nullptr);
    glfwDefaultWindowHints();
    if (w != nullptr) windows.push_back(w);
    return w;
  }

  // The engine record wired to `main` and `resource`.
  std::unique_ptr<embedder::FlutterEngine> wired(GLFWwindow* main, GLFWwindow* resource) {
    auto engine = embedder::NewFlutterEngine();
    auto registry = newTextureRegistry(engine.get(), main, nullptr);
    EXPECT_TRUE(wireEngine(*engine, config{}, {.window = main,
                                               .resourceWindow = resource,
                                               .textureRegistry = registry})
                    .has_value());
    registries.push_back(registry);
    return engine;
  }

  std::vector<GLFWwindow*> windows;
  std::vector<std::shared_ptr<TextureRegistry>> registries;
};

TEST_F(EngineWiringTest, MakeCurrentCallbacksAnswerWhetherTheContextIsCurrent) {
  GLFWwindow* main = window(true);
  GLFWwindow* resource = window(true);
  ASSERT_NE(main, nullptr);
  auto engine = wired(main, resource);
  EXPECT_TRUE(engine->GLMakeCurrent());
  EXPECT_EQ(glfwGetCurrentContext(), main);
  EXPECT_TRUE(engine->GLClearCurrent());
  EXPECT_EQ(glfwGetCurrentContext(), nullptr);
  EXPECT_TRUE(engine->GLMakeResourceCurrent());
  EXPECT_EQ(glfwGetCurrentContext(), resource);
  glfwMakeContextCurrent(nullptr);
  // No resource window: nothing to make current.
  EXPECT_FALSE(wired(main, nullptr)->GLMakeResourceCurrent());
}

TEST_F(EngineWiringTest, AFailedMakeCurrentIsAnsweredFalseAndSaidOnce) {
  GLFWwindow* none = window(false);
  ASSERT_NE(none, nullptr);
  auto engine = wired(none, none);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(engine->GLMakeCurrent());
  EXPECT_FALSE(engine->GLMakeCurrent());
  EXPECT_FALSE(engine->GLMakeResourceCurrent());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("ferrowind: cannot make the window's OpenGL context current"), 0u) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
}

}  // namespace
}  // namespace ferrowind
