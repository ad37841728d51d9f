// The external-texture frame path against a recording stand-in for OpenGL: what is uploaded,
// what is refused, and that nothing reaches OpenGL after a failed initialisation.
#include "src/services/texture_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ferrowind {
namespace {

namespace glapi = internal::opengl;

// What the stand-in OpenGL saw, one text per call.
std::vector<std::string> glCalls;
// The name the next created texture gets. SetUp puts it back to 7, so the 7 in the expected texts
// holds whichever test ran before.
uint32_t nextName = 7;

// Writes a single name whatever `n` is, which is enough as long as textures are created one at a
// time; the recorded count would reveal anything else.
void fakeGenTextures(int32_t n, uint32_t* out) {
  glCalls.push_back("GenTextures " + std::to_string(n));
  out[0] = nextName++;
}
void fakeDeleteTextures(int32_t n, const uint32_t* names) {
  glCalls.push_back("DeleteTextures " + std::to_string(n) + " " + std::to_string(names[0]));
}
void fakeBindTexture(uint32_t target, uint32_t name) {
  glCalls.push_back("BindTexture " + std::to_string(target) + " " + std::to_string(name));
}
void fakeTexParameteri(uint32_t target, uint32_t pname, int32_t param) {
  glCalls.push_back("TexParameteri " + std::to_string(target) + " " + std::to_string(pname) + " " +
                    std::to_string(param));
}
// Records sizes and formats but not the pixel pointer, so these tests say nothing about the
// uploaded bytes. A 2x3 frame is recorded as target, level, internal format, "2x3", border, format
// and type.
void fakeTexImage2D(uint32_t target, int32_t level, int32_t internal, int32_t w, int32_t h,
                    int32_t border, uint32_t format, uint32_t type, const void*) {
  glCalls.push_back("TexImage2D " + std::to_string(target) + " " + std::to_string(level) + " " +
                    std::to_string(internal) + " " + std::to_string(w) + "x" + std::to_string(h) +
                    " " + std::to_string(border) + " " + std::to_string(format) + " " +
                    std::to_string(type));
}

// Any other name gives null, as a loader does for a missing function. The pointers are called
// through the registry's own function types, so the fakes' signatures must agree with those.
void* fakeProc(const char* name) {
  if (!std::strcmp(name, "glGenTextures")) return reinterpret_cast<void*>(&fakeGenTextures);
  if (!std::strcmp(name, "glDeleteTextures")) return reinterpret_cast<void*>(&fakeDeleteTextures);
  if (!std::strcmp(name, "glBindTexture")) return reinterpret_cast<void*>(&fakeBindTexture);
  if (!std::strcmp(name, "glTexParameteri")) return reinterpret_cast<void*>(&fakeTexParameteri);
  if (!std::strcmp(name, "glTexImage2D")) return reinterpret_cast<void*>(&fakeTexImage2D);
  return nullptr;
}

using Frame = std::pair<bool, std::shared_ptr<const PixelBuffer>>;

// The byte count is independent of width and height, so that a test can build a buffer whose size
// contradicts its dimensions.
std::shared_ptr<const PixelBuffer> buffer(int64_t w, int64_t h, size_t bytes) {
  auto b = std::make_shared<PixelBuffer>();
  b->Width = w;
  b->Height = h;
  b->Pix.assign(bytes, 0x5a);
  return b;
}

class TextureRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    glCalls.clear();
    nextName = 7;
  }
  // The makeCurrent callback captures the fixture, so a registry must not outlive its test. The
  // loader is a parameter because some tests count lookups or withhold a function.
  std::unique_ptr<TextureRegistry> make(std::function<void*(const char*)> proc) {
    return std::make_unique<TextureRegistry>(
        nullptr, nullptr,
        TextureRegistry::GLContext{.makeCurrent = [this] { ++makeCurrentCalls; },
                                   .getProcAddress = std::move(proc)});
  }
  int makeCurrentCalls = 0;
};

const std::string kTex2D = std::to_string(glapi::kTexture2D);

TEST_F(TextureRegistryTest, FirstFrameCreatesOneTextureLaterFramesReuseIt) {
  auto reg = make(&fakeProc);
  std::vector<std::pair<size_t, size_t>> asked;
  reg->setTextureHandler(3, [&](size_t w, size_t h) {
    asked.emplace_back(w, h);
    // Another size than requested: the texture takes the buffer's size.
    return Frame{true, buffer(2, 3, 2 * 3 * 4)};
  });

  auto first = reg->handleExternalTexture(3, 640, 480);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->Target, glapi::kTexture2D);
  EXPECT_EQ(first->Name, 7u);
  EXPECT_EQ(first->Format, glapi::kRGBA8);
  // The texture is bound twice: once to set its parameters after creation, once for the upload.
  // The last two entries are the upload alone, and are all that the second frame below produces.
  const std::vector<std::string> created = {
      "GenTextures 1",
      "BindTexture " + kTex2D + " 7",
      "TexParameteri " + kTex2D + " 10242 33071",  // wrap S, clamp to edge
      "TexParameteri " + kTex2D + " 10243 33071",  // wrap T, clamp to edge
      "TexParameteri " + kTex2D + " 10241 9729",   // min filter, linear
      "TexParameteri " + kTex2D + " 10240 9729",   // mag filter, linear
      "BindTexture " + kTex2D + " 7",
      "TexImage2D " + kTex2D + " 0 6408 2x3 0 6408 5121",
  };
  EXPECT_EQ(glCalls, created);

  glCalls.clear();
  auto second = reg->handleExternalTexture(3, 640, 480);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->Name, 7u);
  EXPECT_EQ(glCalls,
            (std::vector<std::string>{"BindTexture " + kTex2D + " 7",
                                      "TexImage2D " + kTex2D + " 0 6408 2x3 0 6408 5121"}));
  // The handler is asked again for each frame, with the requested 640x480 both times, although it
  // answered 2x3.
  EXPECT_EQ(asked, (std::vector<std::pair<size_t, size_t>>{{640, 480}, {640, 480}}));
}

