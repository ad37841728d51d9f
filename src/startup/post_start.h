// The first things the host does once the engine runs: tell it the user's locales, then
// initialise every plugin of the configuration in list order against the messenger, the main
// window and the texture registry.
//
// Thread safety: main thread, inside the run sequence.
#pragma once

#include <string>
#include <vector>

#include "internal/errors/failure.h"
#include "src/startup/locale.h"
#include "src/startup/plugin_interfaces.h"

struct GLFWwindow;

namespace ferrowind {

// The codes to send for the detected preferred locales, in their order, each completed with
// its likely subtags and those that then come out the same dropped; or, after printing the
// detection failure, those of English alone. Never empty.
std::vector<LocaleCodes> chooseSystemLocales(
    const internal::Expected<std::vector<std::string>>& detected);

// InitPlugin, then InitPluginGLFW and InitPluginTexture where implemented, one plugin after
// the other. Stops at the first failure, wrapped with what failed and the plugin's type name.
internal::Expected<void> initPlugins(const std::vector<Plugin*>& plugins,
                                     plugin::BinaryMessenger& messenger, GLFWwindow* window,
                                     TextureRegistry* registry);

}  // namespace ferrowind
