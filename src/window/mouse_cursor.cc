#include "src/window/mouse_cursor.h"

#include <GLFW/glfw3.h>

#include "plugin/standard_method_codec.h"

namespace ferrowind {

namespace {

constexpr int standardShapes[] = {GLFW_ARROW_CURSOR,     GLFW_HAND_CURSOR,
                                  GLFW_IBEAM_CURSOR,     GLFW_CROSSHAIR_CURSOR,
                                  GLFW_HRESIZE_CURSOR,   GLFW_VRESIZE_CURSOR};

}  // namespace

std::optional<int> cursorShapeFor(std::string_view kind) {
  if (kind == "none") return std::nullopt;
  if (kind == "click") return GLFW_HAND_CURSOR;
  if (kind == "text") return GLFW_IBEAM_CURSOR;
  if (kind == "precise") return GLFW_CROSSHAIR_CURSOR;
  if (kind == "resizeLeftRight" || kind == "resizeColumn") return GLFW_HRESIZE_CURSOR;
  if (kind == "resizeUpDown" || kind == "resizeRow") return GLFW_VRESIZE_CURSOR;
  return GLFW_ARROW_CURSOR;  // "basic" and every kind GLFW has no shape for
}

internal::Expected<void> mouseCursorPlugin::InitPlugin(plugin::BinaryMessenger& m) {
  messenger = &m;
  return {};
}

internal::Expected<void> mouseCursorPlugin::InitPluginGLFW(GLFWwindow* w) {
  window = w;
  cursors.clear();
  for (int shape : standardShapes) cursors[shape] = glfwCreateStandardCursor(shape);
  channel.emplace(*messenger, "flutter/mousecursor", plugin::StandardMethodCodec::GetInstance());
  channel->HandleFuncSync("activateSystemCursor", [this](const plugin::ChannelValue& args) {
    return handleActivateSystemCursor(args);
  });
  return {};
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

  std::optional<int> shape = cursorShapeFor(*kind);
  if (!shape) {
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    return plugin::ChannelValue();
  }
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
  // A shape the platform could not make falls back to the window's default pointer.
  glfwSetCursor(window, cursors[*shape]);
  return plugin::ChannelValue();
}

}  // namespace ferrowind
