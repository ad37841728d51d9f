// A host with one extra plugin whose asynchronous handlers outlive the run: each call of
// "slow" on the standard-codec channel "e2e/slow" announces itself, waits until the run
// operation has returned (the window was closed), then replies and sends a method call of
// its own, so that the reply path and the messenger are used after the run has ended.
// `main` waits for every handler to finish before it exits.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "internal/logline/log_line.h"
#include "plugin/method_channel.h"
#include "plugin/standard_method_codec.h"
#include "src/startup/application.h"

namespace {

using ferrowind::plugin::ChannelValue;

std::mutex mu;
std::condition_variable changed;
bool runEnded = false;  // guarded by mu
int started = 0;        // guarded by mu
int finished = 0;       // guarded by mu

class slowPlugin : public ferrowind::Plugin {
 public:
  std::string TypeName() const override { return "*e2e.slowPlugin"; }
  ferrowind::internal::Expected<void> InitPlugin(
      ferrowind::plugin::BinaryMessenger& messenger) override {
    // The shared codec, never destroyed: a handler still encodes its reply after it has
    // counted itself finished, when `main` may already be running the exit destructors.
    channel = std::make_unique<ferrowind::plugin::MethodChannel>(
        ferrowind::plugin::NewMethodChannel(messenger, "e2e/slow",
                                             ferrowind::plugin::StandardMethodCodec::GetInstance()));
    ferrowind::plugin::MethodChannel* ch = channel.get();
    channel->HandleFunc(
        "slow", [ch](const ChannelValue& arguments) -> ferrowind::internal::Expected<ChannelValue> {
          {
            std::unique_lock lock(mu);
            ++started;
            ferrowind::internal::logLine("e2e: handler started");
            changed.wait(lock, [] { return runEnded; });
          }
          // The engine has been shut down: the send is refused, and says so.
          auto sent = ch->InvokeMethod("late", arguments);
          ferrowind::internal::logLine(sent ? "e2e: late send accepted"
                                            : "e2e: late send refused: " + sent.error().text());
          {
            std::lock_guard lock(mu);
            ++finished;
            changed.notify_all();
          }
          return arguments;
        });
    return {};
  }

  std::unique_ptr<ferrowind::plugin::MethodChannel> channel;
};

}  // namespace

int main() {
  // Never destroyed: its handlers may still be returning when the process exits.
  auto* slow = new slowPlugin;
  auto result = ferrowind::Run({ferrowind::AddPlugin(slow)});
  std::unique_lock lock(mu);
  runEnded = true;
  changed.notify_all();
  changed.wait_for(lock, std::chrono::seconds(10), [] { return finished == started; });
  ferrowind::internal::logLine("e2e: " + std::to_string(finished) + " of " +
                               std::to_string(started) + " handlers finished after the run");
  if (!result) {
    ferrowind::internal::logLine(result.error().text());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
