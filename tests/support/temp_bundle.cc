/*
 * Lays out an on-disk bundle for a test, steers the engine through process environment variables
 * and reads back the transcript written there. The constructor fills the directory,
 * exportEnvironment names the transcript and scenario files in it, and events reads the transcript
 * afresh on every call, so hasViolation sees whatever has been written by then.
 */
#include "tests/support/temp_bundle.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace ferrowind::testsupport {

std::filesystem::path MakeTempDir() {
  // mkdtemp replaces the six X's in place, so this must be a writable string; afterwards it holds
  // the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "ferrowind-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // One last call after the deadline, so a condition that came true during the final sleep still
    // counts.
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TempBundle::TempBundle() : dir(MakeTempDir()) {
  std::filesystem::create_directory(dir / "flutter_assets");
  // A bundle of code run by the VM (not ahead-of-time) carries its kernel among the assets.
  std::ofstream(dir / "flutter_assets" / "kernel_blob.bin") << "kernel";
  std::ofstream(dir / "icudtl.dat") << "icu";
}

TempBundle::~TempBundle() {
  // With an error_code, remove_all reports file system errors here instead of throwing, which
  // would terminate the program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string TempBundle::writeScenario(std::string_view text) const {
  const std::filesystem::path path = dir / "scenario.txt";
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

void TempBundle::exportEnvironment(std::optional<std::string_view> scenario) const {
  ::setenv("STANDIN_ENGINE_TRANSCRIPT", transcript().c_str(), 1);
  if (scenario) {
    ::setenv("STANDIN_ENGINE_SCENARIO", writeScenario(*scenario).c_str(), 1);
  } else {
    ::unsetenv("STANDIN_ENGINE_SCENARIO");
  }
  ::unsetenv("STANDIN_ENGINE_RUN_RESULT");
  ::unsetenv("STANDIN_ENGINE_AOT");
}

std::vector<nlohmann::json> TempBundle::events(std::string_view kind) const {
  const std::string text = ReadFile(transcript());
  std::vector<nlohmann::json> out;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    if (end == start) continue;
    nlohmann::json event = nlohmann::json::parse(text.begin() + start, text.begin() + end);
    // A record without an "event" reads as "", so it passes only when no kind is asked for.
    if (kind.empty() || event.value("event", "") == kind) out.push_back(std::move(event));
  }
  return out;
}

bool TempBundle::hasViolation(std::string_view rule) const {
  for (const auto& v : events("violation")) {
    if (v.value("rule", "") == rule) return true;
  }
  return false;
}

}  // namespace ferrowind::testsupport
