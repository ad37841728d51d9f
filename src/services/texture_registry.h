// TextureRegistry: external textures, the host's own pixels shown inside the application.
// Per texture id it keeps a handler that produces a pixel buffer on demand; when the engine
// draws a texture widget it asks `handleExternalTexture` for the current frame, which
// uploads the handler's buffer into an OpenGL texture of the main window's context and
// names that texture to the engine.
//
// Thread safety: `handleExternalTexture` runs on the thread of the engine's frame request
// (the main thread in this host, inside an engine task). `channelsLock` guards `channels`
// and is held only for a lookup or a change, never while a handler or OpenGL runs. The
// registration side (`NewTexture`, `setTextureHandler`, `MarkTextureFrameAvailable`,
// `UnregisterTexture`) may be called from any thread; its engine calls run on the main
// thread, through `engineTasker` when called from elsewhere. The OpenGL initialisation runs
// exactly once (`once`), even when two threads ask for frames at the same moment.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "embedder/embedder.h"
#include "internal/currentthread/thread_id.h"
#include "internal/errors/failure.h"
#include "internal/opengl/opengl.h"
#include "internal/tasker/tasker.h"
#include "src/services/pixel_buffer.h"

struct GLFWwindow;

namespace ferrowind {

// Produces the current frame for the engine's width and height (it may answer another
// size). {false, _} or a null or empty buffer means "no frame". Runs on the thread of the
// frame request; the buffer is read there, without a copy, before the next request.
using ExternalTextureHanlderFunc =
    std::function<std::pair<bool, std::shared_ptr<const PixelBuffer>>(size_t width, size_t height)>;

// Produces the current frame as an OpenGL texture of the producer's own, for the engine's
// width and height; nothing means "no frame". Runs on the thread of the frame request, with
// the main window's context current; the texture stays the producer's.
using ExternalTextureGLFunc =
    std::function<std::optional<embedder::FlutterOpenGLTexture>(size_t width, size_t height)>;

class TextureRegistry {
 public:
  // How the registry reaches the OpenGL context its textures live in.
  struct GLContext {
    std::function<void()> makeCurrent;                      // make it current here
    std::function<void*(const char* name)> getProcAddress;  // look up an entry point
  };

  // `engine` is shared, not owned, and may be null where no texture is ever registered; it
  // must outlive the registry. `wake` makes the main loop turn when a job is handed over
  // (the host's guarded wake-up); without it a job waits for the loop's next turn.
  TextureRegistry(embedder::FlutterEngine* engine, GLFWwindow* window, GLContext context,
                  std::function<void()> wake = {});
  TextureRegistry(const TextureRegistry&) = delete;
  TextureRegistry& operator=(const TextureRegistry&) = delete;

  // The engine's frame request: the texture to draw for `id`, or nothing.
  std::optional<embedder::FlutterOpenGLTexture> handleExternalTexture(int64_t id, size_t width,
                                                                      size_t height);

  // Enters `handle` under `id`, or under an id of its own when none is given, and tells the
  // engine; an id in use is refused. Any thread.
  internal::Expected<int64_t> NewTexture(ExternalTextureHanlderFunc handle,
                                         std::optional<int64_t> id = std::nullopt);
  // The same for a producer of OpenGL textures, whose frames are not uploaded. Any thread.
  internal::Expected<int64_t> NewGLTexture(ExternalTextureGLFunc handle,
                                           std::optional<int64_t> id = std::nullopt);
  // Enters (or replaces) the handler of `id`, with no texture yet. Any thread.
  void setTextureHandler(int64_t id, ExternalTextureHanlderFunc handle);
  // Tells the engine that `id` has a new frame. Any thread.
  internal::Expected<void> MarkTextureFrameAvailable(int64_t id);
  // Forgets `id`, tells the engine, and deletes its OpenGL texture. Any thread.
  internal::Expected<void> UnregisterTexture(int64_t id);

  // Jobs for the main thread; the main loop drains it once per turn.
  internal::Tasker& engineTasker() { return *engineTasker_; }

 private:
  struct externalTextureHanlder {
    ExternalTextureHanlderFunc handle;
    ExternalTextureGLFunc glHandle;  // set instead of `handle` for an OpenGL producer
    // 0 until the first frame is uploaded, then fixed. Touched only on the frame thread
    // (and by UnregisterTexture on the main thread).
    internal::opengl::GLuintValue texture = 0;
  };

  // Makes the context current and loads OpenGL; the result is kept in gl / initFailure.
  void init();
  // Enters `record` under `id` (or an id of its own) and tells the engine.
  internal::Expected<int64_t> addTexture(std::shared_ptr<externalTextureHanlder> record,
                                         std::optional<int64_t> id);
  // Runs `job` on the main thread: at once when already there, else through engineTasker.
  void onMainThread(const std::function<void()>& job);

  GLFWwindow* const window;
  embedder::FlutterEngine* const engine;
  const GLContext context;
  const internal::ThreadID mainThread;  // the thread that created the registry

  std::shared_mutex channelsLock;  // guards channels
  std::map<int64_t, std::shared_ptr<externalTextureHanlder>> channels;

  std::unique_ptr<internal::Tasker> engineTasker_;

  std::mutex texturesLock;  // guards texture
  int64_t texture = 0;      // the last id handed out by NewTexture

  std::once_flag once;
  // Written inside `once`, read only after it has completed.
  internal::opengl::Functions glFunctions;
  std::optional<internal::Failure> initFailure;
};

// The registry of the main window: its textures live in `window`'s context and OpenGL is
// found through GLFW; `engineTasker` wakes the main loop with `wake`.
std::shared_ptr<TextureRegistry> newTextureRegistry(embedder::FlutterEngine* engine,
                                                    GLFWwindow* window,
                                                    std::function<void()> wake);

}  // namespace ferrowind
