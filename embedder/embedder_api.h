/* The engine's embedder C API, as far as this host uses it.
 *
 * Written for this project from the published ABI of the current engine library on x86-64:
 * record layouts, enum values, function names and callback signatures match it so that a
 * real engine library can replace the stand-in engine without a change to the host. Every
 * record the host passes or reads is declared in full at the current layout, and its size
 * and the offsets the host uses are checked below.
 *
 * The engine reads most fields only when `struct_size` covers them, but a few it reads
 * whatever `struct_size` says (the last three callbacks of FlutterOpenGLRendererConfig and
 * the thread priority setter of FlutterCustomTaskRunners): a host must declare them, zero
 * them, and pass the full record. Records the engine fills are read by the host only as far
 * as the engine's `struct_size` goes.
 *
 * Thread safety is the engine's: see each function. The host calls everything except
 * FlutterEngineGetCurrentTime on the main (platform) thread. */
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
  kMetal = 2,
  kVulkan = 3,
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

/* No struct_size: the engine allocates it zeroed and the host fills it whole. */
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
  /* The texture's own size in pixels; 0 means the size the engine asked for. */
  size_t width;
  size_t height;
} FlutterOpenGLTexture;

typedef bool (*TextureFrameCallback)(void* /* user data */, int64_t /* texture identifier */,
                                     size_t /* width */, size_t /* height */,
                                     FlutterOpenGLTexture* /* texture out */);
typedef void* (*ProcResolver)(void* /* user data */, const char* /* name */);

typedef struct {
  uint32_t width;
  uint32_t height;
} FlutterUIntSize;

typedef struct {
  double left;
  double top;
  double right;
  double bottom;
} FlutterRect;

/* Engine-filled, handed to fbo_with_frame_info_callback. */
typedef struct {
  size_t struct_size;
  FlutterUIntSize size; /* the surface wanted */
} FlutterFrameInfo;

typedef struct {
  size_t struct_size;
  size_t num_rects;
  FlutterRect* damage;
} FlutterDamage;

/* Engine-filled, handed to present_with_info. */
typedef struct {
  size_t struct_size;
  uint32_t fbo_id;
  FlutterDamage frame_damage;
  FlutterDamage buffer_damage;
} FlutterPresentInfo;

typedef uint32_t (*UIntFrameInfoCallback)(void* /* user data */,
                                          const FlutterFrameInfo* /* frame info */);
typedef bool (*BoolPresentInfoCallback)(void* /* user data */,
                                        const FlutterPresentInfo* /* present info */);
/* Must write num_rects and damage: the engine hands it an uninitialised record. */
typedef void (*FlutterFrameBufferWithDamageCallback)(void* /* user data */,
                                                     const intptr_t /* fbo id */,
                                                     FlutterDamage* /* existing damage */);

typedef struct {
  size_t struct_size; /* sizeof(FlutterOpenGLRendererConfig): the full 104 bytes */
  BoolCallback make_current;
  BoolCallback clear_current;
  BoolCallback present;
  UIntCallback fbo_callback;
  BoolCallback make_resource_current;
  bool fbo_reset_after_present;
  TransformationCallback surface_transformation;
  ProcResolver gl_proc_resolver;
  TextureFrameCallback gl_external_texture_frame_callback;
  /* The engine reads these three whatever struct_size says, and calls them when non-null:
   * null unless the host implements them. */
  UIntFrameInfoCallback fbo_with_frame_info_callback;
  BoolPresentInfoCallback present_with_info;
  FlutterFrameBufferWithDamageCallback populate_existing_damage;
} FlutterOpenGLRendererConfig;

typedef bool (*SoftwareSurfacePresentCallback)(void* /* user data */,
                                               const void* /* allocation */,
                                               size_t /* row bytes */, size_t /* height */);

typedef struct {
  size_t struct_size;
  SoftwareSurfacePresentCallback surface_present_callback;
} FlutterSoftwareRendererConfig;

/* The other renderers, declared so that the renderer config has its full size; this host
 * never fills them. */
typedef const void* FlutterMetalDeviceHandle;
typedef const void* FlutterMetalCommandQueueHandle;
typedef const void* FlutterMetalTextureHandle;
typedef struct {
  size_t struct_size;
  int64_t texture_id;
  FlutterMetalTextureHandle texture;
  void* user_data;
  VoidCallback destruction_callback;
} FlutterMetalTexture;
typedef struct _FlutterMetalExternalTexture FlutterMetalExternalTexture;
typedef FlutterMetalTexture (*FlutterMetalTextureCallback)(void* /* user data */,
                                                           const FlutterFrameInfo* /* frame */);
