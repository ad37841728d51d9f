// The engine side of the embedder C API: the records, enums and callback types exactly as
// the current engine lays them out on x86-64, declared for the stand-in engine on its own.
//
// The host declares the same API in its own header; the stand-in's engine code never
// includes it, so that a layout mistake on either side shows up as a difference between the
// two instead of being shared by both. Everything here lives in ferrowind::standin, so a test
// may include both headers (as a host does) without a clash; the exported functions are
// defined in embedder_exports.cc with C linkage.
//
// How the engine reads a host record: a field counts only when `struct_size` covers it, else
// it reads as absent (null, 0, false) — except the fields marked "unchecked" below, which
// the engine reads at their offsets whatever `struct_size` says.
//
// Thread safety: declarations only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A checked field of a host record: its value when `struct_size` covers it, else `absent`,
// as the engine reads records of hosts older than itself.
#define STANDIN_FIELD(record, field, absent)                                                  \
  ((record)->struct_size >=                                                                   \
           offsetof(std::remove_pointer_t<decltype(record)>, field) + sizeof((record)->field) \
       ? (record)->field                                                                      \
       : (absent))

namespace ferrowind::standin {

// Typed size_t rather than int, so comparing it with a size_t version number involves no sign or
// width conversion.
inline constexpr size_t kEngineApiVersion = 1;

// The API's C enums are unscoped with an explicit int32_t base, which fixes them at the four bytes
// the record offsets below count on. Being unscoped, their enumerators all land directly in
// ferrowind::standin, so short names such as kSuccess, kUp or kNormal can be used only once across
// the enums here.
enum FlutterEngineResult : int32_t {
  kSuccess = 0,
  kInvalidLibraryVersion = 1,
  kInvalidArguments = 2,
  kInternalInconsistency = 3,
};

// Stored as the type tag of FlutterRendererConfig, where it says which union member the host
// filled. A zeroed config reads as kOpenGL, so the tag alone does not prove that a host chose a
// renderer.
enum FlutterRendererType : int32_t { kOpenGL = 0, kSoftware = 1, kMetal = 2, kVulkan = 3 };

// Opaque handles; the stand-in's handles are numbers it recognises, never dereferenced by
// the host.
using FlutterEngine = struct _FlutterEngine*;
using FlutterTaskRunner = struct _FlutterTaskRunner*;
// Left incomplete here, so this type can be passed only by pointer and no code that sees just this
// header can depend on its size.
struct FlutterPlatformMessageResponseHandle;
struct FlutterAddViewInfo;

using BoolCallback = bool (*)(void*);
using UIntCallback = uint32_t (*)(void*);
using VoidCallback = void (*)(void*);
using ProcResolver = void* (*)(void*, const char*);

// A 3x3 matrix in row order: x' = scaleX*x + skewX*y + transX, y' = skewY*x + scaleY*y + transY,
// and the pers row gives the divisor. The identity has scaleX, scaleY and pers2 at 1 and the rest
// at 0, so a zeroed record is not an identity. Its 72 bytes sit inside the semantics node records,
// so its size also fixes the offsets after them.
struct FlutterTransformation {
  double scaleX, skewX, transX, skewY, scaleY, transY, pers0, pers1, pers2;
};
using TransformationCallback = FlutterTransformation (*)(void*);

// Engine-allocated and zeroed, host-filled; no struct_size.
struct FlutterOpenGLTexture {
  uint32_t target;
  uint32_t name;
  uint32_t format;
  // The three uint32_t members end at byte 12, so four bytes of padding put this pointer at 16 and
  // width at 32.
  void* user_data;
  // Takes a single void*, which is how user_data finds its way back to the host for releasing the
  // texture.
  VoidCallback destruction_callback;
  size_t width;  // 0: the size the engine asked for
  size_t height;
};
using TextureFrameCallback = bool (*)(void*, int64_t, size_t, size_t, FlutterOpenGLTexture*);

// Two 32-bit halves, eight bytes in all, so FlutterFrameInfo is 16 bytes with no padding. Other
// sizes in this API are size_t and must be narrowed before they are stored here.
struct FlutterUIntSize {
  uint32_t width, height;
};
// Holds four edges, not an origin and a size: the width is right - left and the height is bottom -
// top.
struct FlutterRect {
  double left, top, right, bottom;
};
struct FlutterFrameInfo {
  size_t struct_size;
  FlutterUIntSize size;
};
// The rectangles are not stored inline: damage points to num_rects of them, so copying this record
// copies only the pointer and both copies depend on the same array staying alive.
struct FlutterDamage {
  size_t struct_size;
  size_t num_rects;
  FlutterRect* damage;
};
struct FlutterPresentInfo {
  size_t struct_size;
  uint32_t fbo_id;
  // fbo_id ends at 12 and padding moves this to 16. Both damage records are embedded by value at
  // 24 bytes each, so buffer_damage starts at 40 and the whole is 64. Each carries a struct_size
  // of its own, but growing FlutterDamage would still shift buffer_damage.
  FlutterDamage frame_damage;
  FlutterDamage buffer_damage;
};
using UIntFrameInfoCallback = uint32_t (*)(void*, const FlutterFrameInfo*);
using BoolPresentInfoCallback = bool (*)(void*, const FlutterPresentInfo*);
using FlutterFrameBufferWithDamageCallback = void (*)(void*, const intptr_t, FlutterDamage*);

struct FlutterOpenGLRendererConfig {
  size_t struct_size;                                      // 0
  BoolCallback make_current;                               // 8
  BoolCallback clear_current;                              // 16
  BoolCallback present;                                    // 24
  UIntCallback fbo_callback;                               // 32
  BoolCallback make_resource_current;                      // 40
  // A one-byte field followed by seven bytes of padding, since the callback after it needs
  // eight-byte alignment.
  bool fbo_reset_after_present;                            // 48
  TransformationCallback surface_transformation;           // 56
  ProcResolver gl_proc_resolver;                           // 64
  TextureFrameCallback gl_external_texture_frame_callback;  // 72
  // From here on struct_size gives no protection. A record with struct_size 80 covers the texture
  // callback (72 + 8 = 80) and nothing further, yet offsets 80, 88 and 96 are still read, so a
  // host has to supply all 104 bytes with null in the callbacks it does not use.
  UIntFrameInfoCallback fbo_with_frame_info_callback;      // 80, unchecked
  BoolPresentInfoCallback present_with_info;               // 88, unchecked
  FlutterFrameBufferWithDamageCallback populate_existing_damage;  // 96, unchecked
};

struct FlutterSoftwareRendererConfig {
  size_t struct_size;
  // The arguments after the user data are the pixel buffer, the bytes per row and the number of
  // rows. Rows have to be stepped by the byte count, which may exceed width times pixel size.
  bool (*surface_present_callback)(void*, const void*, size_t, size_t);
};

// No struct_size. The Metal and Vulkan members (48 and 112 bytes) are never read by the
// stand-in, which renders with OpenGL only; the byte block keeps the union at its size.
struct FlutterRendererConfig {
  // Decides which union member may be read. It takes four bytes, and the union's eight-byte
  // alignment puts the members at offset 8. With the largest member at 112 bytes the total is 120.
  // STANDIN_FIELD cannot be applied to this record itself, only to a pointer to open_gl or
  // software, which begin with their own struct_size.
  FlutterRendererType type;
  union {
    FlutterOpenGLRendererConfig open_gl;
    FlutterSoftwareRendererConfig software;
    unsigned char metal_or_vulkan[112];
  };
};

using FlutterEngineDisplayId = uint64_t;
using FlutterViewId = int64_t;

struct FlutterWindowMetricsEvent {
  size_t struct_size;
  size_t width;
  size_t height;
  double pixel_ratio;
  size_t left;
  size_t top;
  // The insets run top, right, bottom, left, unlike FlutterRect, which starts at left. All four
  // are doubles, so the compiler cannot catch a swapped pair.
  double physical_view_inset_top;
  double physical_view_inset_right;
  double physical_view_inset_bottom;
  double physical_view_inset_left;
  FlutterEngineDisplayId display_id;  // 80
  // A checked read yields 0 when the record is shorter: with struct_size 88, display_id is covered
  // (80 + 8) but view_id needs 96. A missing view_id therefore looks the same as an explicit view
  // 0.
  int64_t view_id;                    // 88
};

// The numbers cross the ABI, so they may be neither reordered nor reused. A zeroed event has phase
// kCancel.
enum FlutterPointerPhase : int32_t {
  kCancel = 0, kUp = 1, kDown = 2, kMove = 3, kAdd = 4, kRemove = 5, kHover = 6,
  kPanZoomStart = 7, kPanZoomUpdate = 8, kPanZoomEnd = 9,
};
// Starts at 1, so the 0 that an absent device_kind reads as equals none of these enumerators and
// needs a case of its own.
enum FlutterPointerDeviceKind : int32_t {
  kFlutterPointerDeviceKindMouse = 1,
  kFlutterPointerDeviceKindTouch = 2,
  kFlutterPointerDeviceKindStylus = 3,
  kFlutterPointerDeviceKindTrackpad = 4,
};
// Here 0 is a real value, so an event too short to hold signal_kind reads as having no signal.
enum FlutterPointerSignalKind : int32_t {
  kFlutterPointerSignalKindNone = 0,
  kFlutterPointerSignalKindScroll = 1,
  kFlutterPointerSignalKindScrollInertiaCancel = 2,
  kFlutterPointerSignalKindScale = 3,
};

struct FlutterPointerEvent {
  // Walk the array by adding this many bytes to the address, not by indexing with the C++ type. If
  // a host's record is 112 bytes, its second event starts at byte 112, while events[1] would look
  // at byte 120. Such a record also stops just before view_id, which then reads as 0.
  size_t struct_size;  // also the array stride
  FlutterPointerPhase phase;
  size_t timestamp;  // microseconds on the engine clock
  double x;
  double y;
  int32_t device;
  // Shares the eight bytes at 40 to 47 with device, so scroll_delta_x follows at 48 without
  // padding. Widening either one would move every later field.
  FlutterPointerSignalKind signal_kind;
  double scroll_delta_x;
  double scroll_delta_y;
  FlutterPointerDeviceKind device_kind;
  // device_kind ends at 68, so padding puts this at 72. The field is a bit mask, so several
  // buttons can be down in one event.
  int64_t buttons;
  double pan_x;
  double pan_y;
  double scale;
  double rotation;
  FlutterViewId view_id;  // 112
};

// The channel has no length field and so is a null-terminated string, while message is raw bytes
// bounded only by message_size and may contain zero bytes.
struct FlutterPlatformMessage {
  size_t struct_size;
  const char* channel;
  const uint8_t* message;
  size_t message_size;
  const FlutterPlatformMessageResponseHandle* response_handle;
};
using FlutterPlatformMessageCallback = void (*)(const FlutterPlatformMessage*, void*);
using FlutterDataCallback = void (*)(const uint8_t*, size_t, void*);

// Passed by value and without struct_size, so it cannot gain a field without breaking the
// callback's ABI. The uint64_t that follows it in the post callback is a target time in
// nanoseconds, unlike the microseconds of pointer and key events.
struct FlutterTask {
  FlutterTaskRunner runner;
  uint64_t task;
};
using FlutterTaskRunnerPostTaskCallback = void (*)(FlutterTask, uint64_t, void*);

struct FlutterTaskRunnerDescription {
  size_t struct_size;
  void* user_data;
  BoolCallback runs_task_on_current_thread_callback;
  FlutterTaskRunnerPostTaskCallback post_task_callback;
  size_t identifier;
  // At offset 40, so a description with struct_size 40 has every other field, and this one reads
  // as null.
  VoidCallback destruction_callback;
};

// Appears only as the argument of thread_priority_setter below.
enum FlutterThreadPriority : int32_t { kBackground = 0, kNormal = 1, kDisplay = 2, kRaster = 3 };

struct FlutterCustomTaskRunners {
  size_t struct_size;
  const FlutterTaskRunnerDescription* platform_task_runner;
  const FlutterTaskRunnerDescription* render_task_runner;
  // Read whatever struct_size says, so even a host that reports 24 bytes needs 32 readable ones,
  // with null here if it has no setter. The next field is checked again: ui_task_runner counts
  // only from struct_size 40.
  void (*thread_priority_setter)(FlutterThreadPriority);  // 24, unchecked
  const FlutterTaskRunnerDescription* ui_task_runner;     // 32
};

// Four string pointers after the size. Locale lists are passed as arrays of pointers to these
// records, so struct_size is not a stride here.
struct FlutterLocale {
  size_t struct_size;
  const char* language_code;
  const char* country_code;
  const char* script_code;
  const char* variant_code;
};

// Starts at 1, so a zeroed or absent type matches no enumerator.
enum FlutterKeyEventType : int32_t {
  kFlutterKeyEventTypeUp = 1,
  kFlutterKeyEventTypeDown = 2,
  kFlutterKeyEventTypeRepeat = 3,
};
enum FlutterKeyEventDeviceType : int32_t { kFlutterKeyEventDeviceTypeKeyboard = 1 };

struct FlutterKeyEvent {
  size_t struct_size;
  // A double, whereas the pointer event's timestamp is a size_t. The unit is the same, but the
  // bits are not interchangeable.
  double timestamp;  // microseconds on the engine clock
  FlutterKeyEventType type;
  uint64_t physical;
  uint64_t logical;
  const char* character;
  bool synthesized;
  // Sits in what would be tail padding: a record ending at synthesized (49 bytes) also rounds up
  // to 56. A struct_size of 56 therefore passes the check for this field even if the host's record
  // never declared it.
  FlutterKeyEventDeviceType device_type;  // 52
};
using FlutterKeyEventCallback = void (*)(bool, void*);

// Each value is one bit, and a node's actions field holds their union: tap and long press together
// are 1 | 2 = 3. The fixed int32_t base makes such unnamed combinations valid values of the enum,
// but in C++ the | operator yields an int that must be cast back.
enum FlutterSemanticsAction : int32_t {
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
};

// Several states take two bits, one saying that the state applies and one giving its value. For a
// checkbox, 0 means not checkable, 1 (HasCheckedState) unchecked and 3 (with IsChecked) checked,
// so testing IsChecked alone cannot tell unchecked from not checkable.
enum FlutterSemanticsFlag : int32_t {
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
  // The value bit for this one, IsSelected, is far away at bit 2.
  kFlutterSemanticsFlagHasSelectedState = 1 << 28,
  kFlutterSemanticsFlagHasRequiredState = 1 << 29,
  // Bit 30 is the last that fits: the next would be the sign bit of the int32_t.
  kFlutterSemanticsFlagIsRequired = 1 << 30,
};

enum FlutterTextDirection : int32_t {
  kFlutterTextDirectionUnknown = 0,
  kFlutterTextDirectionRTL = 1,
  kFlutterTextDirectionLTR = 2,
};

// The node record of the per-node semantics callback (the older of the engine's two).
struct FlutterSemanticsNode {
  size_t struct_size;
  int32_t id;
  FlutterSemanticsFlag flags;
  FlutterSemanticsAction actions;
  // Five int32_t fields in a row follow flags and actions and end at 36, so padding puts the first
  // double, scroll_position, at 40.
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
  // The length of both child arrays below, which list the same children in two orders.
  size_t child_count;
  const int32_t* children_in_traversal_order;
  const int32_t* children_in_hit_test_order;
  size_t custom_accessibility_actions_count;
  const int32_t* custom_accessibility_actions;
  int64_t platform_view_id;
  const char* tooltip;
  // Directly after tooltip here, at 288. In FlutterSemanticsNode2 that offset holds
  // label_attribute_count, so although the two records agree up to and including tooltip, one must
  // not be read as the other beyond it.
  int32_t heading_level;
};

struct FlutterSemanticsCustomAction {
  size_t struct_size;
  int32_t id;
  FlutterSemanticsAction override_action;
  const char* label;
  const char* hint;
};

// The id of the record that ends a batch of nodes or custom actions.
inline constexpr int32_t kSemanticsBatchEndId = -1;

using FlutterUpdateSemanticsNodeCallback = void (*)(const FlutterSemanticsNode*, void*);
using FlutterUpdateSemanticsCustomActionCallback = void (*)(const FlutterSemanticsCustomAction*,
                                                            void*);
// True is 1 and false is 2, with 0 for no such state. Neither a cast from bool nor a plain truth
// test works: kFlutterCheckStateFalse is nonzero.
enum FlutterCheckState : int32_t {
  kFlutterCheckStateNone = 0,
  kFlutterCheckStateTrue = 1,
  kFlutterCheckStateFalse = 2,
  kFlutterCheckStateMixed = 3,
};
// Same numbering as FlutterCheckState without the mixed value, so false is again nonzero and each
// read has to compare with an enumerator.
enum FlutterTristate : int32_t {
  kFlutterTristateNone = 0,
  kFlutterTristateTrue = 1,
  kFlutterTristateFalse = 2,
};

// The current engine's description of a node's flags, beside the older bit set.
struct FlutterSemanticsFlags {
  size_t struct_size;
  FlutterCheckState is_checked;
  FlutterTristate is_selected;
  FlutterTristate is_enabled;
  FlutterTristate is_toggled;
  FlutterTristate is_expanded;
  FlutterTristate is_required;
  FlutterTristate is_focused;
  // The seven enums end at 36, and from here the flags are single bytes up to offset 52. The
  // record thus has 53 bytes of content rounded up to 56, so up to three more bools could be added
  // without changing sizeof, and struct_size could not reveal them.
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
};

// Never defined here: the nodes hold only arrays of pointers to it, so its layout does not affect
// theirs.
struct FlutterStringAttribute;

// The node record of a whole update (update_semantics_callback2).
struct FlutterSemanticsNode2 {
  size_t struct_size;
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
  // Five pairs of count and array begin here, one for each of label, hint, value, increased_value
  // and decreased_value. They take 16 bytes each, from 288 to 368. Each count belongs only to the
  // array right after it.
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
  // A pointer, not an embedded record, so FlutterSemanticsFlags can grow under its own struct_size
  // without moving heading_level or identifier.
  FlutterSemanticsFlags* flags2;
  int32_t heading_level;
  const char* identifier;
};

// Field for field the same layout as FlutterSemanticsCustomAction, but a distinct type for the
// whole-update path, so the two callbacks cannot be mixed up without a cast.
struct FlutterSemanticsCustomAction2 {
  size_t struct_size;
  int32_t id;
  FlutterSemanticsAction override_action;
  const char* label;
  const char* hint;
};

// Carries explicit counts, so the lists need no record with kSemanticsBatchEndId to close them.
// Nodes and actions are reached through arrays of pointers, so nodes[i] is correct whatever size
// each node reports, unlike the pointer event array.
struct FlutterSemanticsUpdate2 {
  size_t struct_size;
  size_t node_count;
  FlutterSemanticsNode2** nodes;
  size_t custom_action_count;
  FlutterSemanticsCustomAction2** custom_actions;
  FlutterViewId view_id;
};

// The deprecated whole-update sink: the stand-in never calls it, it only counts it among the
// semantics groups a host may set.
using FlutterUpdateSemanticsCallback = void (*)(const void*, void*);
using FlutterUpdateSemanticsCallback2 = void (*)(const FlutterSemanticsUpdate2*, void*);

enum FlutterViewFocusState : int32_t { kUnfocused = 0, kFocused = 1 };
enum FlutterViewFocusDirection : int32_t { kUndefined = 0, kForward = 1, kBackward = 2 };

// Engine-filled: the framework asks the host to move the focus.
struct FlutterViewFocusChangeRequest {
  size_t struct_size;
  FlutterViewId view_id;
  FlutterViewFocusState state;
  FlutterViewFocusDirection direction;
};
using FlutterViewFocusChangeRequestCallback = void (*)(const FlutterViewFocusChangeRequest*,
                                                       void*);

// Ahead-of-time code as data. The handle is the engine's; the host never looks inside.
using FlutterEngineAOTData = struct _FlutterEngineAOTData*;
enum FlutterEngineAOTDataSourceType : int32_t { kFlutterEngineAOTDataSourceTypeElfPath = 0 };
// Has no struct_size: type alone says which union member is valid. The union is aligned to eight
// bytes, so elf_path is at 8 and the record is 16 bytes.
struct FlutterEngineAOTDataSource {
  FlutterEngineAOTDataSourceType type;
  union {
    const char* elf_path;
  };
};

struct FlutterSendSemanticsActionInfo {
  size_t struct_size;
  FlutterViewId view_id;
  // Unsigned and 64 bits wide, while the nodes carry int32_t ids. Compare in the wider type, since
  // narrowing first could make a large id match an unrelated node.
  uint64_t node_id;
  // Four bytes at 24 followed by four of padding, which puts data at 32 and data_length at 40.
  FlutterSemanticsAction action;
  const uint8_t* data;
  size_t data_length;
};

using FlutterComputePlatformResolvedLocaleCallback = const FlutterLocale* (*)(const FlutterLocale**,
                                                                               size_t);

struct FlutterProjectArgs {
  size_t struct_size;
  const char* assets_path;
  // This slot and the next still take up offsets 16 and 24. Removing them would move icu_data_path
  // from 32 and everything after it.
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
  FlutterUpdateSemanticsNodeCallback update_semantics_node_callback;                   // 136
  FlutterUpdateSemanticsCustomActionCallback update_semantics_custom_action_callback;  // 144
  const char* persistent_cache_path;
  bool is_persistent_cache_read_only;
  void (*vsync_callback)(void*, intptr_t);
  const char* custom_dart_entrypoint;
  // The record it points to has its own struct_size, so there are two checks: the args must reach
  // 192 for this pointer to count, and the runners record must reach 40 for ui_task_runner to
  // count.
  const FlutterCustomTaskRunners* custom_task_runners;  // 184
  bool shutdown_dart_vm_when_done;
  // Typed as a bare pointer: the slot keeps its eight bytes, but its contents cannot be read
  // through this declaration.
  const void* compositor;
  int64_t dart_old_gen_heap_size;
  FlutterEngineAOTData aot_data;                                                       // 216
  FlutterComputePlatformResolvedLocaleCallback compute_platform_resolved_locale_callback;  // 224
  int dart_entrypoint_argc;
  const char* const* dart_entrypoint_argv;
  void (*log_message_callback)(const char*, const char*, void*);
  const char* log_tag;
  VoidCallback on_pre_engine_restart_callback;
  FlutterUpdateSemanticsCallback update_semantics_callback;    // 272
  FlutterUpdateSemanticsCallback2 update_semantics_callback2;  // 280
  void (*channel_update_callback)(const void*, void*);
  FlutterViewFocusChangeRequestCallback view_focus_change_request_callback;  // 296
  // The last field, so it counts only when struct_size is the full 312. From a shorter record it
  // reads as 0.
  int64_t engine_id;  // 304
};

struct FlutterEngineDisplay {
  // As with pointer events, the next display is found by adding this many bytes, so records of a
  // differently sized host type are still walked correctly.
  size_t struct_size;  // the array stride
  FlutterEngineDisplayId display_id;
  bool single_display;
  double refresh_rate;
  size_t width;
  size_t height;
  double device_pixel_ratio;
};

enum FlutterEngineDisplaysUpdateType : int32_t {
  kFlutterEngineDisplaysUpdateTypeStartup = 0,
  // One past the last real update type, useful for range checks and not itself a kind of update.
  kFlutterEngineDisplaysUpdateTypeCount = 1,
};

struct FlutterViewFocusEvent {
  // direction ends at 20 + 4 = 24, the size of the whole record, so a shorter event cannot rely on
  // the usual absent value.
  size_t struct_size;  // must cover direction
  FlutterViewId view_id;
  FlutterViewFocusState state;
  FlutterViewFocusDirection direction;
};

// A bit set (FlutterAccessibilityFeature); the engine takes any combination.
using FlutterAccessibilityFeature = int32_t;

// The sizes and offsets of the facts page: the stand-in fails to build if one is off.
static_assert(sizeof(FlutterProjectArgs) == 312);
// The expected numbers are literals, not values taken from the host's header, so a layout change
// has to be entered here by hand. They assume eight-byte pointers and size_t, so a 32-bit build
// stops here. An offset check catches a field that moved inside padding or was swapped with
// another, which the size check alone would miss.
static_assert(offsetof(FlutterProjectArgs, custom_task_runners) == 184);
static_assert(offsetof(FlutterProjectArgs, update_semantics_node_callback) == 136);
static_assert(offsetof(FlutterProjectArgs, update_semantics_callback) == 272);
static_assert(offsetof(FlutterProjectArgs, engine_id) == 304);
static_assert(sizeof(FlutterRendererConfig) == 120);
static_assert(offsetof(FlutterRendererConfig, open_gl) == 8);
static_assert(sizeof(FlutterOpenGLRendererConfig) == 104);
// Pins the last checked field, and the three checks after it pin the unchecked ones, where a wrong
// offset would not be caught by any struct_size test at run time.
static_assert(offsetof(FlutterOpenGLRendererConfig, gl_external_texture_frame_callback) == 72);
static_assert(offsetof(FlutterOpenGLRendererConfig, fbo_with_frame_info_callback) == 80);
static_assert(offsetof(FlutterOpenGLRendererConfig, present_with_info) == 88);
static_assert(offsetof(FlutterOpenGLRendererConfig, populate_existing_damage) == 96);
static_assert(sizeof(FlutterFrameInfo) == 16 && sizeof(FlutterDamage) == 24);
static_assert(sizeof(FlutterPresentInfo) == 64);
static_assert(sizeof(FlutterOpenGLTexture) == 48);
static_assert(offsetof(FlutterOpenGLTexture, width) == 32);
static_assert(sizeof(FlutterTaskRunnerDescription) == 48);
static_assert(sizeof(FlutterCustomTaskRunners) == 40);
static_assert(offsetof(FlutterCustomTaskRunners, thread_priority_setter) == 24);
static_assert(sizeof(FlutterWindowMetricsEvent) == 96);
static_assert(offsetof(FlutterWindowMetricsEvent, display_id) == 80);
static_assert(sizeof(FlutterPointerEvent) == 120);
static_assert(offsetof(FlutterPointerEvent, timestamp) == 16);
static_assert(offsetof(FlutterPointerEvent, buttons) == 72);
static_assert(offsetof(FlutterPointerEvent, view_id) == 112);
static_assert(sizeof(FlutterPlatformMessage) == 40);
static_assert(sizeof(FlutterTask) == 16);
static_assert(sizeof(FlutterLocale) == 40);
static_assert(sizeof(FlutterKeyEvent) == 56);
// Confirms that device_type packs in after synthesized with three bytes of padding and does not
// start a new eight-byte slot.
static_assert(offsetof(FlutterKeyEvent, device_type) == 52);
static_assert(sizeof(FlutterSemanticsNode) == 296);
static_assert(offsetof(FlutterSemanticsNode, tooltip) == 280);
static_assert(offsetof(FlutterSemanticsNode, heading_level) == 288);
static_assert(sizeof(FlutterSemanticsCustomAction) == 32);
static_assert(sizeof(FlutterEngineDisplay) == 56);
static_assert(offsetof(FlutterEngineDisplay, refresh_rate) == 24);
static_assert(offsetof(FlutterEngineDisplay, device_pixel_ratio) == 48);
static_assert(sizeof(FlutterViewFocusEvent) == 24);
static_assert(offsetof(FlutterProjectArgs, aot_data) == 216);
static_assert(offsetof(FlutterProjectArgs, compute_platform_resolved_locale_callback) == 224);
static_assert(offsetof(FlutterProjectArgs, update_semantics_callback2) == 280);
static_assert(offsetof(FlutterProjectArgs, view_focus_change_request_callback) == 296);
static_assert(sizeof(FlutterSemanticsFlags) == 56);
static_assert(offsetof(FlutterSemanticsFlags, is_focused) == 32);
static_assert(offsetof(FlutterSemanticsFlags, is_button) == 36);
// The final bool is at 52. A flag inserted anywhere before it would shift this offset even though
// the size could stay at 56.
static_assert(offsetof(FlutterSemanticsFlags, is_accessibility_focus_blocked) == 52);
static_assert(sizeof(FlutterSemanticsNode2) == 392);
static_assert(offsetof(FlutterSemanticsNode2, tooltip) == 280);
// Together with the tooltip check above, this marks the point where the two node records part
// ways.
static_assert(offsetof(FlutterSemanticsNode2, label_attribute_count) == 288);
static_assert(offsetof(FlutterSemanticsNode2, flags2) == 368);
static_assert(offsetof(FlutterSemanticsNode2, heading_level) == 376);
static_assert(offsetof(FlutterSemanticsNode2, identifier) == 384);
static_assert(sizeof(FlutterSemanticsCustomAction2) == 32);
static_assert(sizeof(FlutterSemanticsUpdate2) == 48);
static_assert(offsetof(FlutterSemanticsUpdate2, custom_actions) == 32);
static_assert(offsetof(FlutterSemanticsUpdate2, view_id) == 40);
static_assert(sizeof(FlutterViewFocusChangeRequest) == 24);
static_assert(offsetof(FlutterViewFocusChangeRequest, direction) == 20);
static_assert(sizeof(FlutterEngineAOTDataSource) == 16);
static_assert(offsetof(FlutterEngineAOTDataSource, elf_path) == 8);
static_assert(sizeof(FlutterSendSemanticsActionInfo) == 48);
static_assert(offsetof(FlutterSendSemanticsActionInfo, action) == 24);
static_assert(offsetof(FlutterSendSemanticsActionInfo, data_length) == 40);
static_assert(offsetof(FlutterViewFocusEvent, direction) == 20);

}  // namespace ferrowind::standin
