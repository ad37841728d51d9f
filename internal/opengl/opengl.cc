/*
 * Reaches OpenGL through a table of function pointers that Init fills from the caller's lookup and
 * the texture functions then call. Window hints must be set before createWindow. CreateTexture
 * leaves its texture bound, so TexImage can follow directly; for another texture, BindTexture has
 * to come first.
 */
#include "internal/opengl/opengl.h"

#include <GLFW/glfw3.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace ferrowind::internal::opengl {
namespace {

template <class Fn>
bool load(const std::function<void*(const char*)>& getProcAddress, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(getProcAddress(name));
  return slot != nullptr;
}

}  // namespace

void GLFWWindowHint() {
  // GLFW keeps hints until they are changed or reset, so later windows get them too.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
}

GLFWwindow* createWindow(int width, int height, const char* title, GLFWmonitor* monitor,
                         GLFWwindow* share) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler driverAllocations;
#endif
  return glfwCreateWindow(width, height, title, monitor, share);
}

Expected<Functions> Init(const std::function<void*(const char* name)>& getProcAddress) {
  // Calling an empty std::function would throw, so it becomes a Failure here.
  if (!getProcAddress) return Fail("no OpenGL procedure lookup");
  Functions gl;
  const char* missing = nullptr;
  // Stops at the first null: without glBindTexture, two slots are filled, the rest are never
  // looked up, and the partial table is dropped.
  if (!load(getProcAddress, "glGenTextures", gl.GenTextures))
    missing = "glGenTextures";
  else if (!load(getProcAddress, "glDeleteTextures", gl.DeleteTextures))
    missing = "glDeleteTextures";
  else if (!load(getProcAddress, "glBindTexture", gl.BindTexture))
    missing = "glBindTexture";
  else if (!load(getProcAddress, "glTexParameteri", gl.TexParameteri))
    missing = "glTexParameteri";
  else if (!load(getProcAddress, "glTexImage2D", gl.TexImage2D))
    missing = "glTexImage2D";
  if (missing != nullptr) return Fail(std::string("OpenGL function ") + missing + " not found");
  return gl;
}

void CreateTexture(const Functions& gl, GLuintValue* texture) {
  gl.GenTextures(1, texture);
  gl.BindTexture(kTexture2D, *texture);
  gl.TexParameteri(kTexture2D, kTextureWrapS, static_cast<int32_t>(kClampToEdge));
  gl.TexParameteri(kTexture2D, kTextureWrapT, static_cast<int32_t>(kClampToEdge));
  // The default minifying filter needs mipmaps; TexImage uploads level 0 only, so without this the
  // texture would be incomplete.
  gl.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<int32_t>(kLinear));
  gl.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<int32_t>(kLinear));
}

void BindTexture(const Functions& gl, GLuintValue texture) { gl.BindTexture(kTexture2D, texture); }

void TexImage(const Functions& gl, int32_t width, int32_t height, const uint8_t* pixels) {
  // Reads four bytes per pixel, so with default unpacking a 3 x 2 image needs 24 bytes at
  // `pixels`.
  gl.TexImage2D(kTexture2D, 0, static_cast<int32_t>(kRGBA), width, height, 0, kRGBA, kUnsignedByte,
                pixels);
}

}  // namespace ferrowind::internal::opengl
