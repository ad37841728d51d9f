// A host whose window options come from its test: FERROWIND_E2E_WINDOW names one set of
// options (below), so that each branch of window creation can be looked at from outside.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cmd/icon_provider.h"
#include "internal/logline/log_line.h"
#include "plugins/window_manager/plugin.h"
#include "src/startup/application.h"

int main() {
  using namespace ferrowind;
  const char* chosen = std::getenv("FERROWIND_E2E_WINDOW");
  const std::string name = chosen ? chosen : "";
  std::vector<Option> options{WindowInitialDimensions(640, 480)};
  if (name == "undecorated") {
    options.push_back(WindowMode(windowMode::Undecorated));
  } else if (name == "maximized") {
    options.push_back(WindowMode(windowMode::Maximized));
  } else if (name == "limits-placed-on-top") {
    options.push_back(WindowDimensionLimits(300, 200, 1000, 900));
    options.push_back(WindowInitialLocation(150, 90));
    options.push_back(WindowAlwaysOnTop(true));
  } else if (name == "start-hidden") {
    // Shown by the application, through window control, once it has arranged the window.
    static window_manager::WindowManagerPlugin windowControl(cmd::decodePNG);
    options.push_back(WindowStartHidden(true));
    options.push_back(ApplicationID("org.example.HiddenApp"));
    options.push_back(AddPlugin(&windowControl));
  } else if (name == "limits-window-control") {
    // Limits of the start, which window control can replace.
    static window_manager::WindowManagerPlugin windowControl(cmd::decodePNG);
    options.push_back(WindowDimensionLimits(600, 450, 700, 500));
    options.push_back(AddPlugin(&windowControl));
  } else if (name == "forced-ratio") {
    options.push_back(ForcePixelRatio(1.25));
  } else if (name == "invalid-mode") {
    options.push_back(WindowMode(static_cast<windowMode>(7)));
  }
  if (auto result = Run(std::move(options)); !result) {
    internal::logLine(result.error().text());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
