// Preferences round trips as the application sees them: the stand-in engine sends a call and
// records the latency until the reply arrives (scenario call to reply). "setInt" includes the
// store's synchronous write; "getAll" reads a store of 10,000 entries. For scale, the same
// run measures a plain write+fsync of one "setInt" log record's size on the same file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "plugin/standard_message_codec.h"
#include "plugins/shared_preferences/plugin.h"
#include "tests/channels/engine_driver.h"
#include "bench/support/latency_counters.h"

namespace {

using ferrowind::channels_test::EngineDriver;
using ferrowind::channels_test::MakeTempDir;
namespace fs = std::filesystem;

const std::string kChannel = "plugins.flutter.io/shared_preferences";
constexpr int kEntries = 10000;
// A "setInt" of a short key: the log record's header, the write batch's header, the key and the
// five value bytes.
constexpr size_t kSetIntRecordBytes = 7 + 12 + 1 + 1 + 15 + 1 + 5;

void reportPercentiles(benchmark::State& state, std::vector<double> micros) {
  if (micros.empty()) return;
  state.counters["calls"] = static_cast<double>(micros.size());
  ferrowind::bench::setLatencyCounters(state, std::move(micros));
}

// Whether the reply to scenario send `seq` arrived within a minute. Looks at the transcript's
// text every 10 ms rather than parsing it each millisecond: getAll replies are large.
bool waitForReply(const EngineDriver& driver, int seq) {
  const std::string marker = ",\"seq\":" + std::to_string(seq) + ",\"channel\":";
  return ferrowind::channels_test::WaitUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string transcript = ferrowind::channels_test::ReadFile(driver.transcriptPath());
        const size_t at = transcript.find(marker);
        return at != std::string::npos && transcript.find('\n', at) != std::string::npos;
      },
      std::chrono::minutes(1));
}

// Fills the store that the plugin will open under `config` with kEntries int32 entries.
bool prefill(const fs::path& config) {
  const fs::path store = config / "quennory/tolvarine/shared_preferences.leveldb";
  fs::create_directories(store.parent_path());
  leveldb::Options options;
  options.create_if_missing = true;
  leveldb::DB* db = nullptr;
  if (!leveldb::DB::Open(options, store.string(), &db).ok()) return false;
  const ferrowind::plugin::StandardMessageCodec codec;
  leveldb::WriteBatch batch;
  for (int i = 0; i < kEntries; ++i) {
    auto value = codec.EncodeMessage(ferrowind::plugin::ChannelValue(int32_t{i})).value();
    char key[32];
    std::snprintf(key, sizeof key, "flutter.key%05d", i);
    batch.Put(key, leveldb::Slice(reinterpret_cast<const char*>(value.data()), value.size()));
  }
  const bool ok = db->Write(leveldb::WriteOptions(), &batch).ok();
  delete db;
  return ok;
}

// Runs `calls` one after the other (each waits for its reply) against a plugin on a store in a
// fresh configuration directory, and reports the recorded latencies.
void roundTrips(benchmark::State& state, const std::string& call, int calls, bool filled) {
  std::string scenario;
  for (int i = 0; i < calls; ++i)
    scenario += "send " + kChannel + " stdmethod:" + call + "\nawait\n";
  std::vector<double> micros;
  for (auto _ : state) {
    const fs::path config = MakeTempDir();
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (filled && !prefill(config)) {
      state.SkipWithError("could not fill the store");
      return;
    }
    {
      ferrowind::shared_preferences::SharedPreferencesPlugin plugin;
      plugin.VendorName = "quennory";
      plugin.ApplicationName = "tolvarine";
      EngineDriver driver(scenario);
      if (!plugin.InitPlugin(driver.Messenger()) || driver.Start() != 0 ||
          !waitForReply(driver, calls)) {
        state.SkipWithError("the plugin did not answer every call");
        return;
      }
      driver.Stop();
      micros.clear();
      for (const auto& reply : driver.Events("reply"))
        micros.push_back(reply["latency_ns"].get<double>() / 1000.0);
      state.counters["reply_bytes"] =
          static_cast<double>(driver.Events("reply").back()["hex"].get<std::string>().size() / 2);
    }
    fs::remove_all(config);
  }
  reportPercentiles(state, std::move(micros));
}

void SetIntRoundTrip(benchmark::State& state) {
  roundTrips(state, R"(setInt {"key":"flutter.counter","value":42})",
             static_cast<int>(state.range(0)), false);
}

void GetAllRoundTrip(benchmark::State& state) {
  roundTrips(state, "getAll", static_cast<int>(state.range(0)), true);
}

// What one durable write of a "setInt" record's size costs on this machine's disk.
void WriteFsync(benchmark::State& state) {
  const fs::path dir = MakeTempDir();
  const int fd = ::open((dir / "log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  const std::string record(kSetIntRecordBytes, 'r');
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()) ||
        ::fsync(fd) != 0) {
      state.SkipWithError("write or fsync failed");
      break;
    }
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  ::close(fd);
  fs::remove_all(dir);
  reportPercentiles(state, std::move(micros));
}

BENCHMARK(SetIntRoundTrip)
    ->ArgName("calls")
    ->Arg(300)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GetAllRoundTrip)->ArgName("calls")->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFsync)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
