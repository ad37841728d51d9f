/*
 * Hands out numbered handles for the paths of ELF libraries and remembers each path until its
 * handle is collected. Creation checks the mode, the arguments and the file's first bytes before
 * it takes the lock, then records the path under a new number. Collecting and looking up search
 * the same map under the same lock, so an unknown number is simply not found.
 */
#include "standin/aot_data.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "standin/host_callbacks.h"

namespace ferrowind::standin {
namespace {

struct Registry {
  std::mutex mu;
  uintptr_t next = 0;                       // guarded by mu
  std::map<uintptr_t, std::string> live;    // guarded by mu; handle -> ELF path
};
Registry& Handles() {
  // Allocated on first use and not deleted, so a call during program exit still finds the lock and
  // the map.
  static auto* registry = new Registry;
  return *registry;
}

// Handles are numbers from a range of their own, never dereferenced and never reused.
constexpr uintptr_t kAotHandleBase = 0xa07'0000'0000;

bool StartsWithElfMagic(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  unsigned char magic[4] = {};
  const size_t n = std::fread(magic, 1, sizeof(magic), f);
  std::fclose(f);
  // A file shorter than four bytes fails on `n`.
  return n == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

}  // namespace

FlutterEngineResult CreateAotData(const FlutterEngineAOTDataSource* source,
                                  FlutterEngineAOTData* data_out) {
  if (!RunsAot() || source == nullptr || data_out == nullptr) return kInvalidArguments;
  if (source->type != kFlutterEngineAOTDataSourceTypeElfPath || source->elf_path == nullptr) {
    return kInvalidArguments;
  }
  if (!StartsWithElfMagic(source->elf_path)) return kInvalidArguments;
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mu);
  // The counter rises before it is used, so the first handle is the base plus 16.
  const uintptr_t handle = kAotHandleBase + 16 * ++r.next;
  r.live[handle] = source->elf_path;
  *data_out = reinterpret_cast<FlutterEngineAOTData>(handle);
  return kSuccess;
}

AotCollect CollectAotData(FlutterEngineAOTData data) {
  if (data == nullptr) return {kSuccess, std::nullopt};
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.live.find(reinterpret_cast<uintptr_t>(data));
  if (it == r.live.end()) return {kInvalidArguments, std::nullopt};
  // The path is copied out first, because the erase destroys the string in the map.
  AotCollect done{kSuccess, it->second};
  r.live.erase(it);
  return done;
}

std::optional<std::string> AotDataPath(FlutterEngineAOTData data) {
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mu);
  auto it = r.live.find(reinterpret_cast<uintptr_t>(data));
  if (it == r.live.end()) return std::nullopt;
  return it->second;
}

}  // namespace ferrowind::standin
