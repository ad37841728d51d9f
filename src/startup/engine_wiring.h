// How the host's objects are connected to the engine record before the engine starts: the
// asset paths, the OpenGL callbacks (main and resource windows, procedure lookup, external
// textures), the task-runner callbacks (the event loop) and the platform-message callback
// (the messenger); and the guard that shuts the started engine down.
//
// The semantics callbacks lead to the screen reader support, which the run keeps until the
// engine has been shut down. The framework's focus requests go to the lifecycle plugin,
// which knows whether the window has the keyboard focus, and its locale resolution to a
// copy of the user's preferred locales.
//
// The callbacks hold shared references to the event loop and the texture registry, so
// whatever engine thread still calls one finds its object alive. The messenger, which holds
// the engine record itself, is reached by plain pointer: the host keeps it until the
// process ends.
//
// Thread safety: `wireEngine` and the guard on the main thread, before the engine starts
// and when the run ends. The callbacks run on the threads the engine binding states.
#pragma once

#include <memory>

#include "embedder/embedder.h"
#include "internal/errors/failure.h"
#include "src/startup/config.h"
#include "src/startup/locale.h"
#include "src/loop/event_loop.h"
#include "src/accessibility/screen_reader_support.h"
#include "src/loop/messenger.h"
#include "src/services/texture_registry.h"

struct GLFWwindow;

namespace ferrowind {

// What the engine's callbacks are connected to. `resourceWindow` may be null.
struct engineConnections {
  GLFWwindow* window = nullptr;
  GLFWwindow* resourceWindow = nullptr;
  std::shared_ptr<EventLoop> eventLoop;
  std::shared_ptr<TextureRegistry> textureRegistry;
  messenger* hostMessenger = nullptr;  // must outlive the engine record's use
  // Receives the semantics tree; must stay until the engine has been shut down.
  accessibility::ScreenReaderSupport* screenReader = nullptr;
  // What the engine's locale resolution matches against (copied).
  std::vector<LocaleCodes> preferredLocales;
};

// Sets the asset and ICU paths (the configured ones, else beside the executable) and every
// callback field. Error: "failed to resolve path for executable: ...".
internal::Expected<void> wireEngine(embedder::FlutterEngine& engine, const config& c,
                                    const engineConnections& to);

// Shuts the started engine down when the run ends, whichever way it ends: before the
// engine-pointer box is released and the windows are destroyed, so that no engine thread is
// left using a destroyed window or context. First the messenger answers every message of the
// application still without an answer: the engine frees a message's handle only then.
class engineShutdownGuard {
 public:
  engineShutdownGuard(embedder::FlutterEngine& engine, messenger& hostMessenger)
      : engine(engine), hostMessenger(hostMessenger) {}
  ~engineShutdownGuard() {
    hostMessenger.answerUnanswered();
    engine.Shutdown();
  }
  engineShutdownGuard(const engineShutdownGuard&) = delete;
  engineShutdownGuard& operator=(const engineShutdownGuard&) = delete;

 private:
  embedder::FlutterEngine& engine;
  messenger& hostMessenger;
};

}  // namespace ferrowind
