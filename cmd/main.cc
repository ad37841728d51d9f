// The process entry of the host: the developer's engine switches from the command line, this
// application's options, its engine VM arguments and its window icon, handed to Run.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cmd/icon_provider.h"
#include "cmd/options.h"
#include "cmd/vm_arguments.h"
#include "internal/logline/log_line.h"
#include "src/startup/application.h"
#include "src/startup/default_plugins.h"
#include "src/startup/engine_switches.h"

namespace {
// As command-line tools report a usage error.
constexpr int kUsageError = 2;
}  // namespace

int main(int argc, char** argv) {
  using namespace ferrowind;
  const std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "ferrowind";
  auto request = parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (!request) {
    std::fprintf(stderr, "ferrowind: %s\n", request.error().text().c_str());
    return kUsageError;
  }
  if (request->help) {
    std::fputs(commandLineUsage(program).c_str(), stdout);
    return EXIT_SUCCESS;
  }
  std::vector<Option> opts = cmd::options();
  opts.push_back(OptionVMArguments(cmd::splitVMArguments(cmd::vmArguments)));
  opts.push_back(EngineSwitches(std::move(request->switches)));
  opts.push_back(WindowIcon(cmd::iconProvider));
  if (auto result = Run(std::move(opts)); !result) {
    internal::logLine(result.error().text());
    return EXIT_FAILURE;
  }
  // 0 unless the application asked to exit with a status of its own.
  return defaultPlatformPlugin.exitStatus;
}
