// The byte order of every multi-byte number in the standard binary format, and the small
// load/store helpers that apply it.
//
// `endian` is fixed to the machine's own order, found by examining the lowest-addressed byte
// of the machine-word integer 1. It is computed at compile time, so it holds before any
// channel exists and never changes; on the x86-64 machines the host runs on it is
// little-endian, and the helpers below reduce to plain copies.
//
// Thread safety: `endian` is a constant; the helpers touch only their arguments.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "internal/bytes.h"

namespace ferrowind::plugin {

enum class ByteOrder { kLittleEndian, kBigEndian };

namespace endian_detail {
constexpr ByteOrder ProbeByteOrder() {
  auto bytes = std::bit_cast<std::array<uint8_t, sizeof(uintptr_t)>>(uintptr_t{1});
  return bytes[0] != 0 ? ByteOrder::kLittleEndian : ByteOrder::kBigEndian;
}
}  // namespace endian_detail

inline constexpr ByteOrder endian = endian_detail::ProbeByteOrder();

// True when numbers in `endian` order have the same bytes as in memory.
inline constexpr bool kEndianIsNative =
    (endian == ByteOrder::kLittleEndian) == (std::endian::native == std::endian::little);

namespace endian_detail {
template <class T>
T Swap(T v) {
  using U = std::conditional_t<sizeof(T) == 2, uint16_t,
                               std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
  auto u = std::bit_cast<U>(v);
  if constexpr (sizeof(T) == 2) {
    u = __builtin_bswap16(u);
  } else if constexpr (sizeof(T) == 4) {
    u = __builtin_bswap32(u);
  } else {
    u = __builtin_bswap64(u);
  }
  return std::bit_cast<T>(u);
}
}  // namespace endian_detail

// Appends `v` in `endian` order.
template <class T>
void AppendNumber(internal::Bytes& out, T v) {
  static_assert(std::is_arithmetic_v<T>);
  if constexpr (!kEndianIsNative && sizeof(T) > 1) v = endian_detail::Swap(v);
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &v, sizeof(T));
  out.insert(out.end(), raw, raw + sizeof(T));
}

// Reads a T in `endian` order from `p`, which must hold sizeof(T) bytes (no alignment needed).
template <class T>
T LoadNumber(const uint8_t* p) {
  static_assert(std::is_arithmetic_v<T>);
  T v;
  std::memcpy(&v, p, sizeof(T));
  if constexpr (!kEndianIsNative && sizeof(T) > 1) v = endian_detail::Swap(v);
  return v;
}

// Appends all of `values` as one block in `endian` order.
template <class T>
void AppendNumbers(internal::Bytes& out, std::span<const T> values) {
  static_assert(std::is_arithmetic_v<T>);
  size_t at = out.size();
  out.resize(at + values.size_bytes());
  if (values.empty()) return;
  std::memcpy(out.data() + at, values.data(), values.size_bytes());
  if constexpr (!kEndianIsNative && sizeof(T) > 1) {
    for (size_t i = 0; i < values.size(); ++i) {
      T v = endian_detail::Swap(values[i]);
      std::memcpy(out.data() + at + i * sizeof(T), &v, sizeof(T));
    }
  }
}

// Reads `out.size()` numbers in `endian` order from `p`, which must hold out.size_bytes().
template <class T>
void LoadNumbers(const uint8_t* p, std::span<T> out) {
  static_assert(std::is_arithmetic_v<T>);
  if (out.empty()) return;
  std::memcpy(out.data(), p, out.size_bytes());
  if constexpr (!kEndianIsNative && sizeof(T) > 1) {
    for (T& v : out) v = endian_detail::Swap(v);
  }
}

}  // namespace ferrowind::plugin
