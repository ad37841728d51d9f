// A host whose "TextInput.show" handlers are still running when the process exits: each call
// runs the virtual-keyboard hook, which announces itself and blocks. The window is closed,
// the run returns, main returns, and the process's exit-time destructors run; only then, from
// a destructor function (which the C library runs after them), are the hooks released. Each
// then reads the text captured in its own closure and its handler answers through the text
// input channel and its codec. Were the plugin or the codec among the destroyed objects, the
// hook would read freed memory (the address-sanitizer build reports it) and the answer would
// go through a destroyed codec.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#include "internal/logline/log_line.h"
#include "src/startup/application.h"
#include "src/startup/default_plugins.h"

namespace {

// Never destroyed: used after the exit-time destructors.
std::mutex& mu = *new std::mutex;
std::condition_variable& changed = *new std::condition_variable;
bool released = false;  // guarded by mu
int started = 0;        // guarded by mu
int finished = 0;       // guarded by mu
std::string& seen = *new std::string;  // guarded by mu: what the last hook read

__attribute__((destructor)) void releaseHooksAfterExitDestructors() {
  std::unique_lock lock(mu);
  released = true;
  changed.notify_all();
  changed.wait_for(lock, std::chrono::seconds(10), [] { return finished == started; });
  ferrowind::internal::logLine("e2e: " + std::to_string(finished) + " of " +
                               std::to_string(started) + " keyboard hooks read \"" + seen +
                               "\" after exit");
}

}  // namespace

int main() {
  // Long enough that the closure lives outside the function object, on the heap.
  const std::string label = "the keyboard hook's own text, kept in its closure";
  ferrowind::defaultTextinputPlugin.virtualKeyboardShow = [label] {
    std::unique_lock lock(mu);
    ++started;
    ferrowind::internal::logLine("e2e: keyboard hook started");
    changed.wait(lock, [] { return released; });
    seen = label;
    ++finished;
    changed.notify_all();
  };
  auto result = ferrowind::Run({});
  if (!result) {
    ferrowind::internal::logLine(result.error().text());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
