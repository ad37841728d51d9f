#include "plugin/standard_message_codec.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "internal/hex/hex.h"
#include "plugin/endian.h"
#include "plugin/error.h"
#include "plugin/short_copy.h"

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

// The largest size the format can express; truncating a larger one would corrupt the message.
constexpr size_t kMaxSize = 0xffffffff;

const std::string kNestingLimit = std::to_string(StandardMessageCodec::kMaxNestingDepth);

// Base-16 text of a big integer: lower-case digits, "-" for a negative value, no prefix.
std::string BigIntText(const BigInt& value) {
  std::string text = value.sign() < 0 ? "-" : "";
  BigInt magnitude = value.sign() < 0 ? BigInt(-value) : value;
  std::string digits = magnitude.str(0, std::ios_base::hex);
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text + digits;
}

// Position of kind T among the alternatives of ChannelVariant, for switching on a value's
// kind without a call per value.
template <class T, class... Kinds>
constexpr size_t KindIndex(const std::variant<Kinds...>*) {
  constexpr bool same[] = {std::is_same_v<T, Kinds>...};
  for (size_t i = 0; i < sizeof...(Kinds); ++i) {
    if (same[i]) return i;
  }
  return sizeof...(Kinds);
}
template <class T>
constexpr size_t kKind = KindIndex<T>(static_cast<const ChannelVariant*>(nullptr));

