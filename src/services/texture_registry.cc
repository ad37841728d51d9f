/*
 * Serves the engine's texture frames from a map of shared handler records. A frame request copies
 * the record's pointer under the lock and then works on it unlocked, so a record replaced or
 * removed meanwhile lives until that request ends. Pixel producers have their buffer uploaded into
 * a texture kept in the record, while OpenGL producers answer with their own. Registering fills
 * the map before telling the engine, and unregistering empties it first. Engine calls from other
 * threads are handed to the main thread, whose result the caller then reads.
 */
#include "src/services/texture_registry.h"

#include <GLFW/glfw3.h>

#include <string>

#include "internal/logline/log_line.h"

namespace ferrowind {

namespace glapi = internal::opengl;

// The constructing thread is recorded as the main thread, so construction belongs on the thread
// that drains `engineTasker_`.
TextureRegistry::TextureRegistry(embedder::FlutterEngine* engine, GLFWwindow* window,
                                 GLContext context, std::function<void()> wake)
    : window(window),
      engine(engine),
      context(std::move(context)),
      mainThread(internal::thrd_current()),
      engineTasker_(std::make_unique<internal::Tasker>(std::move(wake))) {}

std::shared_ptr<TextureRegistry> newTextureRegistry(embedder::FlutterEngine* engine,
                                                    GLFWwindow* window,
                                                    std::function<void()> wake) {
  TextureRegistry::GLContext ctx{
      .makeCurrent = [window] { glfwMakeContextCurrent(window); },
      .getProcAddress =
          [](const char* name) { return reinterpret_cast<void*>(glfwGetProcAddress(name)); },
  };
  return std::make_shared<TextureRegistry>(engine, window, std::move(ctx), std::move(wake));
}

void TextureRegistry::init() {
  // GLFW looks up OpenGL entry points for the current context, so this must come before the load.
  if (context.makeCurrent) context.makeCurrent();
  auto loaded = glapi::Init(context.getProcAddress);
  if (!loaded) {
    initFailure = internal::Failure::Wrap("TextureRegistry gl init failed", loaded.error());
    // Reported once; afterwards frames are refused silently and no OpenGL call is made.
    internal::logLine("ferrowind: " + initFailure->text());
    // A normal return completes `once`, so a failed load is not tried again.
    return;
  }
  glFunctions = *loaded;
}

std::optional<embedder::FlutterOpenGLTexture> TextureRegistry::handleExternalTexture(
    int64_t id, size_t width, size_t height) {
  // A second thread waits here until the load has finished, which is why `initFailure` and
  // `glFunctions` are read below without a lock.
  std::call_once(once, [this] { init(); });

  std::shared_ptr<externalTextureHanlder> record;
  {
    std::shared_lock lock(channelsLock);
    if (auto it = channels.find(id); it != channels.end()) record = it->second;
  }
  if (!record) {
    internal::logLine("ferrowind: no texture handler found for Texture ID: " + std::to_string(id));
    return std::nullopt;
  }
  // This also refuses OpenGL producers, before their handler is called.
  if (initFailure) return std::nullopt;
  if (record->glHandle) {
    if (context.makeCurrent) context.makeCurrent();
    return record->glHandle(width, height);
  }

  // A record without a handler yields {false, null} here; calling an empty std::function would
  // throw.
  auto [ok, buffer] = record->handle ? record->handle(width, height)
                                     : std::pair<bool, std::shared_ptr<const PixelBuffer>>{};
  if (!ok || !buffer || buffer->Pix.empty()) return std::nullopt;

  const int64_t w = buffer->Width, h = buffer->Height;
  // The upload takes its size from width and height, so a short buffer must not reach it: 100 x 50
  // RGBA pixels at four bytes each need 20,000 bytes.
  if (!holdsPixels(*buffer)) {
    internal::logLine("ferrowind: texture ID " + std::to_string(id) + ": pixel buffer of " +
                      std::to_string(buffer->Pix.size()) + " bytes does not hold " +
                      std::to_string(w) + " x " + std::to_string(h) +
                      " RGBA pixels; frame dropped");
    return std::nullopt;
  }

  if (context.makeCurrent) context.makeCurrent();
  // The name is created with the first usable frame and reused; each upload passes its own size,
  // so frames may differ in size.
  if (record->texture == 0) glapi::CreateTexture(glFunctions, &record->texture);
  glapi::BindTexture(glFunctions, record->texture);
  glapi::TexImage(glFunctions, static_cast<int32_t>(w), static_cast<int32_t>(h),
                  glapi::Ptr(buffer->Pix));
  return embedder::FlutterOpenGLTexture{.Target = glapi::kTexture2D,
                                        .Name = record->texture,
                                        .Format = glapi::kRGBA8,
                                        .Width = static_cast<size_t>(w),
                                        .Height = static_cast<size_t>(h)};
}

// The callers' jobs write to locals by reference that are read straight afterwards, so this relies
// on `Do` returning only after the job has run. Running at once on the main thread avoids waiting
// for a queue that this same thread drains.
void TextureRegistry::onMainThread(const std::function<void()>& job) {
  if (internal::Equal(internal::thrd_current(), mainThread)) {
    job();
  } else {
    engineTasker_->Do(job);
  }
}

// Puts in a whole new record, so a frame request already under way finishes with the old handler.
// Unlike `addTexture`, it does not tell the engine.
void TextureRegistry::setTextureHandler(int64_t id, ExternalTextureHanlderFunc handle) {
  auto record = std::make_shared<externalTextureHanlder>();
  record->handle = std::move(handle);
  std::unique_lock lock(channelsLock);
  channels[id] = std::move(record);
}

internal::Expected<int64_t> TextureRegistry::NewTexture(ExternalTextureHanlderFunc handle,
                                                        std::optional<int64_t> id) {
  auto record = std::make_shared<externalTextureHanlder>();
  record->handle = std::move(handle);
  return addTexture(std::move(record), id);
}

internal::Expected<int64_t> TextureRegistry::NewGLTexture(ExternalTextureGLFunc handle,
                                                          std::optional<int64_t> id) {
  auto record = std::make_shared<externalTextureHanlder>();
  record->glHandle = std::move(handle);
  return addTexture(std::move(record), id);
}

internal::Expected<int64_t> TextureRegistry::addTexture(
    std::shared_ptr<externalTextureHanlder> record, std::optional<int64_t> givenId) {
  if (engine == nullptr) return internal::Fail("texture registry has no engine");
  int64_t id;
  {
    // Ids of its own and given ones (plugins' textures are known by their address) share
    // one space: a taken id is skipped or refused, never entered twice.
    std::scoped_lock lock(texturesLock, channelsLock);
    if (givenId) {
      id = *givenId;
      if (channels.contains(id)) {
        return internal::Fail("texture id " + std::to_string(id) + " is in use");
      }
    } else {
      do {
        // With the counter at 0 and id 1 already given by a plugin, the loop skips 1 and hands out
        // 2.
        id = ++texture;
      } while (channels.contains(id));
    }
    channels[id] = std::move(record);
  }
  embedder::Result result = kSuccess;
  // Both locks are released by now: the main thread may need `channelsLock` for a frame before it
  // gets to this job.
  onMainThread([&] { result = engine->RegisterExternalTexture(id); });
  if (result != kSuccess) {
    std::unique_lock lock(channelsLock);
    // Frees the id again after a refusal; the counter is not turned back.
    channels.erase(id);
    return internal::Fail("failed to register texture " + std::to_string(id) +
                          ": engine result code " + std::to_string(result));
  }
  return id;
}

internal::Expected<void> TextureRegistry::MarkTextureFrameAvailable(int64_t id) {
  if (engine == nullptr) return internal::Fail("texture registry has no engine");
  embedder::Result result = kSuccess;
  // The map is not consulted, so an unknown id is left to the engine's result code.
  onMainThread([&] { result = engine->MarkExternalTextureFrameAvailable(id); });
  if (result != kSuccess) {
    return internal::Fail("failed to mark texture " + std::to_string(id) +
                          " frame available: engine result code " + std::to_string(result));
  }
  return {};
}

internal::Expected<void> TextureRegistry::UnregisterTexture(int64_t id) {
  std::shared_ptr<externalTextureHanlder> record;
  {
    std::unique_lock lock(channelsLock);
    if (auto it = channels.find(id); it != channels.end()) {
      // Taking the record out under the lock means that of two simultaneous calls for one id, only
      // one goes on.
      record = std::move(it->second);
      channels.erase(it);
    }
  }
  if (!record)
    return internal::Fail("no texture handler found for Texture ID: " + std::to_string(id));
  embedder::Result result = kSuccess;
  onMainThread([&] {
    if (engine != nullptr) result = engine->UnregisterExternalTexture(id);
    // The texture is only ever touched on the main thread, so it is deleted there too.
    if (record->texture != 0 && glFunctions.DeleteTextures != nullptr) {
      if (context.makeCurrent) context.makeCurrent();
      glFunctions.DeleteTextures(1, &record->texture);
      record->texture = 0;
    }
  });
  // The id has already left the map, so calling again after this failure reports a missing
  // handler.
  if (result != kSuccess) {
    return internal::Fail("failed to unregister texture " + std::to_string(id) +
                          ": engine result code " + std::to_string(result));
  }
  return {};
}

}  // namespace ferrowind
