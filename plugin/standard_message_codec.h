// StandardMessageCodec: the engine's standard binary message format for one ChannelValue.
//
// A value is a tag byte and a payload; multi-byte numbers are in `endian` order; floats and
// numeric lists are padded with zero bytes to a multiple of their element size, counted
// from the alignment origin (the first byte of the whole message the value is part of).
// Kinds never convert: int64 1 is written with tag 4 and read back as int64.
//
// Besides EncodeMessage/DecodeMessage, the value writer and readers are public static
// operations because the standard method codec frames calls and envelopes with them,
// writing and reading several values in one buffer with one alignment origin.
//
// Encoding meets the few reasons a value cannot be written (a kind outside the format,
// nesting too deep, a size the format cannot hold) as it goes, without an error object per
// value; a failed write leaves the buffer as it was.
//
// Decoding never reads past the data, never reserves storage for more elements than the
// remaining bytes could hold, and refuses values nested deeper than kMaxNestingDepth lists
// and maps so that hostile input cannot exhaust the stack. Encoding applies the same limit.
//
// Thread safety: the codec has no state; any thread may use it at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "internal/bytes.h"
#include "internal/errors/failure.h"
#include "plugin/channel_value.h"
#include "plugin/message_codec.h"

namespace ferrowind::plugin {

// The bytes of one message being read and the read position in them. Lives for one decode
// call on one thread.
struct ReadBuffer {
  explicit ReadBuffer(std::span<const uint8_t> bytes) : data(bytes) {}

  size_t Unread() const { return data.size() - pos; }

  std::span<const uint8_t> data;
  size_t pos = 0;
  // Lists and maps entered by the reader and not yet finished.
  int depth = 0;
};

class StandardMessageCodec final : public MessageCodec {
 public:
  // The process-wide instance; never destroyed, so handler threads may use it until exit.
  static const StandardMessageCodec& GetInstance();

  // Deepest nesting of lists and maps that is written or read; one more level fails. The
  // JSON writer uses the same bound.
  static constexpr int kMaxNestingDepth = 512;
  // Room reserved up front in each encoded message: a typical method call fits, so its
  // buffer is allocated once instead of growing byte by byte.
  static constexpr size_t kInitialBufferCapacity = 256;

  Expected<ChannelValue> DecodeMessage(std::span<const uint8_t> message) const override;
  Expected<Bytes> EncodeMessage(const ChannelValue& message) const override;

  using Status = Expected<void>;

  // Writers: append to `buffer`, whose first byte is the alignment origin. On failure the
  // buffer is left as it was. `depth` counts the lists and maps that enclose the value.
  static Status writeValue(Bytes& buffer, const ChannelValue& value, int depth = 0);
  static Status writeSize(Bytes& buffer, int64_t size);
  static void writeAlignment(Bytes& buffer, size_t alignment);
  static void writeFloat64(Bytes& buffer, double value);
  static Status writeBigInt(Bytes& buffer, const BigInt& value);
  static Status writeString(Bytes& buffer, std::string_view value);
  static Status writeByteSlice(Bytes& buffer, std::span<const uint8_t> value);
  static Status writeInt32Slice(Bytes& buffer, std::span<const int32_t> value);
  static Status writeInt64Slice(Bytes& buffer, std::span<const int64_t> value);
  static Status writeFloat64Slice(Bytes& buffer, std::span<const double> value);
  static Status writeList(Bytes& buffer, const ChannelList& value, int depth = 0);
  static Status writeMap(Bytes& buffer, const ChannelMap& value, int depth = 0);

  // Readers. `origin` is the count of bytes that were unread when the read position stood
  // at the alignment origin. readValue takes the current position as the origin.
  static Expected<ChannelValue> readValue(ReadBuffer& buffer);
  static Expected<ChannelValue> readValueAligned(ReadBuffer& buffer, size_t origin);
  // readValueAligned into `out`, which is replaced. On failure `out` holds a partial value
  // and must be dropped.
  static Status readValueInto(ReadBuffer& buffer, size_t origin, ChannelValue& out);
  static Expected<size_t> readSize(ReadBuffer& buffer);
  static void readAlignment(ReadBuffer& buffer, size_t origin, size_t alignment);
  static Expected<double> readFloat64(ReadBuffer& buffer, size_t origin);
  static Expected<BigInt> readBigInt(ReadBuffer& buffer);
  static Expected<std::vector<uint8_t>> readByteSlice(ReadBuffer& buffer);
  static Expected<std::vector<int32_t>> readInt32Slice(ReadBuffer& buffer, size_t origin);
  static Expected<std::vector<int64_t>> readInt64Slice(ReadBuffer& buffer, size_t origin);
  static Expected<std::vector<double>> readFloat64Slice(ReadBuffer& buffer, size_t origin);
};

}  // namespace ferrowind::plugin
