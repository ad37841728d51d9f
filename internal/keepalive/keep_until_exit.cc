#include "internal/keepalive/keep_until_exit.h"

#include <mutex>
#include <vector>

namespace ferrowind::internal {

void keepUntilExit(std::shared_ptr<const void> object) {
  // Allocated once and never freed, so no exit-time destructor can pull an object away from
  // a thread that still uses it.
  static std::mutex* mu = new std::mutex;
  static auto* kept = new std::vector<std::shared_ptr<const void>>;
  std::lock_guard lock(*mu);
  kept->push_back(std::move(object));
}

}  // namespace ferrowind::internal
