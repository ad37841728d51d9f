/* The engine's embedder C API, as far as this host uses it.
 *
 * Written for this project from the published ABI of the engine library on x86-64: record
 * layouts, enum values, function names and callback signatures match it so that a real
 * engine library can replace the stand-in engine without a change to the host. Every record
 * size the host relies on is checked below.
 *
 * Thread safety is the engine's: see each function. The host calls everything except
 * FlutterEngineGetCurrentTime, FlutterEngineSendPlatformMessage and the response-handle
 * calls on the main (platform) thread. */
#ifndef FERROWIND_EMBEDDER_EMBEDDER_API_H_
#define FERROWIND_EMBEDDER_EMBEDDER_API_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

#define FLUTTER_ENGINE_VERSION 1

#if defined(__GNUC__)
#define FLUTTER_EXPORT __attribute__((visibility("default")))
#else
#define FLUTTER_EXPORT
#endif

typedef enum {
  kSuccess = 0,
  kInvalidLibraryVersion = 1,
  kInvalidArguments = 2,
  kInternalInconsistency = 3,
} FlutterEngineResult;

typedef enum {
  kOpenGL = 0,
  kSoftware = 1,
} FlutterRendererType;

/* Opaque handles. */
typedef struct _FlutterEngine* FlutterEngine;
typedef struct _FlutterTaskRunner* FlutterTaskRunner;
typedef struct _FlutterPlatformMessageResponseHandle FlutterPlatformMessageResponseHandle;

typedef bool (*BoolCallback)(void* /* user data */);
typedef uint32_t (*UIntCallback)(void* /* user data */);
typedef void (*VoidCallback)(void* /* user data */);

typedef struct {
  double scaleX;
  double skewX;
  double transX;
  double skewY;
  double scaleY;
  double transY;
  double pers0;
  double pers1;
  double pers2;
} FlutterTransformation;

typedef FlutterTransformation (*TransformationCallback)(void* /* user data */);

typedef struct {
  /* GL_TEXTURE_2D or GL_TEXTURE_RECTANGLE. */
  uint32_t target;
  /* The texture name. */
  uint32_t name;
  /* The internal format, for example GL_RGBA8. */
  uint32_t format;
  /* Handed to destruction_callback when the engine is done with the texture. */
  void* user_data;
  VoidCallback destruction_callback;
} FlutterOpenGLTexture;

typedef bool (*TextureFrameCallback)(void* /* user data */, int64_t /* texture identifier */,
                                     size_t /* width */, size_t /* height */,
                                     FlutterOpenGLTexture* /* texture out */);
typedef void* (*ProcResolver)(void* /* user data */, const char* /* name */);

typedef struct {
  size_t struct_size; /* sizeof(FlutterOpenGLRendererConfig) */
  BoolCallback make_current;
  BoolCallback clear_current;
  BoolCallback present;
  UIntCallback fbo_callback;
  BoolCallback make_resource_current;
  bool fbo_reset_after_present;
  TransformationCallback surface_transformation;
  ProcResolver gl_proc_resolver;
  TextureFrameCallback gl_external_texture_frame_callback;
} FlutterOpenGLRendererConfig;

typedef bool (*SoftwareSurfacePresentCallback)(void* /* user data */,
                                               const void* /* allocation */,
                                               size_t /* row bytes */, size_t /* height */);

typedef struct {
  size_t struct_size;
  SoftwareSurfacePresentCallback surface_present_callback;
} FlutterSoftwareRendererConfig;

typedef struct {
  FlutterRendererType type;
  union {
    FlutterOpenGLRendererConfig open_gl;
    FlutterSoftwareRendererConfig software;
  };
} FlutterRendererConfig;

typedef struct {
  size_t struct_size; /* sizeof(FlutterWindowMetricsEvent) */
  size_t width;       /* physical pixels */
  size_t height;      /* physical pixels */
  double pixel_ratio; /* physical pixels per logical pixel */
} FlutterWindowMetricsEvent;

typedef enum {
  kCancel = 0,
  kUp = 1,
  kDown = 2,
  kMove = 3,
  kAdd = 4,
  kRemove = 5,
  kHover = 6,
} FlutterPointerPhase;

