// The callback entry points that the engine calls: each reads the engine-pointer box at its
// user-data address (the reply entry point: the reply box) to reach the host record, and
// forwards to the record's function field.
//
// Thread safety: the entry points take no lock. They run on whichever engine thread calls
// them: post-task and runs-on-current-thread from any thread, the resource make-current
// callback on the engine's resource-loading thread, everything else on the main thread
// inside the engine tasks the event loop runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "embedder/embedder_api.h"

namespace ferrowind::embedder {

bool proxy_make_current(void* userData);
bool proxy_clear_current(void* userData);
bool proxy_present(void* userData);
uint32_t proxy_fbo_callback(void* userData);
bool proxy_make_resource_current(void* userData);
void* proxy_gl_proc_resolver(void* userData, const char* procname);
// False when the host has no frame; `texture` is then left untouched. Otherwise all of it is
// written: target, name, format, the frame's own width and height, and no destruction
// callback (the texture stays the host's).
bool proxy_gl_external_texture_frame_callback(void* userData, int64_t textureId, size_t width,
                                              size_t height, ::FlutterOpenGLTexture* texture);
bool proxy_runs_task_on_current_thread_callback(void* userData);
void proxy_post_task_callback(FlutterTask task, uint64_t targetTimeNanos, void* userData);
void proxy_platform_message_callback(const FlutterPlatformMessage* message, void* userData);
// Copy the engine's record and hand the copy on; the batch-end record's other fields are
// not read.
void proxy_update_semantics_node_callback(const FlutterSemanticsNode* node, void* userData);
void proxy_update_semantics_custom_action_callback(const FlutterSemanticsCustomAction* action,
                                                   void* userData);
// A whole update of view 0 (updates of other views are not this host's): its custom actions
// and then its nodes, each as one record of a batch followed by the batch end, read within
// the engine's struct_sizes; null entries of the lists are skipped.
void proxy_update_semantics_callback2(const FlutterSemanticsUpdate2* update, void* userData);
// The framework asks to move the focus of view 0 (requests for other views are dropped).
void proxy_view_focus_change_request_callback(const FlutterViewFocusChangeRequest* request,
                                              void* userData);
// The framework's locale resolution, on an engine thread (the UI thread, not necessarily the
// platform thread); the callback has no user data, so it asks the one running record (see
// FlutterEngine::ResolveLocale). Returns one of `supported`, or null.
const FlutterLocale* proxy_compute_platform_resolved_locale_callback(
    const FlutterLocale** supported, size_t count);
// Delivers a reply to the DataCallback in the reply box at `userData`, once, then frees the box.
void proxy_desktop_binary_reply(const uint8_t* data, size_t size, void* userData);

}  // namespace ferrowind::embedder
