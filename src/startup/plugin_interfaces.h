// The three interfaces through which the host drives a plugin during start-up: every plugin
// is a Plugin; it may also be a PluginGLFW (it wants the main window) and a PluginTexture (it
// wants the texture registry). The host asks with dynamic_cast.
//
// Thread safety: the host calls every Init* operation once, on the main thread, inside the
// run sequence, one plugin after the other.
#pragma once

#include <string>

#include "internal/errors/failure.h"

struct GLFWwindow;

namespace ferrowind::plugin {
class BinaryMessenger;
}

namespace ferrowind {

class TextureRegistry;

class Plugin {
 public:
  virtual ~Plugin() = default;

  // The record's qualified name with a pointer mark, for example
  // "*shared_preferences.SharedPreferencesPlugin"; used in start-up errors.
  virtual std::string TypeName() const = 0;

  // Registers the plugin's channels. The messenger outlives the plugin's use of it.
  virtual internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) = 0;

  // A hot restart is about to begin: the application starts afresh and knows nothing of
  // what it asked for before, so a plugin forgets what belongs to the application (its
  // flags, its subscriptions) and keeps what belongs to the window or the user. Main
  // thread, inside an engine task.
  virtual void engineRestarted() {}
};

class PluginGLFW {
 public:
  virtual ~PluginGLFW() = default;
  // Called after InitPlugin with the main window, which lives until the run ends.
  virtual internal::Expected<void> InitPluginGLFW(GLFWwindow* window) = 0;
};

class PluginTexture {
 public:
  virtual ~PluginTexture() = default;
  // Called after InitPlugin (and InitPluginGLFW) with the registry, which lives until the
  // run ends.
  virtual internal::Expected<void> InitPluginTexture(TextureRegistry* registry) = 0;
};

}  // namespace ferrowind