// Writes values in the standard format after the bytes already in the buffer, whose first
// byte is the alignment origin. The first reason a value cannot be written (a kind outside
// the format, nesting too deep, a size the format cannot hold) is kept in `failure` and ends
// the write; the caller then drops what was appended. Nothing else can fail, so a value
// written successfully carries no error object through the levels above it.
//
// Small pieces (tags, sizes, numbers, padding, short texts) gather in a block on the stack
// that reaches the buffer in one insert when it is full; long runs are inserted directly.
// A push_back per piece costs a call each, and sizing the buffer up front would zero-fill
// bulk payloads before copying them.
class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Appends what is still in the block; call once, when done.
  void Finish() { Flush(); }

  // `depth` counts the lists and maps that enclose the value.
  void Value(const ChannelValue& value, int depth) {
    switch (value.index()) {
      case kKind<std::monostate>:
        return Byte(kNull);
      case kKind<bool>:
        return Byte(*value.If<bool>() ? kTrue : kFalse);
      case kKind<int32_t>:
        Byte(kInt32);
        return Number(*value.If<int32_t>());
      case kKind<int64_t>:
        Byte(kInt64);
        return Number(*value.If<int64_t>());
      case kKind<BigInt>:
        Byte(kBigInt);
        return BigInteger(*value.If<BigInt>());
      case kKind<double>:
        Byte(kFloat64);
        return Float64(*value.If<double>());
      case kKind<std::string>:
        return Text(*value.If<std::string>());
      case kKind<std::vector<uint8_t>>: {
        const auto& bytes = *value.If<std::vector<uint8_t>>();
        Byte(kByteSlice);
        return Run(bytes.data(), bytes.size());
      }
      case kKind<std::vector<int32_t>>:
        Byte(kInt32Slice);
        return NumericList<int32_t>(*value.If<std::vector<int32_t>>());
      case kKind<std::vector<int64_t>>:
        Byte(kInt64Slice);
        return NumericList<int64_t>(*value.If<std::vector<int64_t>>());
      case kKind<std::vector<double>>:
        Byte(kFloat64Slice);
        return NumericList<double>(*value.If<std::vector<double>>());
      case kKind<ChannelList>:
        Byte(kList);
        return List(*value.If<ChannelList>(), depth);
      case kKind<ChannelMap>:
        Byte(kMap);
        return Map(*value.If<ChannelMap>(), depth);
      default:
        return Unsupported(value);
    }
  }

  // False when the format cannot hold `n`.
  [[gnu::always_inline]] bool Size(size_t n) {
    if (n < 254) {
      Byte(static_cast<uint8_t>(n));
    } else if (n <= 0xffff) {
      Byte(254);
      Number(static_cast<uint16_t>(n));
    } else if (n <= kMaxSize) {
      Byte(255);
      Number(static_cast<uint32_t>(n));
    } else {
      Refuse(Failure("invalid size: too large"));
      return false;
    }
    return true;
  }

  // Zero bytes up to the next multiple of `alignment` from the origin.
  void Pad(size_t alignment) {
    size_t r = (out_.size() + fill_) % alignment;
    if (r == 0) return;
    size_t n = alignment - r;
    Room(n);
    std::memset(block_ + fill_, 0, n);
    fill_ += n;
  }

  void Float64(double value) {
    Pad(8);
    Number(value);
  }

  // A size, then `size` bytes.
  [[gnu::always_inline]] void Run(const void* data, size_t size) {
    if (Size(size)) Raw(data, size);
  }

  // A whole text value. A short one (nearly every text) has a one-byte size and goes to the
  // block in one step, with one check for room.
  [[gnu::always_inline]] void Text(std::string_view text) {
    const size_t n = text.size();
    if (n <= kShortCopyMax && kBlock - fill_ >= 2 + kShortCopyMax) {
      block_[fill_] = kString;
      block_[fill_ + 1] = static_cast<uint8_t>(n);
      CopyShort(block_ + fill_ + 2, text.data(), n);
      fill_ += 2 + n;
      return;
    }
    Byte(kString);
    Run(text.data(), n);
  }

  template <class T>
  void NumericList(std::span<const T> values) {
    if (!Size(values.size())) return;
    Pad(sizeof(T));
    Raw(values.data(), values.size_bytes());
  }

  // The payload of a list or map inside `depth` lists and maps: the size, then the elements.
  void List(const ChannelList& list, int depth) {
    if (!Enter(depth) || !Size(list.size())) return;
    for (const ChannelValue& element : list) {
      Value(element, depth + 1);
      if (failure) return;
    }
  }

  void Map(const ChannelMap& map, int depth) {
    if (!Enter(depth) || !Size(map.size())) return;
    for (const auto& [key, element] : map) {
      // Keys are nearly always texts: a test the processor predicts beats the jump on kind.
      if (const auto* text = key.If<std::string>()) {
        Text(*text);
      } else {
        Value(key, depth + 1);
      }
      Value(element, depth + 1);
      if (failure) return;
    }
  }

  // The first reason the value cannot be written, if any.
  std::optional<Failure> failure;

 private:
  static constexpr size_t kBlock = 1024;
  // Runs up to this long are gathered in the block; longer ones are inserted directly.
  static constexpr size_t kShortRun = 64;

  // The pieces of every value: forced inline, as the compiler's size limits would otherwise
  // leave a call per byte in the recursive Value.
  [[gnu::always_inline]] void Byte(uint8_t b) {
    if (fill_ == kBlock) Flush();
    block_[fill_++] = b;
  }

  template <class T>
  [[gnu::always_inline]] void Number(T v) {
    Room(sizeof(T));
    StoreNumber(block_ + fill_, v);
    fill_ += sizeof(T);
  }

  [[gnu::always_inline]] void Raw(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size <= kShortCopyMax) {
      Room(size);
      CopyShort(block_ + fill_, bytes, size);
      fill_ += size;
    } else if (size <= kShortRun) {
      Room(size);
      std::memcpy(block_ + fill_, bytes, size);
      fill_ += size;
    } else {
      Flush();
      out_.insert(out_.end(), bytes, bytes + size);
    }
  }

  void Room(size_t n) {
    if (kBlock - fill_ < n) Flush();
  }

  // Rare paths stay out of line, so that Value and the small writers above stay small
  // enough to be inlined into each other.
  [[gnu::noinline]] void BigInteger(const BigInt& value) {
    std::string text = BigIntText(value);
    Run(text.data(), text.size());
  }

  [[gnu::noinline]] void Unsupported(const ChannelValue& value) {
    Refuse(MessageTypeError{std::string("type ") + KindName(value) +
                            " is not supported by StandardMessageCodec"}
               .AsFailure());
  }

  [[gnu::noinline]] void Flush() {
    out_.insert(out_.end(), block_, block_ + fill_);
    fill_ = 0;
  }

  bool Enter(int depth) {
    if (depth < StandardMessageCodec::kMaxNestingDepth) return true;
    Refuse(Failure("value nested deeper than " + kNestingLimit + " lists and maps"));
    return false;
  }

  [[gnu::noinline]] void Refuse(Failure why) {
    if (!failure) failure.emplace(std::move(why));
  }

  Bytes& out_;
  uint8_t block_[kBlock];
  size_t fill_ = 0;
};