typedef enum {
  kFlutterPointerDeviceKindMouse = 1,
  kFlutterPointerDeviceKindTouch = 2,
} FlutterPointerDeviceKind;

typedef enum {
  kFlutterPointerButtonMousePrimary = 1 << 0,
  kFlutterPointerButtonMouseSecondary = 1 << 1,
  kFlutterPointerButtonMouseMiddle = 1 << 2,
  kFlutterPointerButtonMouseBack = 1 << 3,
  kFlutterPointerButtonMouseForward = 1 << 4,
} FlutterPointerMouseButtons;

typedef enum {
  kFlutterPointerSignalKindNone = 0,
  kFlutterPointerSignalKindScroll = 1,
} FlutterPointerSignalKind;

typedef struct {
  size_t struct_size; /* sizeof(FlutterPointerEvent) */
  FlutterPointerPhase phase;
  size_t timestamp; /* microseconds in the engine's documentation; the engine clock */
  double x;         /* physical pixels */
  double y;         /* physical pixels */
  int32_t device;
  FlutterPointerSignalKind signal_kind;
  double scroll_delta_x;
  double scroll_delta_y;
  FlutterPointerDeviceKind device_kind;
  int64_t buttons; /* FlutterPointerMouseButtons bits */
} FlutterPointerEvent;

typedef struct {
  size_t struct_size; /* sizeof(FlutterPlatformMessage) */
  const char* channel;
  const uint8_t* message;
  size_t message_size;
  /* Null when the sender expects no reply. Replied to exactly once otherwise. */
  const FlutterPlatformMessageResponseHandle* response_handle;
} FlutterPlatformMessage;

typedef void (*FlutterPlatformMessageCallback)(const FlutterPlatformMessage* /* message */,
                                               void* /* user data */);
typedef void (*FlutterDataCallback)(const uint8_t* /* data */, size_t /* size */,
                                    void* /* user data */);

typedef struct {
  FlutterTaskRunner runner;
  uint64_t task;
} FlutterTask;

typedef void (*FlutterTaskRunnerPostTaskCallback)(FlutterTask /* task */,
                                                  uint64_t /* target time nanos */,
                                                  void* /* user data */);

typedef struct {
  size_t struct_size; /* sizeof(FlutterTaskRunnerDescription) */
  void* user_data;
  /* May be called from any thread. */
  BoolCallback runs_task_on_current_thread_callback;
  /* May be called from any thread. The task must be run with FlutterEngineRunTask on the
   * runner's thread at or after the target time. */
  FlutterTaskRunnerPostTaskCallback post_task_callback;
  size_t identifier;
} FlutterTaskRunnerDescription;

typedef struct {
  size_t struct_size; /* sizeof(FlutterCustomTaskRunners) */
  const FlutterTaskRunnerDescription* platform_task_runner;
  const FlutterTaskRunnerDescription* render_task_runner;
} FlutterCustomTaskRunners;

typedef struct {
  size_t struct_size; /* sizeof(FlutterLocale) */
  const char* language_code; /* mandatory */
  const char* country_code;  /* may be null */
  const char* script_code;   /* may be null */
  const char* variant_code;  /* may be null */
} FlutterLocale;

typedef enum {
  kFlutterKeyEventTypeUp = 1,
  kFlutterKeyEventTypeDown = 2,
  kFlutterKeyEventTypeRepeat = 3,
} FlutterKeyEventType;

typedef enum {
  kFlutterKeyEventDeviceTypeKeyboard = 1,
} FlutterKeyEventDeviceType;

/* One key data event. Engines before 2021 do not know it; newer ones read device_type only
 * when struct_size says it is there. */
typedef struct {
  size_t struct_size; /* sizeof(FlutterKeyEvent) */
  double timestamp;   /* microseconds on the engine clock (FlutterEngineGetCurrentTime / 1000) */
  FlutterKeyEventType type;
  uint64_t physical;     /* USB HID usage of the key; 0 only in the empty event */
  uint64_t logical;      /* the framework's logical key id; 0 only in the empty event */
  const char* character; /* UTF-8, null for up events and keys that type nothing */
  bool synthesized;      /* no native event caused it */
  FlutterKeyEventDeviceType device_type;
} FlutterKeyEvent;

