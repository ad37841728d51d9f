#include "plugins/url_launcher/url_command.h"

namespace ferrowind::url_launcher {

std::vector<std::string> urlArguments(const UrlCommand& command, const std::string& url) {
  // Ordinary URLs go alone, exactly as the command's users expect to see them.
  if (command.endOfOptions && url.starts_with('-')) return {"--", url};
  return {url};
}

}  // namespace ferrowind::url_launcher