// Runs `write` on a Writer over `buffer`; on failure the buffer is cut back to what it held.
template <class Write>
Status Append(Bytes& buffer, Write write) {
  const size_t start = buffer.size();
  Writer writer(buffer);
  write(writer);
  writer.Finish();
  if (!writer.failure) return {};
  buffer.resize(start);
  return Fail(std::move(*writer.failure));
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
    if (internal::HexDigitValue(c) < 0) return std::nullopt;
    digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  BigInt value(digits);
  if (negative) value = -value;
  return value;
}

// Reads values from one buffer with one alignment origin. Each operation returns false on
// failure and leaves the failure, with its full context, in `failure`; only the outermost
// caller turns it into an Expected, so a value read successfully carries no error object.
class Reader {
 public:
  // `origin`: the count of bytes that were unread when the read position stood at the
  // alignment origin.
  Reader(ReadBuffer& buffer, size_t origin) : buffer_(buffer), origin_(origin) {}

  // Reads one value into `out`, which is replaced; on failure it holds a partial value.
  bool Value(ChannelValue& out) {
    if (buffer_.Unread() == 0) {
      EndOfData();
      return Wrap("reading value type");
    }
    uint8_t tag = buffer_.data[buffer_.pos++];

    switch (tag) {
      case kNull:
        out.emplace<std::monostate>();
        return true;
      case kTrue:
        out.emplace<bool>(true);
        return true;
      case kFalse:
        out.emplace<bool>(false);
        return true;
      case kInt32:
        return Number(out.emplace<int32_t>());
      case kInt64:
        return Number(out.emplace<int64_t>());
      case kBigInt:
        return BigInteger(out.emplace<BigInt>());
      case kFloat64:
        return Float64(out.emplace<double>());
      case kString:
        // Made empty in place (which cannot throw) and then filled: emplacing from the
        // bytes would make the variant build a temporary of itself and move it in.
        return Text(out.emplace<std::string>());
      case kByteSlice: {
        std::span<const uint8_t> run;
        if (!ByteRun(run)) return false;
        out.emplace<std::vector<uint8_t>>(std::vector<uint8_t>(run.begin(), run.end()));
        return true;
      }
      case kInt32Slice:
        return NumericList(out.emplace<std::vector<int32_t>>());
      case kInt64Slice:
        return NumericList(out.emplace<std::vector<int64_t>>());
      case kFloat64Slice:
        return NumericList(out.emplace<std::vector<double>>());
      case kList:
      case kMap: {
        if (buffer_.depth >= StandardMessageCodec::kMaxNestingDepth) {
          return Fail("message corrupted: values nested deeper than " + kNestingLimit +
                      " lists and maps");
        }
        ++buffer_.depth;
        bool ok = tag == kList ? List(out.emplace<ChannelList>()) : Map(out.emplace<ChannelMap>());
        --buffer_.depth;
        return ok;
      }
      default:
        return Fail("invalid message value type");
    }
  }

  // Size, ByteRun, Take and Number are the pieces of every value: forced inline, as the
  // compiler's size limits would otherwise leave calls on the recursive Value's hot path.
  [[gnu::always_inline]] bool Size(size_t& out) {
    uint8_t first;
    if (!Number(first)) return false;
    if (first < 254) {
      out = first;
    } else if (first == 254) {
      uint16_t size;
      if (!Number(size)) return false;
      out = size;
    } else {
      uint32_t size;
      if (!Number(size)) return false;
      out = size;
    }
    return true;
  }