typedef bool (*FlutterMetalPresentCallback)(void* /* user data */,
                                            const FlutterMetalTexture* /* texture */);
typedef bool (*FlutterMetalTextureFrameCallback)(void* /* user data */,
                                                 int64_t /* texture identifier */,
                                                 size_t /* width */, size_t /* height */,
                                                 FlutterMetalExternalTexture* /* texture out */);
typedef struct {
  size_t struct_size;
  FlutterMetalDeviceHandle device;
  FlutterMetalCommandQueueHandle present_command_queue;
  FlutterMetalTextureCallback get_next_drawable_callback;
  FlutterMetalPresentCallback present_drawable_callback;
  FlutterMetalTextureFrameCallback external_texture_frame_callback;
} FlutterMetalRendererConfig;

typedef void* FlutterVulkanInstanceHandle;
typedef void* FlutterVulkanPhysicalDeviceHandle;
typedef void* FlutterVulkanDeviceHandle;
typedef void* FlutterVulkanQueueHandle;
typedef uint64_t FlutterVulkanImageHandle;
typedef struct {
  size_t struct_size;
  FlutterVulkanImageHandle image;
  uint32_t format;
} FlutterVulkanImage;
typedef void* (*FlutterVulkanInstanceProcAddressCallback)(void* /* user data */,
                                                          FlutterVulkanInstanceHandle,
                                                          const char* /* name */);
typedef FlutterVulkanImage (*FlutterVulkanImageCallback)(void* /* user data */,
                                                         const FlutterFrameInfo* /* frame */);
typedef bool (*FlutterVulkanPresentCallback)(void* /* user data */,
                                             const FlutterVulkanImage* /* image */);
typedef struct {
  size_t struct_size;
  uint32_t version;
  FlutterVulkanInstanceHandle instance;
  FlutterVulkanPhysicalDeviceHandle physical_device;
  FlutterVulkanDeviceHandle device;
  uint32_t queue_family_index;
  FlutterVulkanQueueHandle queue;
  size_t enabled_instance_extension_count;
  const char** enabled_instance_extensions;
  size_t enabled_device_extension_count;
  const char** enabled_device_extensions;
  FlutterVulkanInstanceProcAddressCallback get_instance_proc_address_callback;
  FlutterVulkanImageCallback get_next_image_callback;
  FlutterVulkanPresentCallback present_image_callback;
} FlutterVulkanRendererConfig;

/* No struct_size: the OpenGL member starts at 8 and ends at 112. */
typedef struct {
  FlutterRendererType type;
  union {
    FlutterOpenGLRendererConfig open_gl;
    FlutterSoftwareRendererConfig software;
    FlutterMetalRendererConfig metal;
    FlutterVulkanRendererConfig vulkan;
  };
} FlutterRendererConfig;

typedef uint64_t FlutterEngineDisplayId;
typedef int64_t FlutterViewId;

typedef struct {
  size_t struct_size; /* sizeof(FlutterWindowMetricsEvent) */
  size_t width;       /* physical pixels */
  size_t height;      /* physical pixels */
  double pixel_ratio; /* physical pixels per logical pixel */
  size_t left;        /* the view's edges on the screen, physical pixels */
  size_t top;
  double physical_view_inset_top; /* obscured bands, physical pixels */
  double physical_view_inset_right;
  double physical_view_inset_bottom;
  double physical_view_inset_left;
  FlutterEngineDisplayId display_id; /* one announced with FlutterEngineNotifyDisplayUpdate */
  FlutterViewId view_id;             /* 0: the implicit view */
} FlutterWindowMetricsEvent;

typedef enum {
  kCancel = 0,
  kUp = 1,
  kDown = 2,
  kMove = 3,
  kAdd = 4,
  kRemove = 5,
  kHover = 6,
  kPanZoomStart = 7,
  kPanZoomUpdate = 8,
  kPanZoomEnd = 9,
} FlutterPointerPhase;

typedef enum {
  kFlutterPointerDeviceKindMouse = 1,
  kFlutterPointerDeviceKindTouch = 2,
  kFlutterPointerDeviceKindStylus = 3,
  kFlutterPointerDeviceKindTrackpad = 4,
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
  kFlutterPointerSignalKindScrollInertiaCancel = 2,
  kFlutterPointerSignalKindScale = 3,
} FlutterPointerSignalKind;

