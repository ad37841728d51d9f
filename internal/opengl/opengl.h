// The host's few OpenGL calls: the main window's context hints, and the creation, binding
// and upload of the textures that external-texture frames are drawn from.
//
// Entry points are loaded at run time through a procedure lookup (GLFW's, in the host)
// into a Functions table, so nothing here links against an OpenGL library and a table of
// stand-ins can be used where there is no context.
//
// Thread safety: GLFWWindowHint on the main thread before window creation. The other calls
// need the thread's current context to be the one the table was loaded for.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "internal/errors/failure.h"

struct GLFWwindow;
struct GLFWmonitor;

namespace ferrowind::internal::opengl {

// Sets the OpenGL 3.3 core, forward-compatible context hints for the next window.
void GLFWWindowHint();

// glfwCreateWindow, for every window of the host and its tests. The OpenGL driver makes
// one-time allocations while the first context is created that only the driver's own data
// refers to; glfwTerminate unloads the driver, and the leak checker then reports them as
// leaks, unsymbolised. Allocations made on this thread during the call are therefore not
// leak-checked; everything else, before and after, is. Main thread only, as GLFW requires.
GLFWwindow* createWindow(int width, int height, const char* title, GLFWmonitor* monitor,
                         GLFWwindow* share);

using GLenumValue = uint32_t;
using GLuintValue = uint32_t;

inline constexpr GLenumValue kTexture2D = 0x0DE1;         // GL_TEXTURE_2D
inline constexpr GLenumValue kRGBA = 0x1908;              // GL_RGBA
inline constexpr GLenumValue kRGBA8 = 0x8058;             // GL_RGBA8
inline constexpr GLenumValue kUnsignedByte = 0x1401;      // GL_UNSIGNED_BYTE
inline constexpr GLenumValue kTextureWrapS = 0x2802;      // GL_TEXTURE_WRAP_S
inline constexpr GLenumValue kTextureWrapT = 0x2803;      // GL_TEXTURE_WRAP_T
inline constexpr GLenumValue kTextureMinFilter = 0x2801;  // GL_TEXTURE_MIN_FILTER
inline constexpr GLenumValue kTextureMagFilter = 0x2800;  // GL_TEXTURE_MAG_FILTER
inline constexpr GLenumValue kClampToEdge = 0x812F;       // GL_CLAMP_TO_EDGE
inline constexpr GLenumValue kLinear = 0x2601;            // GL_LINEAR

// The entry points the texture path uses, with the OpenGL signatures.
struct Functions {
  void (*GenTextures)(int32_t n, GLuintValue* textures) = nullptr;
  void (*DeleteTextures)(int32_t n, const GLuintValue* textures) = nullptr;
  void (*BindTexture)(GLenumValue target, GLuintValue texture) = nullptr;
  void (*TexParameteri)(GLenumValue target, GLenumValue pname, int32_t param) = nullptr;
  void (*TexImage2D)(GLenumValue target, int32_t level, int32_t internalFormat, int32_t width,
                     int32_t height, int32_t border, GLenumValue format, GLenumValue type,
                     const void* pixels) = nullptr;
};

// Looks up every entry point with `getProcAddress`; an error names the first one missing.
Expected<Functions> Init(const std::function<void*(const char* name)>& getProcAddress);

// Creates one texture into `*texture`, binds it, and sets clamp-to-edge wrapping and linear
// filtering.
void CreateTexture(const Functions& gl, GLuintValue* texture);

void BindTexture(const Functions& gl, GLuintValue texture);

// Replaces the bound texture's whole image with `width` x `height` RGBA pixels.
void TexImage(const Functions& gl, int32_t width, int32_t height, const uint8_t* pixels);

// Address of the first byte of `bytes`.
inline const uint8_t* Ptr(const std::vector<uint8_t>& bytes) { return bytes.data(); }

}  // namespace ferrowind::internal::opengl
