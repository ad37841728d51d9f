// Copies and loads of at most 16 bytes done inline, with no call into the C library.
//
// Most texts in channel messages (map keys, method names, short values) are a few bytes
// long; for them a call to memcpy or memcmp costs more than the work itself. Every operation
// here reads and writes only the `n` bytes it is given, so it is safe at the very end of a
// buffer.
//
// Thread safety: pure functions of their arguments.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ferrowind::plugin {

inline constexpr size_t kShortCopyMax = 16;

// Copies `n` (at most 16) bytes from `from` to `to`: two loads of one width that may overlap,
// then two stores, so any length takes a fixed, branch-light path.
[[gnu::always_inline]] inline void CopyShort(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, s, 8);
    std::memcpy(&tail, s + n - 8, 8);
    std::memcpy(d, &head, 8);
    std::memcpy(d + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, s, 4);
    std::memcpy(&tail, s + n - 4, 4);
    std::memcpy(d, &head, 4);
    std::memcpy(d + n - 4, &tail, 4);
  } else if (n != 0) {
    const uint8_t first = s[0], middle = s[n / 2], last = s[n - 1];
    d[0] = first;
    d[n / 2] = middle;
    d[n - 1] = last;
  }
}

// The first `n` (at most 8) bytes at `p` as a number whose order is the order of the bytes
// compared one by one, unsigned; missing bytes count as zero.
[[gnu::always_inline]] inline uint64_t LoadOrderedWord(const void* p, size_t n) {
  uint8_t bytes[8] = {};
  CopyShort(bytes, p, n);
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) word = std::byteswap(word);
  return word;
}

}  // namespace ferrowind::plugin
