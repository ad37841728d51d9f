// Bytes: the byte list of platform messages, replies and codec output.
#pragma once

#include <cstdint>
#include <vector>

namespace ferrowind::internal {
using Bytes = std::vector<uint8_t>;
}  // namespace ferrowind::internal
