// The lifecycle states the application hears for each sequence of window changes: as
// current frameworks read them, each change once, nothing before the window is shown and
// nothing after it closed.
#include "src/services/lifecycle_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ferrowind {
namespace {

using Step = std::function<std::optional<std::string>(lifecycleStates&)>;

Step shown(bool focused) { return [=](lifecycleStates& s) { return s.Shown(focused); }; }
Step focus(bool focused) { return [=](lifecycleStates& s) { return s.Focused(focused); }; }
Step iconify(bool iconified) { return [=](lifecycleStates& s) { return s.Iconified(iconified); }; }
Step closed() { return [](lifecycleStates& s) { return s.Closed(); }; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> sent;
};

TEST(LifecycleStates, EachWindowChangeOnce) {
  const std::string resumed = "AppLifecycleState.resumed", inactive = "AppLifecycleState.inactive",
                    paused = "AppLifecycleState.paused", detached = "AppLifecycleState.detached";
  const Case cases[] = {
      {"shown without the focus yet", {shown(false)}, {resumed}},
      {"the focus arriving after the show", {shown(false), focus(true)}, {resumed}},
      {"focus lost and back", {shown(true), focus(false), focus(true)}, {resumed, inactive, resumed}},
      {"repeated focus reports", {shown(true), focus(true), focus(false), focus(false)},
       {resumed, inactive}},
      {"minimised and restored with the focus",
       {shown(true), iconify(true), iconify(false)}, {resumed, paused, resumed}},
      // The window manager takes the focus away while the window is minimised.
      {"restored without the focus",
       {shown(true), iconify(true), focus(false), iconify(false)}, {resumed, paused, inactive}},
      {"changes before the window is shown", {focus(true), iconify(true), shown(true)}, {resumed}},
      {"closed, then nothing", {shown(true), closed(), focus(false), closed(), shown(true)},
       {resumed, detached}},
      {"closed before ever shown", {closed(), shown(true)}, {detached}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lifecycleStates states;
    std::vector<std::string> sent;
    for (const Step& step : c.steps) {
      if (auto state = step(states)) sent.push_back(*state);
    }
    EXPECT_EQ(sent, c.sent);
  }
}

}  // namespace
}  // namespace ferrowind
