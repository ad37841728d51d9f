// Test harness for the engine binding: a temporary application bundle (assets directory,
// ICU file, optional scenario) and the stand-in engine's transcript, read back as JSON.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ferrowind::embedder::testing {

namespace fs = std::filesystem;

class TempBundle {
 public:
  TempBundle() {
    std::string pattern = (fs::temp_directory_path() / "ferrowind-embedder-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::create_directories(dir / "flutter_assets");
    std::ofstream(dir / "icudtl.dat") << "icu";
  }
  ~TempBundle() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string assets() const { return (dir / "flutter_assets").string(); }
  std::string icu() const { return (dir / "icudtl.dat").string(); }
  std::string transcript() const { return (dir / "transcript.jsonl").string(); }
  std::string writeScenario(const std::string& text) const {
    std::ofstream(dir / "scenario.txt") << text;
    return (dir / "scenario.txt").string();
  }

  // Every transcript record, in order.
  std::vector<nlohmann::json> records() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(transcript());
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    }
    return out;
  }
  std::vector<nlohmann::json> records(const std::string& event) const {
    std::vector<nlohmann::json> out;
    for (auto& r : records()) {
      if (r["event"] == event) out.push_back(r);
    }
    return out;
  }

  fs::path dir;
};

}  // namespace ferrowind::embedder::testing