/* Called once per key event, on the platform thread, possibly after the send returned. */
typedef void (*FlutterKeyEventCallback)(bool /* handled */, void* /* user data */);

/* Semantics: the application's description of its widgets for assistive technologies. */
typedef enum {
  kFlutterSemanticsActionTap = 1 << 0,
  kFlutterSemanticsActionLongPress = 1 << 1,
  kFlutterSemanticsActionScrollLeft = 1 << 2,
  kFlutterSemanticsActionScrollRight = 1 << 3,
  kFlutterSemanticsActionScrollUp = 1 << 4,
  kFlutterSemanticsActionScrollDown = 1 << 5,
  kFlutterSemanticsActionIncrease = 1 << 6,
  kFlutterSemanticsActionDecrease = 1 << 7,
  kFlutterSemanticsActionShowOnScreen = 1 << 8,
  kFlutterSemanticsActionMoveCursorForwardByCharacter = 1 << 9,
  kFlutterSemanticsActionMoveCursorBackwardByCharacter = 1 << 10,
  kFlutterSemanticsActionSetSelection = 1 << 11,
  kFlutterSemanticsActionCopy = 1 << 12,
  kFlutterSemanticsActionCut = 1 << 13,
  kFlutterSemanticsActionPaste = 1 << 14,
  kFlutterSemanticsActionDidGainAccessibilityFocus = 1 << 15,
  kFlutterSemanticsActionDidLoseAccessibilityFocus = 1 << 16,
  kFlutterSemanticsActionCustomAction = 1 << 17,
  kFlutterSemanticsActionDismiss = 1 << 18,
  kFlutterSemanticsActionMoveCursorForwardByWord = 1 << 19,
  kFlutterSemanticsActionMoveCursorBackwardByWord = 1 << 20,
  kFlutterSemanticsActionSetText = 1 << 21,
  kFlutterSemanticsActionFocus = 1 << 22,
  kFlutterSemanticsActionScrollToOffset = 1 << 23,
} FlutterSemanticsAction;

typedef enum {
  kFlutterSemanticsFlagHasCheckedState = 1 << 0,
  kFlutterSemanticsFlagIsChecked = 1 << 1,
  kFlutterSemanticsFlagIsSelected = 1 << 2,
  kFlutterSemanticsFlagIsButton = 1 << 3,
  kFlutterSemanticsFlagIsTextField = 1 << 4,
  kFlutterSemanticsFlagIsFocused = 1 << 5,
  kFlutterSemanticsFlagHasEnabledState = 1 << 6,
  kFlutterSemanticsFlagIsEnabled = 1 << 7,
  kFlutterSemanticsFlagIsInMutuallyExclusiveGroup = 1 << 8,
  kFlutterSemanticsFlagIsHeader = 1 << 9,
  kFlutterSemanticsFlagIsObscured = 1 << 10,
  kFlutterSemanticsFlagScopesRoute = 1 << 11,
  kFlutterSemanticsFlagNamesRoute = 1 << 12,
  kFlutterSemanticsFlagIsHidden = 1 << 13,
  kFlutterSemanticsFlagIsImage = 1 << 14,
  kFlutterSemanticsFlagIsLiveRegion = 1 << 15,
  kFlutterSemanticsFlagHasToggledState = 1 << 16,
  kFlutterSemanticsFlagIsToggled = 1 << 17,
  kFlutterSemanticsFlagHasImplicitScrolling = 1 << 18,
  kFlutterSemanticsFlagIsMultiline = 1 << 19,
  kFlutterSemanticsFlagIsReadOnly = 1 << 20,
  kFlutterSemanticsFlagIsFocusable = 1 << 21,
  kFlutterSemanticsFlagIsLink = 1 << 22,
  kFlutterSemanticsFlagIsSlider = 1 << 23,
  kFlutterSemanticsFlagIsKeyboardKey = 1 << 24,
  kFlutterSemanticsFlagIsCheckStateMixed = 1 << 25,
  kFlutterSemanticsFlagHasExpandedState = 1 << 26,
  kFlutterSemanticsFlagIsExpanded = 1 << 27,
  kFlutterSemanticsFlagHasSelectedState = 1 << 28,
} FlutterSemanticsFlag;