  // Skips padding; a shortage shows up in the next read.
  void Align(size_t alignment) {
    size_t offset = origin_ - buffer_.Unread();
    size_t r = offset % alignment;
    if (r != 0) buffer_.pos += std::min(alignment - r, buffer_.Unread());
  }

  bool Float64(double& out) {
    Align(8);
    return Number(out);
  }

  // The size and bytes of a text, whose tag has been read, into `out`: one allocation for a
  // long text, none for one that fits the string itself, and no library call to copy a
  // short one.
  [[gnu::always_inline]] bool Text(std::string& out) {
    std::span<const uint8_t> run;
    if (!ByteRun(run)) return Wrap("reading byte slice for string");
    // The length comes from the run, not from the callback's argument: this library hands
    // the callback the capacity it allocated when it grows the string.
    const size_t n = run.size();
    out.resize_and_overwrite(n, [&run, n](char* p, size_t) {
      if (n <= kShortCopyMax) {
        CopyShort(p, run.data(), n);
      } else {
        std::memcpy(p, run.data(), n);
      }
      return n;
    });
    return true;
  }

  bool BigInteger(BigInt& out) {
    std::span<const uint8_t> run;
    if (!ByteRun(run)) return Wrap("reading byte slice for bigint");
    auto value =
        ParseHexBigInt(std::string_view(reinterpret_cast<const char*>(run.data()), run.size()));
    if (!value) return Fail("invalid binary encoding for bigint");
    out = std::move(*value);
    return true;
  }

  // A size followed by that many bytes, as a view into the buffer.
  [[gnu::always_inline]] bool ByteRun(std::span<const uint8_t>& out) {
    size_t size;
    if (!Size(size)) return Wrap("reading size");
    if (size > buffer_.Unread()) return Fail("message corrupted: not enough bytes in buffer");
    out = buffer_.data.subspan(buffer_.pos, size);
    buffer_.pos += size;
    return true;
  }

  template <class T>
  bool NumericList(std::vector<T>& out) {
    size_t count;
    if (!Size(count)) return false;
    Align(sizeof(T));
    // The count is at most 2^32 - 1, so the product cannot overflow; taking the block before
    // building the vector keeps a forged count from reserving memory.
    const uint8_t* block = nullptr;
    if (!Take(count * sizeof(T), block)) return false;
    out = LoadNumbers<T>(block, count);
    return true;
  }

  std::optional<Failure> failure;

 private:
  // Containers are filled in place: each element is read straight into its slot rather
  // than returned and moved through every level above it.
  bool List(ChannelList& list) {
    size_t count;
    if (!Size(count)) return false;
    // Every element takes at least one byte, so a count beyond the remaining bytes is a lie
    // that the element reads will report; do not reserve for it.
    list.reserve(std::min(count, buffer_.Unread()));
    for (size_t i = 0; i < count; ++i) {
      // A text element is made a text as it is added, saving the null made and destroyed.
      if (NextTagIs(kString)) {
        ++buffer_.pos;
        if (!Text(std::get<std::string>(list.emplace_back(std::in_place_type<std::string>)))) {
          return false;
        }
      } else if (!Value(list.emplace_back())) {
        return false;
      }
    }
    return true;
  }

  bool Map(ChannelMap& map) {
    size_t count;
    if (!Size(count)) return false;
    for (size_t i = 0; i < count; ++i) {
      // Maps written by this codec arrive in key order, so the end is usually the right
      // place: the hint costs two comparisons with the last key. A repeated key keeps its
      // entry and takes the later value.
      ChannelMap::iterator entry;
      if (NextTagIs(kString)) {
        ++buffer_.pos;
        std::string text;
        if (!Text(text)) return false;
        entry = map.emplace_hint(map.end(), std::piecewise_construct,
                                 std::forward_as_tuple(std::in_place_type<std::string>,
                                                       std::move(text)),
                                 std::tuple<>());
      } else {
        ChannelValue key;
        if (!Value(key)) return false;
        entry = map.emplace_hint(map.end(), std::piecewise_construct,
                                 std::forward_as_tuple(std::move(key)), std::tuple<>());
      }
      if (!Value(entry->second)) return false;
    }
    return true;
  }

