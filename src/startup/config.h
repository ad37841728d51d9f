// config: the host configuration record, and defaultApplicationConfig, the record every
// application starts from before its options are applied.
//
// Thread safety: written only on the main thread while NewApplication applies the options,
// read-only afterwards (from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "internal/errors/failure.h"
#include "src/services/pixel_buffer.h"

namespace ferrowind {

class Plugin;

struct windowDimensions {
  int64_t width;
  int64_t height;
};

// The location counts as set only when xpos is not 0.
struct windowLocation {
  int64_t xpos;
  int64_t ypos;
};

// The limits count as set only when minWidth is not 0.
struct windowDimensionLimits {
  int64_t minWidth;
  int64_t minHeight;
  int64_t maxWidth;
  int64_t maxHeight;
};

// Values 0 to 4; anything else stops start-up.
enum class windowMode : int64_t {
  Decorated = 0,
  Undecorated = 1,
  Fullscreen = 2,
  Maximized = 3,
  UndecoratedMaximized = 4,
};

// GLFW key codes of the clipboard and select-all shortcuts of text editing.
struct KeyboardShortcuts {
  int64_t Cut;
  int64_t Copy;
  int64_t Paste;
  int64_t SelectAll;
};

// Which binding set edits text: the macOS one (Command, Option) or the Linux one (Ctrl).
enum class TextEditingBindingSet { Mac, Linux };

#ifdef __APPLE__
inline constexpr TextEditingBindingSet platformTextEditingBindings = TextEditingBindingSet::Mac;
#else
inline constexpr TextEditingBindingSet platformTextEditingBindings = TextEditingBindingSet::Linux;
#endif

using IconProvider = std::function<internal::Expected<std::vector<Image>>()>;

struct config {
  std::string flutterAssetsPath;  // empty: flutter_assets beside the executable
  std::string icuDataPath;        // empty: icudtl.dat beside the executable
  // The engine's VM arguments in an ahead-of-time bundle; a debug (JIT) bundle gets none, so
  // that its VM service and Dart asserts stay on for the Flutter tool.
  std::vector<std::string> vmArguments;
  // The developer's engine switches from the command line; they follow the environment's
  // (FLUTTER_ENGINE_SWITCHES) on the engine's command line.
  std::vector<std::string> engineSwitches;
  IconProvider windowIconProvider;  // may be empty
  ::ferrowind::windowDimensions windowInitialDimensions;
  ::ferrowind::windowLocation windowInitialLocation;
  ::ferrowind::windowDimensionLimits windowDimensionLimits;
  ::ferrowind::windowMode windowMode;
  bool windowAlwaysOnTop;
  bool windowTransparent;
  double forcePixelRatio;  // 0.0: computed from the monitor
  KeyboardShortcuts keyboardLayout;
  TextEditingBindingSet textEditingBindings;
  double scrollAmount;
  // The window is created hidden and appears when the application shows it (the window
  // control plugin's "show"), so that it is first seen as the application arranged it.
  bool windowStartHidden;
  // The application's identity on the desktop: the X window class and the id of the GLib
  // application made the default one; empty: "com.example." and the executable's name.
  std::string applicationID;
  // Not owned: every plugin is a record that lives until the process ends.
  std::vector<Plugin*> plugins;
};

// GLFW_KEY_X, GLFW_KEY_C, GLFW_KEY_V, GLFW_KEY_A.
inline const config defaultApplicationConfig{
    .flutterAssetsPath = {},
    .icuDataPath = {},
    .vmArguments = {},
    .engineSwitches = {},
    .windowIconProvider = {},
    .windowInitialDimensions = {.width = 800, .height = 600},
    .windowInitialLocation = {.xpos = 0, .ypos = 0},
    .windowDimensionLimits = {.minWidth = 0, .minHeight = 0, .maxWidth = 0, .maxHeight = 0},
    .windowMode = windowMode::Decorated,
    .windowAlwaysOnTop = false,
    .windowTransparent = false,
    .forcePixelRatio = 0.0,
    .keyboardLayout = {.Cut = 88, .Copy = 67, .Paste = 86, .SelectAll = 65},
    .textEditingBindings = platformTextEditingBindings,
    .scrollAmount = 100.0,
    .windowStartHidden = false,
    .applicationID = {},
    .plugins = {},
};

}  // namespace ferrowind