/* In an array the engine steps by each element's struct_size. */
typedef struct {
  size_t struct_size; /* sizeof(FlutterPointerEvent) */
  FlutterPointerPhase phase;
  size_t timestamp; /* microseconds on the engine clock: FlutterEngineGetCurrentTime() / 1000 */
  double x;         /* physical pixels */
  double y;         /* physical pixels */
  int32_t device;
  FlutterPointerSignalKind signal_kind;
  double scroll_delta_x;
  double scroll_delta_y;
  FlutterPointerDeviceKind device_kind;
  int64_t buttons; /* FlutterPointerMouseButtons bits */
  double pan_x;    /* pan and zoom gestures (trackpads) */
  double pan_y;
  double scale;
  double rotation;
  FlutterViewId view_id;
} FlutterPointerEvent;

typedef struct {
  size_t struct_size; /* sizeof(FlutterPlatformMessage) */
  const char* channel;
  const uint8_t* message;
  size_t message_size;
  /* Host to engine: null when no reply is wanted. Engine to host: never null. */
  const FlutterPlatformMessageResponseHandle* response_handle;
} FlutterPlatformMessage;

/* The engine hands every message it delivers a handle of its own: answer each exactly once
 * with FlutterEngineSendPlatformMessageResponse, which frees it. */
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
  VoidCallback destruction_callback; /* the runner is gone; optional */
} FlutterTaskRunnerDescription;

typedef enum {
  kBackground = 0,
  kNormal = 1,
  kDisplay = 2,
  kRaster = 3,
} FlutterThreadPriority;

typedef struct {
  size_t struct_size; /* sizeof(FlutterCustomTaskRunners): the full 40 bytes */
  const FlutterTaskRunnerDescription* platform_task_runner;
  const FlutterTaskRunnerDescription* render_task_runner;
  /* Read whatever struct_size says and called on each thread the engine starts when
   * non-null: null unless the host implements it. */
  void (*thread_priority_setter)(FlutterThreadPriority);
  const FlutterTaskRunnerDescription* ui_task_runner; /* null: an engine thread */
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
  kFlutterSemanticsActionExpand = 1 << 24,
  kFlutterSemanticsActionCollapse = 1 << 25,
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
  kFlutterSemanticsFlagHasRequiredState = 1 << 29,
  kFlutterSemanticsFlagIsRequired = 1 << 30,
} FlutterSemanticsFlag;

typedef enum {
  kFlutterTextDirectionUnknown = 0,
  kFlutterTextDirectionRTL = 1,
  kFlutterTextDirectionLTR = 2,
} FlutterTextDirection;

/* One node of the semantics tree, filled by the engine, as the node callback receives it.
 * Engines before the tooltip field hand a struct_size of 280, later ones 288 and, with the
 * heading level, 296: read nothing past struct_size. */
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
  int32_t heading_level; /* 0: not a heading */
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
typedef struct _FlutterEngineAOTData* FlutterEngineAOTData;
typedef const FlutterLocale* (*FlutterComputePlatformResolvedLocaleCallback)(
    const FlutterLocale** /* supported locales */, size_t /* count */);
typedef void (*FlutterLogMessageCallback)(const char* /* tag */, const char* /* message */,
                                          void* /* user data */);
typedef void (*OnPreEngineRestartCallback)(void* /* user data */);
/* The deprecated whole-update semantics sink and the channel callback; this host leaves
 * them null, so their records stay incomplete here. */
typedef struct _FlutterSemanticsUpdate FlutterSemanticsUpdate;
typedef struct _FlutterChannelUpdate FlutterChannelUpdate;

/* The current whole-update semantics records. The engine fills them; they are valid only
 * during the callback, and the host reads each only as far as its struct_size goes. */
typedef enum {
  kFlutterCheckStateNone = 0,
  kFlutterCheckStateTrue = 1,
  kFlutterCheckStateFalse = 2,
  kFlutterCheckStateMixed = 3,
} FlutterCheckState;

typedef enum {
  kFlutterTristateNone = 0,
  kFlutterTristateTrue = 1,
  kFlutterTristateFalse = 2,
} FlutterTristate;

/* The node's flags as the current engine describes them: a state that is "none" is one the
 * node does not have at all (a focused state of none: not focusable). */
