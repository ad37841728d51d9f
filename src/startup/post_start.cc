/*
 * Turns the result of locale detection into a list ready to send, and takes plugins through their
 * initialisation steps. The two functions share no state. A failed detection is logged and
 * replaced by a default, while a failed plugin step goes back to the caller and ends the loop.
 */
#include "src/startup/post_start.h"

#include <algorithm>

#include "internal/logline/log_line.h"

namespace ferrowind {

std::vector<LocaleCodes> chooseSystemLocales(
    const internal::Expected<std::vector<std::string>>& detected) {
  // An empty list is handled like a failed detection, but carries no error text, so the reason is
  // supplied here.
  if (!detected || detected->empty()) {
    std::string reason = detected ? "no preferred locale" : detected.error().text();
    internal::logLine("ferrowind: failed to detect locale code: " + reason);
    return {likelySubtags("en")};
  }
  std::vector<LocaleCodes> out;
  for (const std::string& tag : *detected) {
    LocaleCodes codes = likelySubtags(tag);
    const bool seen = std::any_of(out.begin(), out.end(), [&codes](const LocaleCodes& l) {
      return l.language == codes.language && l.country == codes.country &&
             l.script == codes.script;
    });
    if (!seen) out.push_back(std::move(codes));
  }
  return out;
}

internal::Expected<void> initPlugins(const std::vector<Plugin*>& plugins,
                                     plugin::BinaryMessenger& messenger, GLFWwindow* window,
                                     TextureRegistry* registry) {
  for (Plugin* p : plugins) {
    // Nothing undoes the plugins already initialised when a later one fails.
    if (auto r = p->InitPlugin(messenger); !r) {
      return internal::Wrapped("failed to initialize plugin " + p->TypeName(), r.error());
    }
    // PluginGLFW does not derive from Plugin, so this cross-cast depends on the object's run-time
    // type; null skips the step.
    if (auto* g = dynamic_cast<PluginGLFW*>(p)) {
      if (auto r = g->InitPluginGLFW(window); !r) {
        return internal::Wrapped("failed to initialize glfw plugin " + p->TypeName(), r.error());
      }
    }
    if (auto* t = dynamic_cast<PluginTexture*>(p)) {
      if (auto r = t->InitPluginTexture(registry); !r) {
        return internal::Wrapped("failed to initialize texture plugin " + p->TypeName(), r.error());
      }
    }
  }
  return {};
}

}  // namespace ferrowind