TEST_F(TextureRegistryTest, UnknownIdInitialisesOnceAndPrints) {
  // Counts loader calls over both frames below, so a second initialisation would show up as 10
  // instead of 5.
  int lookups = 0;
  auto reg = make([&](const char* name) {
    ++lookups;
    return fakeProc(name);
  });
  testing::internal::CaptureStdout();
  EXPECT_FALSE(reg->handleExternalTexture(42, 1, 1).has_value());
  EXPECT_FALSE(reg->handleExternalTexture(-1, 1, 1).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ferrowind: no texture handler found for Texture ID: 42\n"
            "ferrowind: no texture handler found for Texture ID: -1\n");
  EXPECT_EQ(lookups, 5);  // one initialisation, every entry point looked up once
  // The context is made current once as well, along with the lookups, and not again for the second
  // frame.
  EXPECT_EQ(makeCurrentCalls, 1);
  EXPECT_TRUE(glCalls.empty());
}

TEST_F(TextureRegistryTest, RefusedFramesMakeNoOpenGLCall) {
  struct Case {
    const char* name;
    Frame frame;
    bool printsLine;
  };
  // A frame with nothing in it is refused silently, a contradictory one with a line. The short
  // buffer has 63 bytes where 4x4 pixels of 4 bytes need 64. The negative and zero sizes come with
  // 64 bytes, so lack of data is not the cause. In the overflowing row 2^40 * 2^40 * 4 is 2^82,
  // which wraps to 0 in 64 bits and would then seem to fit.
  const Case cases[] = {
      {"declined", Frame{false, buffer(1, 1, 4)}, false},
      {"no buffer", Frame{true, nullptr}, false},
      {"empty buffer", Frame{true, buffer(0, 0, 0)}, false},
      {"short buffer", Frame{true, buffer(4, 4, 4 * 4 * 4 - 1)}, true},
      {"negative width", Frame{true, buffer(-1, 4, 64)}, true},
      {"zero height", Frame{true, buffer(4, 0, 64)}, true},
      {"overflowing size", Frame{true, buffer(int64_t{1} << 40, int64_t{1} << 40, 64)}, true},
  };
  for (const auto& tc : cases) {
    glCalls.clear();
    // A new registry for each row, so neither a texture nor a finished initialisation carries over
    // from the row before.
    auto reg = make(&fakeProc);
    reg->setTextureHandler(1, [&tc](size_t, size_t) { return tc.frame; });
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reg->handleExternalTexture(1, 4, 4).has_value()) << tc.name;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(glCalls.empty()) << tc.name;
    if (tc.printsLine) {
      // Only the start of the line is compared, which leaves the wording after the dimensions'
      // lead-in free.
      EXPECT_TRUE(out.starts_with("ferrowind: texture ID 1: pixel buffer of "))
          << tc.name << ": " << out;
    } else {
      EXPECT_EQ(out, "") << tc.name;
    }
  }
}

TEST_F(TextureRegistryTest, FailedInitialisationIsReportedOnceAndStopsOpenGL) {
  // Four of the five functions are found. One missing is enough to fail the whole initialisation,
  // and the found ones must not be used either.
  auto reg = make([](const char* name) -> void* {
    return std::strcmp(name, "glTexImage2D") == 0 ? nullptr : fakeProc(name);
  });
  bool handlerCalled = false;
  reg->setTextureHandler(1, [&](size_t, size_t) {
    handlerCalled = true;
    return Frame{true, buffer(1, 1, 4)};
  });
  testing::internal::CaptureStdout();
  EXPECT_FALSE(reg->handleExternalTexture(1, 1, 1).has_value());
  // The failure is remembered: this frame is refused too, but adds no second line to the output.
  EXPECT_FALSE(reg->handleExternalTexture(1, 1, 1).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ferrowind: TextureRegistry gl init failed: OpenGL function glTexImage2D not found\n");
  EXPECT_TRUE(glCalls.empty());
  // Initialisation comes before the handler, so the application is not asked for pixels that could
  // not be uploaded.
  EXPECT_FALSE(handlerCalled);
}

TEST_F(TextureRegistryTest, UnregisterDeletesTheTextureAndForgetsTheId) {
  auto reg = make(&fakeProc);
  reg->setTextureHandler(5, [](size_t, size_t) { return Frame{true, buffer(1, 1, 4)}; });
  // A frame has to be drawn first, because the OpenGL texture is created by the first frame and
  // not by setTextureHandler.
  ASSERT_TRUE(reg->handleExternalTexture(5, 1, 1).has_value());
  glCalls.clear();
  ASSERT_TRUE(reg->UnregisterTexture(5).has_value());
  EXPECT_EQ(glCalls, (std::vector<std::string>{"DeleteTextures 1 7"}));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(reg->handleExternalTexture(5, 1, 1).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ferrowind: no texture handler found for Texture ID: 5\n");
  // The id is already gone, so a second unregister is an error and not a silent success.
  EXPECT_FALSE(reg->UnregisterTexture(5).has_value());
}

}  // namespace
}  // namespace ferrowind