typedef struct {
  size_t struct_size;
  FlutterCheckState is_checked;
  FlutterTristate is_selected;
  FlutterTristate is_enabled;
  FlutterTristate is_toggled;
  FlutterTristate is_expanded;
  FlutterTristate is_required;
  FlutterTristate is_focused;
  bool is_button;
  bool is_text_field;
  bool is_in_mutually_exclusive_group;
  bool is_header;
  bool is_obscured;
  bool scopes_route;
  bool names_route;
  bool is_hidden;
  bool is_image;
  bool is_live_region;
  bool has_implicit_scrolling;
  bool is_multiline;
  bool is_read_only;
  bool is_link;
  bool is_slider;
  bool is_keyboard_key;
  bool is_accessibility_focus_blocked;
} FlutterSemanticsFlags;

/* Spans of a text with a speech attribute; the host reads none of them. */
typedef struct _FlutterStringAttribute FlutterStringAttribute;

typedef struct {
  size_t struct_size; /* the engine's; nothing past it is read */
  int32_t id;
  FlutterSemanticsFlag flags__deprecated__;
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
  FlutterRect rect;
  FlutterTransformation transform;
  size_t child_count;
  const int32_t* children_in_traversal_order;
  const int32_t* children_in_hit_test_order;
  size_t custom_accessibility_actions_count;
  const int32_t* custom_accessibility_actions;
  int64_t platform_view_id;
  const char* tooltip;
  size_t label_attribute_count;
  const FlutterStringAttribute** label_attributes;
  size_t hint_attribute_count;
  const FlutterStringAttribute** hint_attributes;
  size_t value_attribute_count;
  const FlutterStringAttribute** value_attributes;
  size_t increased_value_attribute_count;
  const FlutterStringAttribute** increased_value_attributes;
  size_t decreased_value_attribute_count;
  const FlutterStringAttribute** decreased_value_attributes;
  FlutterSemanticsFlags* flags2; /* preferred over flags__deprecated__ where present */
  int32_t heading_level;         /* 0: not a heading */
  const char* identifier;        /* for test tools, never spoken */
} FlutterSemanticsNode2;

typedef struct {
  size_t struct_size;
  int32_t id;
  FlutterSemanticsAction override_action;
  const char* label;
  const char* hint;
} FlutterSemanticsCustomAction2;

typedef struct _FlutterSemanticsUpdate2 {
  size_t struct_size;
  size_t node_count;
  FlutterSemanticsNode2** nodes;
  size_t custom_action_count;
  FlutterSemanticsCustomAction2** custom_actions;
  FlutterViewId view_id;
} FlutterSemanticsUpdate2;

/* The framework asks the host to move the focus (out of the view, for example). */
typedef struct _FlutterViewFocusChangeRequest FlutterViewFocusChangeRequest;
typedef void (*FlutterUpdateSemanticsCallback)(const FlutterSemanticsUpdate* /* update */,
                                               void* /* user data */);
typedef void (*FlutterUpdateSemanticsCallback2)(const FlutterSemanticsUpdate2* /* update */,
                                                void* /* user data */);
typedef void (*FlutterChannelUpdateCallback)(const FlutterChannelUpdate* /* update */,
                                             void* /* user data */);
typedef void (*FlutterViewFocusChangeRequestCallback)(
    const FlutterViewFocusChangeRequest* /* request */, void* /* user data */);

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
  FlutterEngineAOTData aot_data;
  FlutterComputePlatformResolvedLocaleCallback compute_platform_resolved_locale_callback;
  int dart_entrypoint_argc;
  const char* const* dart_entrypoint_argv;
  FlutterLogMessageCallback log_message_callback;
  const char* log_tag;
  OnPreEngineRestartCallback on_pre_engine_restart_callback;
  /* At most one of the three semantics groups (this, the next, the node and custom-action
   * pair above) may be set, or the engine refuses to start. */
  FlutterUpdateSemanticsCallback update_semantics_callback;
  FlutterUpdateSemanticsCallback2 update_semantics_callback2;
  FlutterChannelUpdateCallback channel_update_callback;
  FlutterViewFocusChangeRequestCallback view_focus_change_request_callback;
  int64_t engine_id;
} FlutterProjectArgs;

/* One display (monitor). In an array the engine steps by struct_size, but its check for
 * duplicate ids steps by the full 56 bytes: pass full records. */
typedef struct {
  size_t struct_size; /* sizeof(FlutterEngineDisplay) */
  FlutterEngineDisplayId display_id;
  bool single_display; /* true: the only display, its id ignored; only with one record */
  double refresh_rate; /* frames per second; 0 if unknown */
  size_t width;        /* physical pixels */
  size_t height;
  double device_pixel_ratio;
} FlutterEngineDisplay;

