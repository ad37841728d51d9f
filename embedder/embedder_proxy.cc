/*
 * Adapts the engine's C callbacks to the std::function fields of a FlutterEngine record. Apart
 * from the reply path, an entry point finds the record from its user data, checks that the field
 * is set and the arguments it needs are non-null, then converts C values to the host's types and
 * calls the field. If a check fails, the call does nothing or returns false, 0 or null. The reply
 * path instead takes ownership of a one-shot box, which must first be claimed through
 * takeReplyBox.
 */
#include "embedder/embedder_proxy.h"

#include <cstddef>
#include <memory>
#include <string>

#include "embedder/embedder.h"

namespace ferrowind::embedder {
namespace {

// The record behind an engine-pointer box; null when the box or the record is missing.
FlutterEngine* record(void* userData) {
  // The extra indirection lets the box outlive its record: once the box holds null, callbacks that
  // look it up here do nothing.
  auto** box = static_cast<FlutterEngine**>(userData);
  return box ? *box : nullptr;
}

// The member pointer picks which field to call, so the boolean callbacks share one set of checks.
// An empty std::function must be caught here, since calling it would throw into the engine.
bool callBool(void* userData, std::function<bool()> FlutterEngine::*field) {
  FlutterEngine* e = record(userData);
  return e && e->*field && (e->*field)();
}

}  // namespace

bool proxy_make_current(void* userData) { return callBool(userData, &FlutterEngine::GLMakeCurrent); }
bool proxy_clear_current(void* userData) { return callBool(userData, &FlutterEngine::GLClearCurrent); }
bool proxy_present(void* userData) { return callBool(userData, &FlutterEngine::GLPresent); }
bool proxy_make_resource_current(void* userData) {
  return callBool(userData, &FlutterEngine::GLMakeResourceCurrent);
}
bool proxy_runs_task_on_current_thread_callback(void* userData) {
  return callBool(userData, &FlutterEngine::TaskRunnerRunOnCurrentThread);
}

void proxy_vsync_callback(void* userData, intptr_t baton) {
  FlutterEngine* e = record(userData);
  if (e && e->VsyncRequest) e->VsyncRequest(baton);
}

uint32_t proxy_fbo_callback(void* userData) {
  FlutterEngine* e = record(userData);
  // Without a host callback the answer is 0, which in OpenGL names the default framebuffer.
  if (!e || !e->GLFboCallback) return 0;
  return static_cast<uint32_t>(e->GLFboCallback());  // same bits
}

void* proxy_gl_proc_resolver(void* userData, const char* procname) {
  FlutterEngine* e = record(userData);
  // A null name has to stop here, because building a std::string from null is undefined.
  if (!e || !e->GLProcResolver || !procname) return nullptr;
  return e->GLProcResolver(std::string(procname));
}

bool proxy_gl_external_texture_frame_callback(void* userData, int64_t textureId, size_t width,
                                              size_t height, ::FlutterOpenGLTexture* texture) {
  FlutterEngine* e = record(userData);
  if (!e || !e->GLExternalTextureFrameCallback || !texture) return false;
  // The size passed in is only a request: if the engine asks for 800x600 and the host returns a
  // 640x480 frame, the texture reports 640x480.
  std::optional<FlutterOpenGLTexture> frame = e->GLExternalTextureFrameCallback(textureId, width, height);
  if (!frame) return false;
  // The engine's record has no struct_size: every field is the host's to fill.
  texture->target = frame->Target;
  texture->name = frame->Name;
  texture->format = frame->Format;
  texture->user_data = nullptr;
  texture->destruction_callback = nullptr;
  texture->width = frame->Width;
  texture->height = frame->Height;
  return true;
}

void proxy_post_task_callback(FlutterTask task, uint64_t targetTimeNanos, void* userData) {
  FlutterEngine* e = record(userData);
  if (e && e->TaskRunnerPostTask) e->TaskRunnerPostTask(task, targetTimeNanos);
}

void proxy_platform_message_callback(const FlutterPlatformMessage* message, void* userData) {
  FlutterEngine* e = record(userData);
  if (!e || !e->PlatfromMessage || !message) return;
  auto m = std::make_shared<PlatformMessage>();
  if (message->channel) m->Channel = message->channel;
  // The bytes are copied because the shared message may outlive this call. A null or empty payload
  // leaves Message as constructed.
  if (message->message && message->message_size > 0) {
    m->Message.assign(message->message, message->message + message->message_size);
  }
  // Only the handle's value is carried over; it still refers to the engine's own object.
  m->ResponseHandle = reinterpret_cast<PlatformMessageResponseHandle>(message->response_handle);
  e->PlatfromMessage(std::move(m));
}

void proxy_view_focus_change_request_callback(const FlutterViewFocusChangeRequest* request,
                                              void* userData) {
  FlutterEngine* e = record(userData);
  if (!e || !request || !e->ViewFocusChangeRequest) return;
  // A field counts as present only if it fits whole: one at offset 16 with 4 bytes needs a
  // struct_size of at least 20.
  auto covers = [request](size_t offset, size_t size) {
    return request->struct_size >= offset + size;
  };
  const FlutterViewId view =
      covers(offsetof(FlutterViewFocusChangeRequest, view_id), sizeof(request->view_id))
          ? request->view_id
          : 0;
  if (view != 0) return;
  const int32_t state =
      covers(offsetof(FlutterViewFocusChangeRequest, state), sizeof(request->state))
          ? static_cast<int32_t>(request->state)
          : kUnfocused;
  const int32_t direction =
      covers(offsetof(FlutterViewFocusChangeRequest, direction), sizeof(request->direction))
          ? static_cast<int32_t>(request->direction)
          : kUndefined;
  // Only kFocused yields true, so a record too short to hold a state reads as a loss of focus.
  e->ViewFocusChangeRequest(state == kFocused, direction);
}

void proxy_desktop_binary_reply(const uint8_t* data, size_t size, void* userData) {
  auto* box = static_cast<FlutterEngine::ReplyBox*>(userData);
  // The engine answers a handle once; the table forgets the box so it is freed only here. An
  // address that is not an outstanding box is never read.
  if (!box || !FlutterEngine::takeReplyBox(box)) return;
  // Holding the box here frees it on return, after the callback has run, and also when there is no
  // callback.
  std::unique_ptr<FlutterEngine::ReplyBox> owned(box);
  internal::Bytes reply;
  if (data && size > 0) reply.assign(data, data + size);
  // Null or zero-length data still reaches the callback, as an empty reply, so the caller learns
  // that the exchange has ended.
  if (owned->callback && owned->callback->Handle) owned->callback->Handle(std::move(reply));
}

void proxy_log_message_callback(const char* tag, const char* message, void* userData) {
  FlutterEngine* e = record(userData);
  if (!e || !e->LogMessage) return;
  // Null strings become empty ones, so the host's handler never receives a null pointer.
  e->LogMessage(tag != nullptr ? tag : "", message != nullptr ? message : "");
}

void proxy_on_pre_engine_restart_callback(void* userData) {
  FlutterEngine* e = record(userData);
  if (e && e->PreEngineRestart) e->PreEngineRestart();
}

}  // namespace ferrowind::embedder
