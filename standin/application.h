// The application side of the stand-in engine: the program that the engine plays (a scenario
// or the demo) and the few things it may ask of the engine.
//
// The engine runs one Application on an application thread of its own. It calls Main once;
// while Main waits (EngineLink::WaitUntil) and after Main returns, the engine delivers what the
// host sent (platform messages, replies, window metrics, pointer events) to the On* members,
// one at a time, on that same thread. An application therefore keeps its state without a
// lock; what it paints is handed to the engine as a Painter that owns a copy of that state.
//
// Thread safety: every member of Application and EngineLink is called on the application
// thread only, except that a Painter runs later on the host's render thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "internal/bytes.h"
#include "standin/gl_canvas.h"
#include "standin/semantics.h"

namespace ferrowind::standin {

// A message from the host to the application.
struct HostMessage {
  std::string channel;
  internal::Bytes bytes;
  bool expects_reply = false;
};

struct WindowMetrics {
  size_t width = 0, height = 0;
  double pixel_ratio = 0;
};

struct PointerSample {
  int phase = 0;  // a FlutterPointerPhase value
  double x = 0, y = 0;
  int64_t buttons = 0;
};

// A locale the application supports, as the framework hands it to the engine; empty texts
// are absent (null) subtags.
struct LocaleSpec {
  std::string language, country, script, variant;
};

// During a frame, ask the host for the current frame of external texture `id`.
struct TextureRequest {
  int64_t id;
  uint64_t width, height;
};

// Paints one frame on the render thread: bind `fbo`, draw a width x height picture. It owns
// everything it reads (a copy of the application's state at the time the frame was asked for).
using Painter = std::function<void(GlCanvas& canvas, uint32_t fbo, int width, int height)>;

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

enum class WaitResult { kDone, kTimedOut, kShutDown };

// The engine as the application sees it.
class EngineLink {
 public:
  // Sends a message that expects a reply; the reply arrives through Application::OnReply
  // with the returned number. `seq` 0 takes the next number after every one used so far.
  virtual int Send(const std::string& channel, internal::Bytes payload, int seq = 0) = 0;
  // Sends a message without a reply handle.
  virtual void Post(const std::string& channel, internal::Bytes payload) = 0;
  // Renders one frame (optionally asking for an external texture during it).
  virtual void PostFrame(Painter paint, std::optional<TextureRequest> texture = std::nullopt) = 0;
  // Delivers the host's events to the application until `done` holds, the deadline passes or
  // the engine shuts down, and says which came first. `done` reads the application's own
  // state; with `done` always true it delivers what has arrived so far and returns.
  virtual WaitResult WaitUntil(const std::function<bool()>& done, Deadline deadline) = 0;
  // Sends a semantics update through the host's node and custom-action callbacks, each
  // followed by its batch end.
  virtual void PostSemantics(SemanticsUpdate update) = 0;
  // Records a broken rule (a `violation` record and a line on stderr).
  virtual void Violation(const std::string& rule, const std::string& detail) = 0;
  // Records that a scenario step begins.
  virtual void RecordStep(int line, const std::string& text) = 0;
  // What the engine answers to each later key data event's callback.
  virtual void SetKeyDataHandled(bool handled) = 0;
  // The framework's locale resolution: asks the host's callback, on this thread, which of
  // `supported` fits the user, and records the answer.
  virtual void ResolveLocale(const std::vector<LocaleSpec>& supported) = 0;
  // The framework moves the focus out of the view (Tab past its last widget, or Shift+Tab
  // before its first): the host's focus-change callback is asked, on the platform thread.
  virtual void RequestFocusOut(bool forward) = 0;
  // The assets directory that the host passed, where an application finds its files.
  virtual const std::string& assets_path() const = 0;

 protected:
  ~EngineLink() = default;
};

class Application {
 public:
  virtual ~Application() = default;

  // Runs the program. When it returns, the application keeps reacting to the host's events
  // until the engine shuts down.
  virtual void Main(EngineLink& engine) = 0;

  // A message from the host; when it expects a reply, the returned bytes are the reply.
  virtual internal::Bytes OnMessage(const HostMessage& message) = 0;
  // The host's reply to send number `seq`.
  virtual void OnReply(int seq, const internal::Bytes& reply) = 0;
  virtual void OnMetrics(const WindowMetrics& metrics) = 0;
  virtual void OnPointer(const PointerSample& pointer) = 0;
  // The host turned semantics on or off.
  virtual void OnSemanticsEnabled(bool) {}
  // The host dispatched a semantics action for a node of the tree (the engine has checked
  // that the node exists and semantics are on). `data` is the action's argument, if any.
  virtual void OnSemanticsAction(int32_t, uint32_t, const internal::Bytes&) {}
};

}  // namespace ferrowind::standin