typedef enum {
  /* The only kind the engine accepts: the array replaces every display known before. */
  kFlutterEngineDisplaysUpdateTypeStartup = 0,
  kFlutterEngineDisplaysUpdateTypeCount = 1,
} FlutterEngineDisplaysUpdateType;

typedef enum {
  kUnfocused = 0,
  kFocused = 1,
} FlutterViewFocusState;

typedef enum {
  kUndefined = 0,
  kForward = 1,
  kBackward = 2,
} FlutterViewFocusDirection;

typedef struct {
  size_t struct_size; /* must cover direction */
  FlutterViewId view_id;
  FlutterViewFocusState state;
  FlutterViewFocusDirection direction;
} FlutterViewFocusEvent;

/* Engine-filled, valid during the callback only; read as far as its struct_size goes. */
struct _FlutterViewFocusChangeRequest {
  size_t struct_size;
  FlutterViewId view_id;
  FlutterViewFocusState state;
  FlutterViewFocusDirection direction;
};

/* Ahead-of-time code handed to the engine as data, instead of a command-line switch. */
typedef enum {
  kFlutterEngineAOTDataSourceTypeElfPath = 0,
} FlutterEngineAOTDataSourceType;

typedef struct {
  FlutterEngineAOTDataSourceType type;
  union {
    const char* elf_path; /* absolute path of the ELF library (libapp.so) */
  };
} FlutterEngineAOTDataSource;

/* One semantics action for a node of one view. */
typedef struct {
  size_t struct_size; /* sizeof(FlutterSendSemanticsActionInfo) */
  FlutterViewId view_id;
  uint64_t node_id;
  FlutterSemanticsAction action;
  const uint8_t* data; /* a standard-codec message, or null with a length of 0 */
  size_t data_length;
} FlutterSendSemanticsActionInfo;

typedef enum {
  kFlutterAccessibilityFeatureAccessibleNavigation = 1 << 0,
  kFlutterAccessibilityFeatureInvertColors = 1 << 1,
  kFlutterAccessibilityFeatureDisableAnimations = 1 << 2,
  kFlutterAccessibilityFeatureBoldText = 1 << 3,
  kFlutterAccessibilityFeatureReduceMotion = 1 << 4,
  kFlutterAccessibilityFeatureHighContrast = 1 << 5,
  kFlutterAccessibilityFeatureOnOffSwitchLabels = 1 << 6,
  kFlutterAccessibilityFeatureNoAnnounce = 1 << 7,
  kFlutterAccessibilityFeatureNoAutoPlayAnimatedImages = 1 << 8,
  kFlutterAccessibilityFeatureNoAutoPlayVideoPreviews = 1 << 9,
  kFlutterAccessibilityFeatureNonBlinkingCursor = 1 << 10,
} FlutterAccessibilityFeature;

/* Views, only to tell a current engine from an older one (which lacks FlutterEngineAddView);
 * this host shows the implicit view alone. */
typedef struct _FlutterAddViewInfo FlutterAddViewInfo;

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

/* The calls below are looked up at run time in the engine library (older libraries lack
 * them; linking against them would keep such a library from loading). Platform thread. */
typedef FlutterEngineResult (*FlutterEngineNotifyDisplayUpdateFnPtr)(
    FlutterEngine engine, FlutterEngineDisplaysUpdateType update_type,
    const FlutterEngineDisplay* displays, size_t display_count);
typedef FlutterEngineResult (*FlutterEngineSendViewFocusEventFnPtr)(
    FlutterEngine engine, const FlutterViewFocusEvent* event);
typedef FlutterEngineResult (*FlutterEngineUpdateAccessibilityFeaturesFnPtr)(
    FlutterEngine engine, FlutterAccessibilityFeature features);
typedef FlutterEngineResult (*FlutterEngineAddViewFnPtr)(FlutterEngine engine,
                                                         const FlutterAddViewInfo* info);
/* Current engines: semantics actions per view (replacing
 * FlutterEngineDispatchSemanticsAction), and ahead-of-time code as data. CreateAOTData is
 * called before the engine starts, CollectAOTData once it has been shut down. */
typedef FlutterEngineResult (*FlutterEngineSendSemanticsActionFnPtr)(
    FlutterEngine engine, const FlutterSendSemanticsActionInfo* info);
