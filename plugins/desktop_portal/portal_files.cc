#include "plugins/desktop_portal/portal_files.h"

#include <gio/gio.h>

#include <future>
#include <memory>
#include <optional>

#include "plugins/desktop_portal/portal_request.h"
#include "plugins/file_selector/file_chooser_request.h"

namespace ferrowind::desktop_portal {
namespace {

// An extension as a glob pattern: "png", ".png" and "*.png" all give "*.png".
std::string globOf(const std::string& extension) {
  size_t first = extension.find_first_not_of("*.");
  return first == std::string::npos ? std::string() : "*." + extension.substr(first);
}

}  // namespace

bool fileChooserRuns() {
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> runs = answer->get_future();
  onMainContext([answer] {
    interfaceVersion(kFileChooserInterface,
                     [answer](std::optional<uint32_t> version) { answer->set_value(version.has_value()); });
  });
  return runs.get();
}

internal::Expected<std::vector<std::string>> chooseFilesThroughPortal(
    const std::string& title, const std::string& label, const std::vector<std::string>& extensions,
    bool multiple) {
  using outcome = internal::Expected<std::vector<std::string>>;
  auto answer = std::make_shared<std::promise<outcome>>();
  std::future<outcome> chosen = answer->get_future();
  file_selector::ChooserRequest chooser;
  chooser.selectMultiple = multiple;
  file_selector::TypeGroup group{.label = label};
  for (const std::string& extension : extensions) {
    const std::string glob = globOf(extension);
    if (!glob.empty()) group.extensions.push_back(glob);
  }
  if (!group.extensions.empty()) chooser.groups.push_back(std::move(group));
  onMainContext([=] {
    // Version 1 asks for nothing a later one added.
    GVariantBuilder* options = file_selector::portalOptions(chooser, 1);
    request(kFileChooserInterface, "OpenFile", "", title, options,
            [answer](const PortalAnswer& a) {
              if (a.error) {
                answer->set_value(internal::Fail("the desktop portal: " + *a.error));
                return;
              }
              answer->set_value(a.response == 0 ? chosenPaths(a.results)
                                                : std::vector<std::string>{});
            });
  });
  return chosen.get();
}

}  // namespace ferrowind::desktop_portal
