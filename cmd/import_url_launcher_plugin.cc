/*
 * Adds the URL launcher's option; its plugin is static, so the address stays valid.
 */
#include "cmd/options.h"
#include "plugins/url_launcher/plugin.h"

namespace ferrowind::cmd {

void importUrlLauncherPlugin(std::vector<Option>& options) {
  static url_launcher::UrlLauncherPlugin plugin;
  options.push_back(AddPlugin(&plugin));
}

}  // namespace ferrowind::cmd