  bool NextTagIs(uint8_t tag) const {
    return buffer_.Unread() != 0 && buffer_.data[buffer_.pos] == tag;
  }

  // The next `n` bytes, consumed; fails without moving when fewer remain.
  [[gnu::always_inline]] bool Take(size_t n, const uint8_t*& out) {
    if (buffer_.Unread() < n) return EndOfData();
    out = buffer_.data.data() + buffer_.pos;
    buffer_.pos += n;
    return true;
  }

  template <class T>
  [[gnu::always_inline]] bool Number(T& out) {
    const uint8_t* p = nullptr;
    if (!Take(sizeof(T), p)) return false;
    out = LoadNumber<T>(p);
    return true;
  }

  [[gnu::noinline]] bool Fail(std::string text) {
    failure.emplace(std::move(text));
    return false;
  }

  // Wraps the failure just recorded with `context`.
  [[gnu::noinline]] bool Wrap(std::string_view context) {
    failure = Failure::Wrap(context, *failure);
    return false;
  }

  // "EOF" when nothing is left, "unexpected EOF" when some but not all wanted bytes are.
  bool EndOfData() { return Fail(buffer_.Unread() == 0 ? "EOF" : "unexpected EOF"); }

  ReadBuffer& buffer_;
  const size_t origin_;
};

// Runs one reader operation and returns its result as an Expected.
template <class T, class Read>
Expected<T> ReadOne(ReadBuffer& buffer, size_t origin, Read read) {
  Reader reader(buffer, origin);
  T out{};
  if (!read(reader, out)) return Fail(std::move(*reader.failure));
  return out;
}

}  // namespace

const StandardMessageCodec& StandardMessageCodec::GetInstance() {
  static const StandardMessageCodec& instance = *new StandardMessageCodec();
  return instance;
}

Expected<ChannelValue> StandardMessageCodec::DecodeMessage(
    std::span<const uint8_t> message) const {
  ReadBuffer buffer(message);
  Reader reader(buffer, buffer.Unread());
  ChannelValue value;
  if (!reader.Value(value)) {
    return Wrapped("failed to decode data to message", *reader.failure);
  }
  return value;
}

Expected<Bytes> StandardMessageCodec::EncodeMessage(const ChannelValue& message) const {
  Bytes buffer;
  if (auto s = writeValue(buffer, message); !s) {
    return Wrapped("failed to encode message", s.error());
  }
  return buffer;
}

Status StandardMessageCodec::writeValue(Bytes& buffer, const ChannelValue& value, int depth) {
  return Append(buffer, [&](Writer& w) { w.Value(value, depth); });
}

Status StandardMessageCodec::writeSize(Bytes& buffer, int64_t size) {
  if (size < 0) return Fail("invalid size: negative");
  if (static_cast<uint64_t>(size) > kMaxSize) return Fail("invalid size: too large");
  return Append(buffer, [&](Writer& w) { w.Size(static_cast<size_t>(size)); });
}

void StandardMessageCodec::writeAlignment(Bytes& buffer, size_t alignment) {
  (void)Append(buffer, [&](Writer& w) { w.Pad(alignment); });
}

void StandardMessageCodec::writeFloat64(Bytes& buffer, double value) {
  (void)Append(buffer, [&](Writer& w) { w.Float64(value); });
}

Status StandardMessageCodec::writeBigInt(Bytes& buffer, const BigInt& value) {
  return writeString(buffer, BigIntText(value));
}

Status StandardMessageCodec::writeString(Bytes& buffer, std::string_view value) {
  return Append(buffer, [&](Writer& w) { w.Run(value.data(), value.size()); });
}

