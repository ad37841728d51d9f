#include "plugin/standard_message_codec.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>
#include <utility>

#include "plugin/endian.h"
#include "plugin/error.h"

namespace ferrowind::plugin {
namespace {

using internal::Fail;
using internal::Failure;
using internal::Wrapped;
using Status = StandardMessageCodec::Status;

enum Tag : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kBigInt = 5,
  kFloat64 = 6,
  kString = 7,
  kByteSlice = 8,
  kInt32Slice = 9,
  kInt64Slice = 10,
  kFloat64Slice = 11,
  kList = 12,
  kMap = 13,
};

const std::string kNestingLimit = std::to_string(StandardMessageCodec::kMaxNestingDepth);

// The reader's end-of-data error: "EOF" when nothing is left, "unexpected EOF" when some
// but not all of the wanted bytes are.
Failure EndOfData(const ReadBuffer& buffer) {
  return Failure(buffer.Unread() == 0 ? "EOF" : "unexpected EOF");
}

// The next `n` bytes, consumed; fails without moving when fewer remain.
Expected<const uint8_t*> Take(ReadBuffer& buffer, size_t n) {
  if (buffer.Unread() < n) return Fail(EndOfData(buffer));
  const uint8_t* p = buffer.data.data() + buffer.pos;
  buffer.pos += n;
  return p;
}

template <class T>
Expected<T> TakeNumber(ReadBuffer& buffer) {
  auto p = Take(buffer, sizeof(T));
  if (!p) return Fail(p.error());
  return LoadNumber<T>(*p);
}

// A size followed by that many bytes, as a view into the buffer.
Expected<std::span<const uint8_t>> ReadByteRun(ReadBuffer& buffer) {
  auto size = StandardMessageCodec::readSize(buffer);
  if (!size) return Wrapped("reading size", size.error());
  if (*size > buffer.Unread()) return Fail("message corrupted: not enough bytes in buffer");
  std::span<const uint8_t> run = buffer.data.subspan(buffer.pos, *size);
  buffer.pos += *size;
  return run;
}

template <class T>
Status WriteNumericSlice(Bytes& buffer, std::span<const T> values) {
  if (auto s = StandardMessageCodec::writeSize(buffer, static_cast<int64_t>(values.size())); !s) {
    return s;
  }
  StandardMessageCodec::writeAlignment(buffer, sizeof(T));
  AppendNumbers(buffer, values);
  return {};
}

template <class T>
Expected<std::vector<T>> ReadNumericSlice(ReadBuffer& buffer, size_t origin) {
  auto count = StandardMessageCodec::readSize(buffer);
  if (!count) return Fail(count.error());
  StandardMessageCodec::readAlignment(buffer, origin, sizeof(T));
  // The size is at most 2^32 - 1, so the product cannot overflow; checking it against the
  // remaining bytes first keeps a forged count from reserving memory.
  auto block = Take(buffer, *count * sizeof(T));
  if (!block) return Fail(block.error());
  std::vector<T> out(*count);
  LoadNumbers<T>(*block, out);
  return out;
}

// A text value's bytes, as a view into the buffer.
Expected<std::string_view> ReadText(ReadBuffer& buffer) {
  auto run = ReadByteRun(buffer);
  if (!run) return Wrapped("reading byte slice for string", run.error());
  return std::string_view(reinterpret_cast<const char*>(run->data()), run->size());
}

// Stores a reader's result in `out` as a value of the matching kind.
template <class T>
Status Assign(ChannelValue& out, Expected<T> result) {
  if (!result) return Fail(std::move(result.error()));
  out.emplace<T>(std::move(*result));
  return {};
}

// Containers are filled in place: each element is read straight into its slot rather than
// returned and moved through every level above it.
Status ReadListInto(ReadBuffer& buffer, size_t origin, ChannelList& list) {
  auto count = StandardMessageCodec::readSize(buffer);
  if (!count) return Fail(std::move(count.error()));
  // Every element takes at least one byte, so a count beyond the remaining bytes is a lie
  // that the element reads will report; do not reserve for it.
  list.reserve(std::min(*count, buffer.Unread()));
  for (size_t i = 0; i < *count; ++i) {
    if (auto s = StandardMessageCodec::readValueInto(buffer, origin, list.emplace_back()); !s) {
      return s;
    }
  }
  return {};
}

Status ReadMapInto(ReadBuffer& buffer, size_t origin, ChannelMap& map) {
  auto count = StandardMessageCodec::readSize(buffer);
  if (!count) return Fail(std::move(count.error()));
  for (size_t i = 0; i < *count; ++i) {
    ChannelValue key;
    if (auto s = StandardMessageCodec::readValueInto(buffer, origin, key); !s) return s;
    // Maps written by this codec arrive in key order, so the end is usually the right place.
    // A repeated key keeps its entry and takes the later value.
    auto entry = map.try_emplace(map.end(), std::move(key));
    if (auto s = StandardMessageCodec::readValueInto(buffer, origin, entry->second); !s) {
      return s;
    }
  }
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Base-16 text with an optional sign and at least one digit, nothing else.
std::optional<BigInt> ParseHexBigInt(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::string digits = "0x";
  digits.reserve(text.size() + 2);
  for (char c : text) {
    if (HexDigit(c) < 0) return std::nullopt;
    digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  BigInt value(digits);
  if (negative) value = -value;
  return value;
}

}  // namespace

Expected<ChannelValue> StandardMessageCodec::DecodeMessage(
    std::span<const uint8_t> message) const {
  ReadBuffer buffer(message);
  auto value = readValue(buffer);
  if (!value) return Wrapped("failed to decode data to message", value.error());
  return value;
}

Expected<Bytes> StandardMessageCodec::EncodeMessage(const ChannelValue& message) const {
  Bytes buffer;
  buffer.reserve(StandardMessageCodec::kInitialBufferCapacity);
  if (auto s = writeValue(buffer, message); !s) {
    return Wrapped("failed to encode message", s.error());
  }
  return buffer;
}

Status StandardMessageCodec::writeValue(Bytes& buffer, const ChannelValue& value, int depth) {
  return std::visit(
      [&](const auto& x) -> Status {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          buffer.push_back(kNull);
          return {};
        } else if constexpr (std::is_same_v<T, bool>) {
          buffer.push_back(x ? kTrue : kFalse);
          return {};
        } else if constexpr (std::is_same_v<T, int32_t>) {
          buffer.push_back(kInt32);
          AppendNumber(buffer, x);
          return {};
        } else if constexpr (std::is_same_v<T, int64_t>) {
          buffer.push_back(kInt64);
          AppendNumber(buffer, x);
          return {};
        } else if constexpr (std::is_same_v<T, BigInt>) {
          buffer.push_back(kBigInt);
          return writeBigInt(buffer, x);
        } else if constexpr (std::is_same_v<T, double>) {
          buffer.push_back(kFloat64);
          writeFloat64(buffer, x);
          return {};
        } else if constexpr (std::is_same_v<T, std::string>) {
          buffer.push_back(kString);
          return writeString(buffer, x);
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          buffer.push_back(kByteSlice);
          return writeByteSlice(buffer, x);
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          buffer.push_back(kInt32Slice);
          return writeInt32Slice(buffer, x);
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
          buffer.push_back(kInt64Slice);
          return writeInt64Slice(buffer, x);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          buffer.push_back(kFloat64Slice);
          return writeFloat64Slice(buffer, x);
        } else if constexpr (std::is_same_v<T, ChannelList>) {
          buffer.push_back(kList);
          return writeList(buffer, x, depth);
        } else if constexpr (std::is_same_v<T, ChannelMap>) {
          buffer.push_back(kMap);
          return writeMap(buffer, x, depth);
        } else {
          return Fail(MessageTypeError{std::string("type ") + KindName(value) +
                                       " is not supported by StandardMessageCodec"}
                          .AsFailure());
        }
      },
      value.variant());
}

Status StandardMessageCodec::writeSize(Bytes& buffer, int64_t size) {
  if (size < 0) return Fail("invalid size: negative");
  if (size < 254) {
    buffer.push_back(static_cast<uint8_t>(size));
  } else if (size <= 0xffff) {
    buffer.push_back(254);
    AppendNumber(buffer, static_cast<uint16_t>(size));
  } else if (size <= 0xffffffffLL) {
    buffer.push_back(255);
    AppendNumber(buffer, static_cast<uint32_t>(size));
  } else {
    // The format has no form for it; truncating would corrupt the message.
    return Fail("invalid size: too large");
  }
  return {};
}

void StandardMessageCodec::writeAlignment(Bytes& buffer, size_t alignment) {
  size_t r = buffer.size() % alignment;
  if (r != 0) buffer.insert(buffer.end(), alignment - r, uint8_t{0});
}

void StandardMessageCodec::writeFloat64(Bytes& buffer, double value) {
  writeAlignment(buffer, 8);
  AppendNumber(buffer, value);
}

Status StandardMessageCodec::writeBigInt(Bytes& buffer, const BigInt& value) {
  std::string text = value.sign() < 0 ? "-" : "";
  BigInt magnitude = value.sign() < 0 ? BigInt(-value) : value;
  std::string digits = magnitude.str(0, std::ios_base::hex);
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  text += digits;
  return writeString(buffer, text);
}

Status StandardMessageCodec::writeString(Bytes& buffer, std::string_view value) {
  if (auto s = writeSize(buffer, static_cast<int64_t>(value.size())); !s) return s;
  buffer.insert(buffer.end(), value.begin(), value.end());
  return {};
}

Status StandardMessageCodec::writeByteSlice(Bytes& buffer, std::span<const uint8_t> value) {
  if (auto s = writeSize(buffer, static_cast<int64_t>(value.size())); !s) return s;
  buffer.insert(buffer.end(), value.begin(), value.end());
  return {};
}

Status StandardMessageCodec::writeInt32Slice(Bytes& buffer, std::span<const int32_t> value) {
  return WriteNumericSlice(buffer, value);
}

Status StandardMessageCodec::writeInt64Slice(Bytes& buffer, std::span<const int64_t> value) {
  return WriteNumericSlice(buffer, value);
}

Status StandardMessageCodec::writeFloat64Slice(Bytes& buffer, std::span<const double> value) {
  return WriteNumericSlice(buffer, value);
}

Status StandardMessageCodec::writeList(Bytes& buffer, const ChannelList& value, int depth) {
  if (depth >= kMaxNestingDepth) {
    return Fail("value nested deeper than " + kNestingLimit + " lists and maps");
  }
  if (auto s = writeSize(buffer, static_cast<int64_t>(value.size())); !s) return s;
  for (const ChannelValue& element : value) {
    if (auto s = writeValue(buffer, element, depth + 1); !s) return s;
  }
  return {};
}

Status StandardMessageCodec::writeMap(Bytes& buffer, const ChannelMap& value, int depth) {
  if (depth >= kMaxNestingDepth) {
    return Fail("value nested deeper than " + kNestingLimit + " lists and maps");
  }
  if (auto s = writeSize(buffer, static_cast<int64_t>(value.size())); !s) return s;
  for (const auto& [key, element] : value) {
    if (auto s = writeValue(buffer, key, depth + 1); !s) return s;
    if (auto s = writeValue(buffer, element, depth + 1); !s) return s;
  }
  return {};
}

Expected<ChannelValue> StandardMessageCodec::readValue(ReadBuffer& buffer) {
  return readValueAligned(buffer, buffer.Unread());
}

Expected<ChannelValue> StandardMessageCodec::readValueAligned(ReadBuffer& buffer,
                                                              size_t origin) {
  ChannelValue value;
  if (auto s = readValueInto(buffer, origin, value); !s) return Fail(std::move(s.error()));
  return value;
}

Status StandardMessageCodec::readValueInto(ReadBuffer& buffer, size_t origin,
                                           ChannelValue& out) {
  if (buffer.Unread() == 0) return Wrapped("reading value type", EndOfData(buffer));
  uint8_t tag = buffer.data[buffer.pos++];

  switch (tag) {
    case kNull:
      out.emplace<std::monostate>();
      return {};
    case kTrue:
      out.emplace<bool>(true);
      return {};
    case kFalse:
      out.emplace<bool>(false);
      return {};
    case kInt32:
      return Assign(out, TakeNumber<int32_t>(buffer));
    case kInt64:
      return Assign(out, TakeNumber<int64_t>(buffer));
    case kBigInt:
      return Assign(out, readBigInt(buffer));
    case kFloat64:
      return Assign(out, readFloat64(buffer, origin));
    case kString: {
      auto text = ReadText(buffer);
      if (!text) return Fail(std::move(text.error()));
      out.emplace<std::string>(*text);
      return {};
    }
    case kByteSlice:
      return Assign(out, readByteSlice(buffer));
    case kInt32Slice:
      return Assign(out, readInt32Slice(buffer, origin));
    case kInt64Slice:
      return Assign(out, readInt64Slice(buffer, origin));
    case kFloat64Slice:
      return Assign(out, readFloat64Slice(buffer, origin));
    case kList:
    case kMap: {
      if (buffer.depth >= kMaxNestingDepth) {
        return Fail("message corrupted: values nested deeper than " + kNestingLimit +
                    " lists and maps");
      }
      ++buffer.depth;
      Status result = tag == kList ? ReadListInto(buffer, origin, out.emplace<ChannelList>())
                                   : ReadMapInto(buffer, origin, out.emplace<ChannelMap>());
      --buffer.depth;
      return result;
    }
    default:
      return Fail("invalid message value type");
  }
}

Expected<size_t> StandardMessageCodec::readSize(ReadBuffer& buffer) {
  auto first = TakeNumber<uint8_t>(buffer);
  if (!first) return Fail(first.error());
  if (*first < 254) return size_t{*first};
  if (*first == 254) {
    auto size = TakeNumber<uint16_t>(buffer);
    if (!size) return Fail(size.error());
    return size_t{*size};
  }
  auto size = TakeNumber<uint32_t>(buffer);
  if (!size) return Fail(size.error());
  return size_t{*size};
}

void StandardMessageCodec::readAlignment(ReadBuffer& buffer, size_t origin, size_t alignment) {
  size_t offset = origin - buffer.Unread();
  size_t r = offset % alignment;
  if (r != 0) buffer.pos += std::min(alignment - r, buffer.Unread());
}

Expected<double> StandardMessageCodec::readFloat64(ReadBuffer& buffer, size_t origin) {
  readAlignment(buffer, origin, 8);
  return TakeNumber<double>(buffer);
}

Expected<BigInt> StandardMessageCodec::readBigInt(ReadBuffer& buffer) {
  auto run = ReadByteRun(buffer);
  if (!run) return Wrapped("reading byte slice for bigint", run.error());
  auto value =
      ParseHexBigInt(std::string_view(reinterpret_cast<const char*>(run->data()), run->size()));
  if (!value) return Fail("invalid binary encoding for bigint");
  return std::move(*value);
}

Expected<std::string> StandardMessageCodec::readString(ReadBuffer& buffer) {
  auto text = ReadText(buffer);
  if (!text) return Fail(std::move(text.error()));
  return std::string(*text);
}

Expected<std::vector<uint8_t>> StandardMessageCodec::readByteSlice(ReadBuffer& buffer) {
  auto run = ReadByteRun(buffer);
  if (!run) return Fail(run.error());
  return std::vector<uint8_t>(run->begin(), run->end());
}

Expected<std::vector<int32_t>> StandardMessageCodec::readInt32Slice(ReadBuffer& buffer,
                                                                    size_t origin) {
  return ReadNumericSlice<int32_t>(buffer, origin);
}

Expected<std::vector<int64_t>> StandardMessageCodec::readInt64Slice(ReadBuffer& buffer,
                                                                    size_t origin) {
  return ReadNumericSlice<int64_t>(buffer, origin);
}

Expected<std::vector<double>> StandardMessageCodec::readFloat64Slice(ReadBuffer& buffer,
                                                                     size_t origin) {
  return ReadNumericSlice<double>(buffer, origin);
}

Expected<ChannelList> StandardMessageCodec::readList(ReadBuffer& buffer, size_t origin) {
  ChannelList list;
  if (auto s = ReadListInto(buffer, origin, list); !s) return Fail(std::move(s.error()));
  return list;
}

Expected<ChannelMap> StandardMessageCodec::readMap(ReadBuffer& buffer, size_t origin) {
  ChannelMap map;
  if (auto s = ReadMapInto(buffer, origin, map); !s) return Fail(std::move(s.error()));
  return map;
}

}  // namespace ferrowind::plugin
