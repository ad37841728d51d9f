// The byte order of every multi-byte number in the standard binary format, and the small
// load/store helpers that apply it.
//
// `endian` is fixed to the machine's own order, found by examining the lowest-addressed byte
// of the machine-word integer 1. It is computed at compile time, so it holds before any
// channel exists and never changes. Since it is the machine's order by construction, a
// number's bytes on the wire are its bytes in memory: the helpers below are plain copies and
// there is never anything to swap.
//
// Thread safety: `endian` is a constant; the helpers touch only their arguments.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace ferrowind::plugin {

enum class ByteOrder { kLittleEndian, kBigEndian };

namespace endian_detail {
constexpr ByteOrder ProbeByteOrder() {
  auto bytes = std::bit_cast<std::array<uint8_t, sizeof(uintptr_t)>>(uintptr_t{1});
  return bytes[0] != 0 ? ByteOrder::kLittleEndian : ByteOrder::kBigEndian;
}
}  // namespace endian_detail

inline constexpr ByteOrder endian = endian_detail::ProbeByteOrder();

static_assert((endian == ByteOrder::kLittleEndian) == (std::endian::native == std::endian::little),
              "the copies below assume `endian` is the order numbers have in memory");

// Writes the bytes of `v` at `p`, which must have room for sizeof(T) bytes.
template <class T>
void StoreNumber(uint8_t* p, T v) {
  static_assert(std::is_arithmetic_v<T>);
  std::memcpy(p, &v, sizeof(T));
}

// Reads a T from `p`, which must hold sizeof(T) bytes (no alignment needed).
template <class T>
T LoadNumber(const uint8_t* p) {
  static_assert(std::is_arithmetic_v<T>);
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

// `count` numbers read from `p`, which must hold count * sizeof(T) bytes.
//
// Numeric lists are aligned from the start of their message, and message buffers come from
// the allocator, so `p` is nearly always aligned for T: the block is then handed to the
// vector as a range of T and copied once, without the zero fill that sizing the vector first
// would cost. A misaligned block (a message that starts at an odd address) takes the slower
// path and is never read through a misaligned T pointer.
template <class T>
std::vector<T> LoadNumbers(const uint8_t* p, size_t count) {
  static_assert(std::is_arithmetic_v<T>);
  if (reinterpret_cast<uintptr_t>(p) % alignof(T) == 0) {
    const T* first = reinterpret_cast<const T*>(p);
    return std::vector<T>(first, first + count);
  }
  std::vector<T> out(count);
  if (count != 0) std::memcpy(out.data(), p, count * sizeof(T));
  return out;
}

}  // namespace ferrowind::plugin
