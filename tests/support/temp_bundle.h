// TempBundle: a throw-away application bundle for the tests that run the stand-in engine: a
// fresh directory under the system's temporary directory with the assets directory (holding
// a kernel_blob.bin), the ICU data file and the scenario, where the stand-in writes its
// transcript, read back here as JSON objects. The directory and everything in it go when the
// bundle is destroyed. Also the small file and waiting helpers these tests share.
//
// Thread safety: construct, point the engine at it and destroy on one thread; the transcript
// readers may run on any thread while the engine is still writing (a line not yet complete
// is left for the next read).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferrowind::testsupport {

// A fresh, empty directory under the system's temporary directory.
std::filesystem::path MakeTempDir();

// The whole file, or nothing when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Polls `done` every millisecond until it is true or `limit` has passed; returns its last
// value. The limit only bounds a failing test, it measures nothing.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

class TempBundle {
 public:
  TempBundle();
  ~TempBundle();
  TempBundle(const TempBundle&) = delete;
  TempBundle& operator=(const TempBundle&) = delete;

  std::string assets() const { return (dir / "flutter_assets").string(); }
  std::string icu() const { return (dir / "icudtl.dat").string(); }
  std::string transcript() const { return (dir / "transcript.jsonl").string(); }
  // Writes the stand-in's scenario file and returns its path.
  std::string writeScenario(std::string_view text) const;

  // Points the stand-in engine of this process at the bundle: the transcript goes here, the
  // scenario is `scenario` (none: the stand-in runs its demo application), and no start-up
  // result or ahead-of-time mode is forced.
  void exportEnvironment(std::optional<std::string_view> scenario) const;

  // Every complete transcript record in order, or only those whose "event" is `kind`. A
  // complete line that is not JSON throws: the transcript is broken.
  std::vector<nlohmann::json> events(std::string_view kind = {}) const;
  // True when the stand-in recorded a violation of `rule`.
  bool hasViolation(std::string_view rule) const;

  const std::filesystem::path dir;
};

}  // namespace ferrowind::testsupport