typedef enum {
  kFlutterTextDirectionUnknown = 0,
  kFlutterTextDirectionRTL = 1,
  kFlutterTextDirectionLTR = 2,
} FlutterTextDirection;

typedef struct {
  double left;
  double top;
  double right;
  double bottom;
} FlutterRect;

/* One node of the semantics tree, filled by the engine. Engines before the tooltip field
 * hand a struct_size of 280; read `tooltip` only when struct_size covers it. */
typedef struct {
  size_t struct_size;
  int32_t id;
  FlutterSemanticsFlag flags;
  FlutterSemanticsAction actions;
  int32_t text_selection_base;
  int32_t text_selection_extent;
  int32_t scroll_child_count;
  int32_t scroll_index;
  double scroll_position;
  double scroll_extent_max;
  double scroll_extent_min;
  double elevation;
  double thickness;
  const char* label;
  const char* hint;
  const char* value;
  const char* increased_value;
  const char* decreased_value;
  FlutterTextDirection text_direction;
  FlutterRect rect;                 /* in the node's own coordinates */
  FlutterTransformation transform;  /* node to parent */
  size_t child_count;
  const int32_t* children_in_traversal_order;
  const int32_t* children_in_hit_test_order;
  size_t custom_accessibility_actions_count;
  const int32_t* custom_accessibility_actions;
  int64_t platform_view_id; /* -1: none */
  const char* tooltip;
} FlutterSemanticsNode;

typedef struct {
  size_t struct_size;
  int32_t id;
  FlutterSemanticsAction override_action;
  const char* label;
  const char* hint;
} FlutterSemanticsCustomAction;

/* The id of the record that ends a batch of node or custom-action updates. */
FLUTTER_EXPORT extern const int32_t kFlutterSemanticsNodeIdBatchEnd;
FLUTTER_EXPORT extern const int32_t kFlutterSemanticsCustomActionIdBatchEnd;

/* Called on the platform thread, one record per call; a record with the batch-end id closes
 * a batch. */
typedef void (*FlutterUpdateSemanticsNodeCallback)(const FlutterSemanticsNode* /* node */,
                                                   void* /* user data */);
typedef void (*FlutterUpdateSemanticsCustomActionCallback)(
    const FlutterSemanticsCustomAction* /* action */, void* /* user data */);
typedef void (*VsyncCallback)(void* /* user data */, intptr_t /* baton */);
typedef struct _FlutterCompositor FlutterCompositor;

typedef struct {
  size_t struct_size; /* sizeof(FlutterProjectArgs) */
  const char* assets_path;
  const char* main_path__unused__;
  const char* packages_path__unused__;
  const char* icu_data_path;
  int command_line_argc;
  const char* const* command_line_argv;
  FlutterPlatformMessageCallback platform_message_callback;
  const uint8_t* vm_snapshot_data;
  size_t vm_snapshot_data_size;
  const uint8_t* vm_snapshot_instructions;
  size_t vm_snapshot_instructions_size;
  const uint8_t* isolate_snapshot_data;
  size_t isolate_snapshot_data_size;
  const uint8_t* isolate_snapshot_instructions;
  size_t isolate_snapshot_instructions_size;
  VoidCallback root_isolate_create_callback;
  FlutterUpdateSemanticsNodeCallback update_semantics_node_callback;
  FlutterUpdateSemanticsCustomActionCallback update_semantics_custom_action_callback;
  const char* persistent_cache_path;
  bool is_persistent_cache_read_only;
  VsyncCallback vsync_callback;
  const char* custom_dart_entrypoint;
  const FlutterCustomTaskRunners* custom_task_runners;
  bool shutdown_dart_vm_when_done;
  const FlutterCompositor* compositor;
  int64_t dart_old_gen_heap_size;
} FlutterProjectArgs;

FLUTTER_EXPORT FlutterEngineResult FlutterEngineRun(size_t version,
                                                    const FlutterRendererConfig* config,
                                                    const FlutterProjectArgs* args,
                                                    void* user_data,
                                                    FlutterEngine* engine_out);

FLUTTER_EXPORT FlutterEngineResult FlutterEngineShutdown(FlutterEngine engine);

FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendWindowMetricsEvent(
    FlutterEngine engine, const FlutterWindowMetricsEvent* event);

FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendPointerEvent(
    FlutterEngine engine, const FlutterPointerEvent* events, size_t events_count);

/* May be called from any thread. */
FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendPlatformMessage(
    FlutterEngine engine, const FlutterPlatformMessage* message);

FLUTTER_EXPORT FlutterEngineResult FlutterPlatformMessageCreateResponseHandle(
    FlutterEngine engine, FlutterDataCallback data_callback, void* user_data,
    FlutterPlatformMessageResponseHandle** response_out);

FLUTTER_EXPORT FlutterEngineResult FlutterPlatformMessageReleaseResponseHandle(
    FlutterEngine engine, FlutterPlatformMessageResponseHandle* response);

/* Platform thread only; each handle is answered once. */
FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendPlatformMessageResponse(
    FlutterEngine engine, const FlutterPlatformMessageResponseHandle* handle,
    const uint8_t* data, size_t data_length);

FLUTTER_EXPORT FlutterEngineResult FlutterEngineRegisterExternalTexture(
    FlutterEngine engine, int64_t texture_identifier);

FLUTTER_EXPORT FlutterEngineResult FlutterEngineUnregisterExternalTexture(
    FlutterEngine engine, int64_t texture_identifier);

FLUTTER_EXPORT FlutterEngineResult FlutterEngineMarkExternalTextureFrameAvailable(
    FlutterEngine engine, int64_t texture_identifier);

/* The engine clock, in nanoseconds; the clock of the target times of posted tasks.
 * Any thread. */
FLUTTER_EXPORT uint64_t FlutterEngineGetCurrentTime(void);

/* On the thread for which the task runner's runs-on-current-thread callback is true. */
FLUTTER_EXPORT FlutterEngineResult FlutterEngineRunTask(FlutterEngine engine,
                                                        const FlutterTask* task);

FLUTTER_EXPORT FlutterEngineResult FlutterEngineUpdateLocales(FlutterEngine engine,
                                                              const FlutterLocale** locales,
                                                              size_t locales_count);

FLUTTER_EXPORT bool FlutterEngineRunsAOTCompiledDartCode(void);

/* Since 2021; older engine libraries do not export it, so the host looks it up at run time
 * (FlutterEngineSendKeyEventFnPtr) instead of linking against it. Platform thread. */
FLUTTER_EXPORT FlutterEngineResult FlutterEngineSendKeyEvent(FlutterEngine engine,
                                                             const FlutterKeyEvent* event,
                                                             FlutterKeyEventCallback callback,
                                                             void* user_data);
typedef FlutterEngineResult (*FlutterEngineSendKeyEventFnPtr)(FlutterEngine engine,
                                                              const FlutterKeyEvent* event,
                                                              FlutterKeyEventCallback callback,
                                                              void* user_data);

/* Platform thread. While enabled the engine sends the semantics tree through the project
 * args' callbacks. */
FLUTTER_EXPORT FlutterEngineResult FlutterEngineUpdateSemanticsEnabled(FlutterEngine engine,
                                                                       bool enabled);

/* Platform thread. `data` is a standard-codec message for actions that carry an argument,
 * else null with a length of 0. */
FLUTTER_EXPORT FlutterEngineResult FlutterEngineDispatchSemanticsAction(
    FlutterEngine engine, uint64_t node_id, FlutterSemanticsAction action, const uint8_t* data,
    size_t data_length);

#if defined(__cplusplus)
} /* extern "C" */