Status StandardMessageCodec::writeByteSlice(Bytes& buffer, std::span<const uint8_t> value) {
  return Append(buffer, [&](Writer& w) { w.Run(value.data(), value.size()); });
}

Status StandardMessageCodec::writeInt32Slice(Bytes& buffer, std::span<const int32_t> value) {
  return Append(buffer, [&](Writer& w) { w.NumericList(value); });
}

Status StandardMessageCodec::writeInt64Slice(Bytes& buffer, std::span<const int64_t> value) {
  return Append(buffer, [&](Writer& w) { w.NumericList(value); });
}

Status StandardMessageCodec::writeFloat64Slice(Bytes& buffer, std::span<const double> value) {
  return Append(buffer, [&](Writer& w) { w.NumericList(value); });
}

Status StandardMessageCodec::writeList(Bytes& buffer, const ChannelList& value, int depth) {
  return Append(buffer, [&](Writer& w) { w.List(value, depth); });
}

Status StandardMessageCodec::writeMap(Bytes& buffer, const ChannelMap& value, int depth) {
  return Append(buffer, [&](Writer& w) { w.Map(value, depth); });
}

Expected<ChannelValue> StandardMessageCodec::readValue(ReadBuffer& buffer) {
  return readValueAligned(buffer, buffer.Unread());
}

Expected<ChannelValue> StandardMessageCodec::readValueAligned(ReadBuffer& buffer, size_t origin) {
  return ReadOne<ChannelValue>(buffer, origin,
                               [](Reader& r, ChannelValue& out) { return r.Value(out); });
}

Status StandardMessageCodec::readValueInto(ReadBuffer& buffer, size_t origin, ChannelValue& out) {
  Reader reader(buffer, origin);
  if (!reader.Value(out)) return Fail(std::move(*reader.failure));
  return {};
}

Expected<size_t> StandardMessageCodec::readSize(ReadBuffer& buffer) {
  return ReadOne<size_t>(buffer, 0, [](Reader& r, size_t& out) { return r.Size(out); });
}

void StandardMessageCodec::readAlignment(ReadBuffer& buffer, size_t origin, size_t alignment) {
  Reader(buffer, origin).Align(alignment);
}

Expected<double> StandardMessageCodec::readFloat64(ReadBuffer& buffer, size_t origin) {
  return ReadOne<double>(buffer, origin, [](Reader& r, double& out) { return r.Float64(out); });
}

Expected<BigInt> StandardMessageCodec::readBigInt(ReadBuffer& buffer) {
  return ReadOne<BigInt>(buffer, 0, [](Reader& r, BigInt& out) { return r.BigInteger(out); });
}

Expected<std::vector<uint8_t>> StandardMessageCodec::readByteSlice(ReadBuffer& buffer) {
  return ReadOne<std::vector<uint8_t>>(buffer, 0, [](Reader& r, std::vector<uint8_t>& out) {
    std::span<const uint8_t> run;
    if (!r.ByteRun(run)) return false;
    out.assign(run.begin(), run.end());
    return true;
  });
}

Expected<std::vector<int32_t>> StandardMessageCodec::readInt32Slice(ReadBuffer& buffer,
                                                                    size_t origin) {
  return ReadOne<std::vector<int32_t>>(
      buffer, origin, [](Reader& r, std::vector<int32_t>& out) { return r.NumericList(out); });
}

Expected<std::vector<int64_t>> StandardMessageCodec::readInt64Slice(ReadBuffer& buffer,
                                                                    size_t origin) {
  return ReadOne<std::vector<int64_t>>(
      buffer, origin, [](Reader& r, std::vector<int64_t>& out) { return r.NumericList(out); });
}

Expected<std::vector<double>> StandardMessageCodec::readFloat64Slice(ReadBuffer& buffer,
                                                                     size_t origin) {
  return ReadOne<std::vector<double>>(
      buffer, origin, [](Reader& r, std::vector<double>& out) { return r.NumericList(out); });
}

}  // namespace ferrowind::plugin