typedef FlutterEngineResult (*FlutterEngineCreateAOTDataFnPtr)(
    const FlutterEngineAOTDataSource* source, FlutterEngineAOTData* data_out);
typedef FlutterEngineResult (*FlutterEngineCollectAOTDataFnPtr)(FlutterEngineAOTData data);
/* The callback runs once after the next frame has been presented (the engine calls it on its
 * render thread). */
typedef FlutterEngineResult (*FlutterEngineSetNextFrameCallbackFnPtr)(FlutterEngine engine,
                                                                      VoidCallback callback,
                                                                      void* user_data);
/* Any thread: the callback runs on the render thread after the work already posted there. */
typedef FlutterEngineResult (*FlutterEnginePostRenderThreadTaskFnPtr)(FlutterEngine engine,
                                                                      VoidCallback callback,
                                                                      void* user_data);

#if defined(__cplusplus)
} /* extern "C" */

#define FERROWIND_ABI(record, size) static_assert(sizeof(record) == (size), #record " size")
#define FERROWIND_AT(record, field, offset) \
  static_assert(offsetof(record, field) == (offset), #record "." #field " offset")

FERROWIND_ABI(FlutterProjectArgs, 312);
FERROWIND_AT(FlutterProjectArgs, assets_path, 8);
FERROWIND_AT(FlutterProjectArgs, icu_data_path, 32);
FERROWIND_AT(FlutterProjectArgs, command_line_argc, 40);
FERROWIND_AT(FlutterProjectArgs, command_line_argv, 48);
FERROWIND_AT(FlutterProjectArgs, platform_message_callback, 56);
FERROWIND_AT(FlutterProjectArgs, update_semantics_node_callback, 136);
FERROWIND_AT(FlutterProjectArgs, update_semantics_custom_action_callback, 144);
FERROWIND_AT(FlutterProjectArgs, custom_task_runners, 184);
FERROWIND_AT(FlutterProjectArgs, dart_old_gen_heap_size, 208);
FERROWIND_AT(FlutterProjectArgs, update_semantics_callback2, 280);
FERROWIND_AT(FlutterProjectArgs, engine_id, 304);
FERROWIND_ABI(FlutterRendererConfig, 120);
FERROWIND_AT(FlutterRendererConfig, open_gl, 8);
FERROWIND_ABI(FlutterOpenGLRendererConfig, 104);
FERROWIND_AT(FlutterOpenGLRendererConfig, make_current, 8);
FERROWIND_AT(FlutterOpenGLRendererConfig, clear_current, 16);
FERROWIND_AT(FlutterOpenGLRendererConfig, present, 24);
FERROWIND_AT(FlutterOpenGLRendererConfig, fbo_callback, 32);
FERROWIND_AT(FlutterOpenGLRendererConfig, make_resource_current, 40);
FERROWIND_AT(FlutterOpenGLRendererConfig, fbo_reset_after_present, 48);
FERROWIND_AT(FlutterOpenGLRendererConfig, surface_transformation, 56);
FERROWIND_AT(FlutterOpenGLRendererConfig, gl_proc_resolver, 64);
FERROWIND_AT(FlutterOpenGLRendererConfig, gl_external_texture_frame_callback, 72);
FERROWIND_AT(FlutterOpenGLRendererConfig, fbo_with_frame_info_callback, 80);
FERROWIND_AT(FlutterOpenGLRendererConfig, present_with_info, 88);
FERROWIND_AT(FlutterOpenGLRendererConfig, populate_existing_damage, 96);
FERROWIND_ABI(FlutterSoftwareRendererConfig, 16);
FERROWIND_ABI(FlutterMetalRendererConfig, 48);
FERROWIND_ABI(FlutterVulkanRendererConfig, 112);
FERROWIND_ABI(FlutterFrameInfo, 16);
FERROWIND_ABI(FlutterDamage, 24);
FERROWIND_ABI(FlutterPresentInfo, 64);
FERROWIND_AT(FlutterPresentInfo, buffer_damage, 40);
FERROWIND_ABI(FlutterOpenGLTexture, 48);
FERROWIND_AT(FlutterOpenGLTexture, name, 4);
FERROWIND_AT(FlutterOpenGLTexture, format, 8);
FERROWIND_AT(FlutterOpenGLTexture, width, 32);
FERROWIND_AT(FlutterOpenGLTexture, height, 40);
FERROWIND_ABI(FlutterTaskRunnerDescription, 48);
FERROWIND_AT(FlutterTaskRunnerDescription, user_data, 8);
FERROWIND_AT(FlutterTaskRunnerDescription, runs_task_on_current_thread_callback, 16);
FERROWIND_AT(FlutterTaskRunnerDescription, post_task_callback, 24);
FERROWIND_AT(FlutterTaskRunnerDescription, identifier, 32);
FERROWIND_ABI(FlutterCustomTaskRunners, 40);
FERROWIND_AT(FlutterCustomTaskRunners, platform_task_runner, 8);
FERROWIND_AT(FlutterCustomTaskRunners, render_task_runner, 16);
FERROWIND_AT(FlutterCustomTaskRunners, thread_priority_setter, 24);
FERROWIND_AT(FlutterCustomTaskRunners, ui_task_runner, 32);
FERROWIND_ABI(FlutterWindowMetricsEvent, 96);
FERROWIND_AT(FlutterWindowMetricsEvent, width, 8);
FERROWIND_AT(FlutterWindowMetricsEvent, height, 16);
FERROWIND_AT(FlutterWindowMetricsEvent, pixel_ratio, 24);
FERROWIND_AT(FlutterWindowMetricsEvent, display_id, 80);
FERROWIND_AT(FlutterWindowMetricsEvent, view_id, 88);
FERROWIND_ABI(FlutterPointerEvent, 120);
FERROWIND_AT(FlutterPointerEvent, phase, 8);
FERROWIND_AT(FlutterPointerEvent, timestamp, 16);
FERROWIND_AT(FlutterPointerEvent, x, 24);
FERROWIND_AT(FlutterPointerEvent, y, 32);
FERROWIND_AT(FlutterPointerEvent, device, 40);
FERROWIND_AT(FlutterPointerEvent, signal_kind, 44);
FERROWIND_AT(FlutterPointerEvent, scroll_delta_x, 48);
FERROWIND_AT(FlutterPointerEvent, scroll_delta_y, 56);
FERROWIND_AT(FlutterPointerEvent, device_kind, 64);
FERROWIND_AT(FlutterPointerEvent, buttons, 72);
FERROWIND_AT(FlutterPointerEvent, view_id, 112);
FERROWIND_ABI(FlutterLocale, 40);
FERROWIND_AT(FlutterLocale, language_code, 8);
FERROWIND_AT(FlutterLocale, country_code, 16);
FERROWIND_AT(FlutterLocale, script_code, 24);
FERROWIND_AT(FlutterLocale, variant_code, 32);
FERROWIND_ABI(FlutterPlatformMessage, 40);
FERROWIND_AT(FlutterPlatformMessage, channel, 8);
FERROWIND_AT(FlutterPlatformMessage, message, 16);
FERROWIND_AT(FlutterPlatformMessage, message_size, 24);
FERROWIND_AT(FlutterPlatformMessage, response_handle, 32);
FERROWIND_ABI(FlutterTask, 16);
FERROWIND_AT(FlutterTask, task, 8);
FERROWIND_ABI(FlutterKeyEvent, 56);
FERROWIND_AT(FlutterKeyEvent, timestamp, 8);
FERROWIND_AT(FlutterKeyEvent, type, 16);
FERROWIND_AT(FlutterKeyEvent, physical, 24);
FERROWIND_AT(FlutterKeyEvent, logical, 32);
FERROWIND_AT(FlutterKeyEvent, character, 40);
FERROWIND_AT(FlutterKeyEvent, synthesized, 48);
FERROWIND_AT(FlutterKeyEvent, device_type, 52);
FERROWIND_ABI(FlutterEngineDisplay, 56);
FERROWIND_AT(FlutterEngineDisplay, display_id, 8);
FERROWIND_AT(FlutterEngineDisplay, single_display, 16);
FERROWIND_AT(FlutterEngineDisplay, refresh_rate, 24);
FERROWIND_AT(FlutterEngineDisplay, width, 32);
FERROWIND_AT(FlutterEngineDisplay, height, 40);
FERROWIND_AT(FlutterEngineDisplay, device_pixel_ratio, 48);
FERROWIND_ABI(FlutterViewFocusEvent, 24);
FERROWIND_AT(FlutterViewFocusEvent, view_id, 8);
FERROWIND_AT(FlutterViewFocusEvent, state, 16);
FERROWIND_AT(FlutterViewFocusEvent, direction, 20);
static_assert(sizeof(FlutterSemanticsNode) == 296, "FlutterSemanticsNode ABI");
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
static_assert(offsetof(FlutterSemanticsNode, heading_level) == 288);
static_assert(sizeof(FlutterSemanticsCustomAction) == 32, "FlutterSemanticsCustomAction ABI");
static_assert(offsetof(FlutterSemanticsCustomAction, id) == 8);
static_assert(offsetof(FlutterSemanticsCustomAction, override_action) == 12);
static_assert(offsetof(FlutterSemanticsCustomAction, label) == 16);
static_assert(offsetof(FlutterSemanticsCustomAction, hint) == 24);
FERROWIND_ABI(FlutterSemanticsFlags, 56);
FERROWIND_AT(FlutterSemanticsFlags, is_checked, 8);
FERROWIND_AT(FlutterSemanticsFlags, is_focused, 32);
FERROWIND_AT(FlutterSemanticsFlags, is_button, 36);
FERROWIND_AT(FlutterSemanticsFlags, is_header, 39);
FERROWIND_AT(FlutterSemanticsFlags, is_keyboard_key, 51);
FERROWIND_AT(FlutterSemanticsFlags, is_accessibility_focus_blocked, 52);
FERROWIND_ABI(FlutterSemanticsNode2, 392);
FERROWIND_AT(FlutterSemanticsNode2, flags__deprecated__, 12);
FERROWIND_AT(FlutterSemanticsNode2, label, 80);
FERROWIND_AT(FlutterSemanticsNode2, text_direction, 120);
FERROWIND_AT(FlutterSemanticsNode2, rect, 128);
FERROWIND_AT(FlutterSemanticsNode2, transform, 160);
FERROWIND_AT(FlutterSemanticsNode2, child_count, 232);
FERROWIND_AT(FlutterSemanticsNode2, custom_accessibility_actions, 264);
FERROWIND_AT(FlutterSemanticsNode2, tooltip, 280);
FERROWIND_AT(FlutterSemanticsNode2, label_attribute_count, 288);
FERROWIND_AT(FlutterSemanticsNode2, decreased_value_attributes, 360);
FERROWIND_AT(FlutterSemanticsNode2, flags2, 368);
FERROWIND_AT(FlutterSemanticsNode2, heading_level, 376);
FERROWIND_AT(FlutterSemanticsNode2, identifier, 384);
FERROWIND_ABI(FlutterSemanticsCustomAction2, 32);
FERROWIND_AT(FlutterSemanticsCustomAction2, override_action, 12);
FERROWIND_AT(FlutterSemanticsCustomAction2, label, 16);
FERROWIND_AT(FlutterSemanticsCustomAction2, hint, 24);
FERROWIND_ABI(FlutterSemanticsUpdate2, 48);
FERROWIND_AT(FlutterSemanticsUpdate2, node_count, 8);
FERROWIND_AT(FlutterSemanticsUpdate2, nodes, 16);
FERROWIND_AT(FlutterSemanticsUpdate2, custom_action_count, 24);
FERROWIND_AT(FlutterSemanticsUpdate2, custom_actions, 32);
FERROWIND_AT(FlutterSemanticsUpdate2, view_id, 40);
FERROWIND_ABI(FlutterViewFocusChangeRequest, 24);
FERROWIND_AT(FlutterViewFocusChangeRequest, view_id, 8);
FERROWIND_AT(FlutterViewFocusChangeRequest, state, 16);
FERROWIND_AT(FlutterViewFocusChangeRequest, direction, 20);
FERROWIND_ABI(FlutterEngineAOTDataSource, 16);
FERROWIND_AT(FlutterEngineAOTDataSource, elf_path, 8);
FERROWIND_ABI(FlutterSendSemanticsActionInfo, 48);
FERROWIND_AT(FlutterSendSemanticsActionInfo, view_id, 8);
FERROWIND_AT(FlutterSendSemanticsActionInfo, node_id, 16);
FERROWIND_AT(FlutterSendSemanticsActionInfo, action, 24);
FERROWIND_AT(FlutterSendSemanticsActionInfo, data, 32);
FERROWIND_AT(FlutterSendSemanticsActionInfo, data_length, 40);
FERROWIND_AT(FlutterProjectArgs, aot_data, 216);
FERROWIND_AT(FlutterProjectArgs, compute_platform_resolved_locale_callback, 224);
FERROWIND_AT(FlutterProjectArgs, view_focus_change_request_callback, 296);
#undef FERROWIND_AT
#undef FERROWIND_ABI
#endif

#endif /* FERROWIND_EMBEDDER_EMBEDDER_API_H_ */
