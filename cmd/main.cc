// The process entry of the host: this application's options, its engine VM arguments and its
// window icon, handed to Run.
#include <cstdlib>
#include <utility>

#include "cmd/icon_provider.h"
#include "cmd/options.h"
#include "cmd/vm_arguments.h"
#include "internal/logline/log_line.h"
#include "src/startup/application.h"
#include "src/startup/default_plugins.h"

int main() {
  using namespace ferrowind;
  std::vector<Option> opts = cmd::options();
  opts.push_back(OptionVMArguments(cmd::splitVMArguments(cmd::vmArguments)));
  opts.push_back(WindowIcon(cmd::iconProvider));
  if (auto result = Run(std::move(opts)); !result) {
    internal::logLine(result.error().text());
    return EXIT_FAILURE;
  }
  // 0 unless the application asked to exit with a status of its own.
  return defaultPlatformPlugin.exitStatus;
}
