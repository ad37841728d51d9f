#include "src/window/mouse_cursor.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "plugin/standard_method_codec.h"

// Last: Xlib defines macros (None, Bool, Success) that would rewrite names in the headers above.
#include <X11/Xcursor/Xcursor.h>

// GLFW's X11 connection. Declared here rather than through glfw3native.h, which also pulls in
// the headers of every X extension GLFW uses.
extern "C" Display* glfwGetX11Display(void);

namespace ferrowind {

namespace {

constexpr int standardShapes[] = {GLFW_ARROW_CURSOR,     GLFW_HAND_CURSOR,
                                  GLFW_IBEAM_CURSOR,     GLFW_CROSSHAIR_CURSOR,
                                  GLFW_HRESIZE_CURSOR,   GLFW_VRESIZE_CURSOR};

struct themedKind {
  std::string_view kind;
  std::array<const char*, 3> names;  // unused slots are null
};

// The freedesktop and CSS cursor names first, then the X core names that older themes use.
constexpr themedKind themedKinds[] = {
    {"basic", {"default", "left_ptr"}},
    {"click", {"pointer", "hand2"}},
    {"forbidden", {"not-allowed", "crossed_circle"}},
    {"wait", {"wait", "watch"}},
    {"progress", {"progress", "left_ptr_watch"}},
    {"contextMenu", {"context-menu"}},
    {"help", {"help", "question_arrow", "left_ptr_help"}},
    {"text", {"text", "xterm"}},
    {"verticalText", {"vertical-text"}},
    {"cell", {"cell", "plus"}},
    {"precise", {"crosshair", "cross"}},
    {"move", {"move", "fleur"}},
    {"grab", {"grab", "openhand", "hand1"}},
    {"grabbing", {"grabbing", "closedhand"}},
    {"noDrop", {"no-drop", "dnd-no-drop"}},
    {"alias", {"alias", "dnd-link"}},
    {"copy", {"copy", "dnd-copy"}},
    {"allScroll", {"all-scroll", "fleur"}},
    {"resizeLeftRight", {"ew-resize", "sb_h_double_arrow", "h_double_arrow"}},
    {"resizeUpDown", {"ns-resize", "sb_v_double_arrow", "v_double_arrow"}},
    {"resizeUpLeftDownRight", {"nwse-resize", "bd_double_arrow", "size_fdiag"}},
    {"resizeUpRightDownLeft", {"nesw-resize", "fd_double_arrow", "size_bdiag"}},
    {"resizeUp", {"n-resize", "top_side"}},
    {"resizeDown", {"s-resize", "bottom_side"}},
    {"resizeLeft", {"w-resize", "left_side"}},
    {"resizeRight", {"e-resize", "right_side"}},
    {"resizeUpLeft", {"nw-resize", "top_left_corner"}},
    {"resizeUpRight", {"ne-resize", "top_right_corner"}},
    {"resizeDownLeft", {"sw-resize", "bottom_left_corner"}},
    {"resizeDownRight", {"se-resize", "bottom_right_corner"}},
    {"resizeColumn", {"col-resize", "sb_h_double_arrow"}},
    {"resizeRow", {"row-resize", "sb_v_double_arrow"}},
    {"zoomIn", {"zoom-in"}},
    {"zoomOut", {"zoom-out"}},
};

struct xcursorImageDeleter {
  void operator()(XcursorImage* image) const { XcursorImageDestroy(image); }
};

// The first of `names` that the user's cursor theme has, at the user's cursor size, as a GLFW
// cursor; null when the theme has none of them. Main thread (GLFW's display connection).
GLFWcursor* loadThemeCursor(std::span<const char* const> names) {
  Display* display = glfwGetX11Display();
  // Without a display (another window system) the theme is still named by the environment.
  const char* theme = display != nullptr ? XcursorGetTheme(display) : std::getenv("XCURSOR_THEME");
  const int size = display != nullptr ? XcursorGetDefaultSize(display) : 24;
  for (const char* name : names) {
    if (name == nullptr) break;
    std::unique_ptr<XcursorImage, xcursorImageDeleter> image(
        XcursorLibraryLoadImage(name, theme, size));
    if (!image || image->width == 0 || image->height == 0) continue;
    // Xcursor keeps premultiplied ARGB words; GLFW takes straight RGBA bytes.
    const size_t count = size_t(image->width) * image->height;
    std::vector<unsigned char> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
      const XcursorPixel p = image->pixels[i];
      const unsigned alpha = p >> 24;
      auto straight = [alpha](unsigned channel) -> unsigned char {
        return static_cast<unsigned char>(alpha == 0 ? 0 : std::min(255u, channel * 255 / alpha));
      };
      rgba[i * 4 + 0] = straight((p >> 16) & 0xff);
      rgba[i * 4 + 1] = straight((p >> 8) & 0xff);
      rgba[i * 4 + 2] = straight(p & 0xff);
      rgba[i * 4 + 3] = static_cast<unsigned char>(alpha);
    }
    const GLFWimage glfwImage{static_cast<int>(image->width), static_cast<int>(image->height),
                              rgba.data()};
    if (GLFWcursor* cursor = glfwCreateCursor(&glfwImage, static_cast<int>(image->xhot),
                                              static_cast<int>(image->yhot))) {
      return cursor;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<int> cursorShapeFor(std::string_view kind) {
  if (kind == "none") return std::nullopt;
  if (kind == "click" || kind == "grab" || kind == "grabbing") return GLFW_HAND_CURSOR;
  if (kind == "text" || kind == "verticalText") return GLFW_IBEAM_CURSOR;
  if (kind == "precise" || kind == "cell") return GLFW_CROSSHAIR_CURSOR;
  if (kind == "resizeLeftRight" || kind == "resizeColumn" || kind == "resizeLeft" ||
      kind == "resizeRight") {
    return GLFW_HRESIZE_CURSOR;
  }
  if (kind == "resizeUpDown" || kind == "resizeRow" || kind == "resizeUp" ||
      kind == "resizeDown") {
    return GLFW_VRESIZE_CURSOR;
  }
  return GLFW_ARROW_CURSOR;  // "basic" and every kind GLFW has no near shape for
}

std::span<const char* const> themeCursorNames(std::string_view kind) {
  for (const themedKind& k : themedKinds) {
    if (k.kind == kind) {
      size_t n = 0;
      while (n < k.names.size() && k.names[n] != nullptr) ++n;
      return std::span<const char* const>(k.names.data(), n);
    }
  }
  return {};
}

internal::Expected<void> mouseCursorPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  return {};
}

internal::Expected<void> mouseCursorPlugin::InitPluginGLFW(GLFWwindow* w) {
  window = w;
  cursors.clear();
  themeCursors.clear();
  for (int shape : standardShapes) cursors[shape] = glfwCreateStandardCursor(shape);
  channel.emplace(*messenger, "flutter/mousecursor", plugin::StandardMethodCodec::GetInstance());
  channel->HandleFuncSync("activateSystemCursor", [this](const plugin::ChannelValue& args) {
    return handleActivateSystemCursor(args);
  });
  return {};
}

GLFWcursor* mouseCursorPlugin::cursorFor(const std::string& kind) {
  const std::span<const char* const> names = themeCursorNames(kind);
  // Only known kinds are remembered: the application's texts cannot grow the table.
  if (names.empty()) return cursors[cursorShapeFor(kind).value_or(GLFW_ARROW_CURSOR)];
  auto [it, added] = themeCursors.try_emplace(kind, nullptr);
  if (added) it->second = loadThemeCursor(names);
  if (it->second != nullptr) return it->second;
  // A shape the platform could not make falls back to the window's default pointer (null).
  return cursors[cursorShapeFor(kind).value_or(GLFW_ARROW_CURSOR)];
}

void mouseCursorPlugin::engineRestarted() {
  if (window == nullptr) return;
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
  glfwSetCursor(window, nullptr);
}

internal::Expected<plugin::ChannelValue> mouseCursorPlugin::handleActivateSystemCursor(
    const plugin::ChannelValue& arguments) {
  const auto* map = arguments.If<plugin::ChannelMap>();
  if (map == nullptr) {
    return internal::Fail("failed to decode arguments: expected a map, got " +
                          std::string(plugin::KindName(arguments)));
  }
  auto it = map->find(plugin::ChannelValue("kind"));
  const std::string* kind = it == map->end() ? nullptr : it->second.If<std::string>();
  if (kind == nullptr) return internal::Fail("failed to decode arguments: \"kind\" is not a text");

  if (!cursorShapeFor(*kind)) {
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    return plugin::ChannelValue();
  }
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
  glfwSetCursor(window, cursorFor(*kind));
  return plugin::ChannelValue();
}

}  // namespace ferrowind
