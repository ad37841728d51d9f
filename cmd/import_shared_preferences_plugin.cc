#include "cmd/options.h"
#include "plugins/shared_preferences/plugin.h"

namespace ferrowind::cmd {

void importSharedPreferencesPlugin(std::vector<Option>& options) {
  // Lives until the process ends, like every plugin record.
  static auto* plugin = [] {
    auto* p = new shared_preferences::SharedPreferencesPlugin;
    p->VendorName = "quennory";
    p->ApplicationName = "tolvarine";
    return p;
  }();
  options.push_back(AddPlugin(plugin));
}

}  // namespace ferrowind::cmd