static_assert(sizeof(FlutterProjectArgs) == 216, "FlutterProjectArgs ABI");
static_assert(sizeof(FlutterOpenGLRendererConfig) == 80, "FlutterOpenGLRendererConfig ABI");
static_assert(sizeof(FlutterTaskRunnerDescription) == 40, "FlutterTaskRunnerDescription ABI");
static_assert(sizeof(FlutterCustomTaskRunners) == 24, "FlutterCustomTaskRunners ABI");
static_assert(sizeof(FlutterPointerEvent) == 80, "FlutterPointerEvent ABI");
static_assert(sizeof(FlutterWindowMetricsEvent) == 32, "FlutterWindowMetricsEvent ABI");
static_assert(sizeof(FlutterLocale) == 40, "FlutterLocale ABI");
static_assert(sizeof(FlutterPlatformMessage) == 40, "FlutterPlatformMessage ABI");
static_assert(sizeof(FlutterTask) == 16, "FlutterTask ABI");
static_assert(sizeof(FlutterKeyEvent) == 56, "FlutterKeyEvent ABI");
static_assert(offsetof(FlutterKeyEvent, timestamp) == 8, "FlutterKeyEvent ABI");
static_assert(offsetof(FlutterKeyEvent, type) == 16, "FlutterKeyEvent ABI");
static_assert(offsetof(FlutterKeyEvent, physical) == 24, "FlutterKeyEvent ABI");
static_assert(offsetof(FlutterKeyEvent, logical) == 32, "FlutterKeyEvent ABI");
static_assert(offsetof(FlutterKeyEvent, character) == 40, "FlutterKeyEvent ABI");
static_assert(offsetof(FlutterKeyEvent, synthesized) == 48, "FlutterKeyEvent ABI");
static_assert(offsetof(FlutterKeyEvent, device_type) == 52, "FlutterKeyEvent ABI");
static_assert(sizeof(FlutterSemanticsNode) == 288, "FlutterSemanticsNode ABI");
static_assert(offsetof(FlutterSemanticsNode, id) == 8);
static_assert(offsetof(FlutterSemanticsNode, flags) == 12);
static_assert(offsetof(FlutterSemanticsNode, actions) == 16);
static_assert(offsetof(FlutterSemanticsNode, text_selection_base) == 20);
static_assert(offsetof(FlutterSemanticsNode, text_selection_extent) == 24);
static_assert(offsetof(FlutterSemanticsNode, scroll_child_count) == 28);
static_assert(offsetof(FlutterSemanticsNode, scroll_index) == 32);
static_assert(offsetof(FlutterSemanticsNode, scroll_position) == 40);
static_assert(offsetof(FlutterSemanticsNode, scroll_extent_max) == 48);
static_assert(offsetof(FlutterSemanticsNode, scroll_extent_min) == 56);
static_assert(offsetof(FlutterSemanticsNode, elevation) == 64);
static_assert(offsetof(FlutterSemanticsNode, thickness) == 72);
static_assert(offsetof(FlutterSemanticsNode, label) == 80);
static_assert(offsetof(FlutterSemanticsNode, hint) == 88);
static_assert(offsetof(FlutterSemanticsNode, value) == 96);
static_assert(offsetof(FlutterSemanticsNode, increased_value) == 104);
static_assert(offsetof(FlutterSemanticsNode, decreased_value) == 112);
static_assert(offsetof(FlutterSemanticsNode, text_direction) == 120);
static_assert(offsetof(FlutterSemanticsNode, rect) == 128);
static_assert(offsetof(FlutterSemanticsNode, transform) == 160);
static_assert(offsetof(FlutterSemanticsNode, child_count) == 232);
static_assert(offsetof(FlutterSemanticsNode, children_in_traversal_order) == 240);
static_assert(offsetof(FlutterSemanticsNode, children_in_hit_test_order) == 248);
static_assert(offsetof(FlutterSemanticsNode, custom_accessibility_actions_count) == 256);
static_assert(offsetof(FlutterSemanticsNode, custom_accessibility_actions) == 264);
static_assert(offsetof(FlutterSemanticsNode, platform_view_id) == 272);
static_assert(offsetof(FlutterSemanticsNode, tooltip) == 280);
static_assert(sizeof(FlutterSemanticsCustomAction) == 32, "FlutterSemanticsCustomAction ABI");
static_assert(offsetof(FlutterSemanticsCustomAction, id) == 8);
static_assert(offsetof(FlutterSemanticsCustomAction, override_action) == 12);
static_assert(offsetof(FlutterSemanticsCustomAction, label) == 16);
static_assert(offsetof(FlutterSemanticsCustomAction, hint) == 24);
static_assert(offsetof(FlutterProjectArgs, update_semantics_node_callback) == 136);
static_assert(offsetof(FlutterProjectArgs, update_semantics_custom_action_callback) == 144);
#endif

#endif /* FERROWIND_EMBEDDER_EMBEDDER_API_H_ */
