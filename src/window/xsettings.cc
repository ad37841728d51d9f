/*
 * Turns a block of XSETTINGS bytes into a map keyed by setting name, and such a map back into
 * bytes. Parsing moves one cursor through the 12-byte header and then through each setting, checks
 * what is left before it reads, and stops with an error at the first fault. Encoding walks the map
 * twice, first to count the entries it will write and then to write them. Both helpers take the
 * byte order once, at construction, so the layout code is the same for either order.
 */
#include "src/window/xsettings.h"

#include <limits>
#include <utility>

namespace ferrowind {

namespace {

constexpr uint8_t typeInteger = 0, typeString = 1, typeColor = 2;

// Rounds up to a multiple of 4: 5 gives (5 + 3) & ~3 = 8, while 0 and 8 stay as they are.
constexpr size_t padded(size_t n) { return (n + 3) & ~size_t{3}; }

// A cursor over bytes it does not own, so their storage must outlive it. `left()` subtracts
// unsigned numbers: a cursor moved past the end would report a huge rest and defeat each later
// check, so skips need a check beforehand just as reads do.
class reader {
 public:
  reader(std::span<const uint8_t> bytes, bool msbFirst) : bytes(bytes), msbFirst(msbFirst) {}

  size_t offset() const { return at; }
  size_t left() const { return bytes.size() - at; }

  // Each read assumes the caller checked `left()`.
  uint8_t u8() { return bytes[at++]; }
  uint16_t u16() {
    const uint16_t a = bytes[at], b = bytes[at + 1];
    at += 2;
    return static_cast<uint16_t>(msbFirst ? (a << 8) | b : (b << 8) | a);
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
      // Visits the most significant byte first in either order. With the least significant byte
      // first the index runs 3, 2, 1, 0, so the bytes 01 00 00 00 give 1.
      const uint32_t byte = bytes[at + (msbFirst ? i : 3 - i)];
      v = (v << 8) | byte;
    }
    at += 4;
    return v;
  }
  std::string text(size_t n) {
    std::string s(reinterpret_cast<const char*>(bytes.data() + at), n);
    at += n;
    return s;
  }
  void skip(size_t n) { at += n; }

 private:
  std::span<const uint8_t> bytes;
  bool msbFirst;
  size_t at = 0;
};

class writer {
 public:
  explicit writer(bool msbFirst) : msbFirst(msbFirst) {}
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    if (msbFirst) {
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    } else {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      // The shifts run 24, 16, 8, 0 or 0, 8, 16, 24.
      const int shift = msbFirst ? 24 - 8 * i : 8 * i;
      out.push_back(static_cast<uint8_t>(v >> shift));
    }
  }
  // Adds zero bytes up to a multiple of 4, so 5 bytes grow the output by 8. Counting from the
  // text's own length is enough because whatever precedes a text is itself a multiple of 4 long.
  void text(std::string_view s) {
    out.insert(out.end(), s.begin(), s.end());
    out.resize(out.size() + padded(s.size()) - s.size(), 0);
  }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<uint8_t> take() { return std::move(out); }

 private:
  bool msbFirst;
  std::vector<uint8_t> out;
};

std::unexpected<internal::Failure> malformed(const std::string& reason) {
  return internal::Fail("malformed XSETTINGS data: " + reason);
}

// `offset` is where the setting begins, not the byte at which the data ran out.
std::string past(size_t index, size_t offset) {
  return "setting " + std::to_string(index) + " runs past the end at byte " +
         std::to_string(offset);
}

// A name from the sender as it goes into an error text: printable ASCII, cut short.
std::string shown(std::string_view name) {
  std::string out;
  for (const char c : name.substr(0, 64)) out += c >= 0x20 && c < 0x7f ? c : '?';
  if (name.size() > 64) out += "...";
  return out;
}

}  // namespace

std::optional<int32_t> XSettings::Integer(std::string_view name) const {
  // The map's std::less<> compares a string_view directly, without building a string for the
  // lookup.
  const auto found = entries.find(name);
  if (found == entries.end()) return std::nullopt;
  if (const auto* value = std::get_if<int32_t>(&found->second.value)) return *value;
  return std::nullopt;
}

internal::Expected<XSettings> parseXSettings(std::span<const uint8_t> bytes) {
  // These 12 bytes cover the order byte with its 3 unused ones, the serial and the count, so the
  // header reads below need no checks of their own.
  if (bytes.size() < 12) {
    return malformed("a header of 12 bytes, but " + std::to_string(bytes.size()) + " bytes");
  }
  const uint8_t order = bytes[0];
  if (order > 1) return malformed("unknown byte order " + std::to_string(order));
  reader in(bytes, order == 1);
  in.skip(4);
  XSettings settings;
  settings.serial = in.u32();
  const uint32_t count = in.u32();
  // The count comes from the sender: only the bytes bound the loop and the memory.
  for (uint32_t index = 0; index < count; ++index) {
    const size_t start = in.offset();
    if (in.left() < 4) return malformed(past(index, start));
    const uint8_t type = in.u8();
    in.skip(1);
    const size_t nameLength = in.u16();
    // The extra 4 bytes are the serial that follows the padded name. The sum cannot wrap, since a
    // 16-bit name length pads to 65536 at most.
    if (in.left() < padded(nameLength) + 4) return malformed(past(index, start));
    std::string name = in.text(nameLength);
    in.skip(padded(nameLength) - nameLength);
    XSetting setting;
    setting.lastChangeSerial = in.u32();
    switch (type) {
      case typeInteger:
        if (in.left() < 4) return malformed(past(index, start));
        setting.value = static_cast<int32_t>(in.u32());
        break;
      case typeString: {
        if (in.left() < 4) return malformed(past(index, start));
        const uint32_t length = in.u32();
        // Unpadded first: padded() of a length near 2^32 wraps where size_t has 32 bits.
        if (in.left() < length || in.left() < padded(length)) {
          return malformed(past(index, start));
        }
        setting.value = in.text(length);
        in.skip(padded(length) - length);
        break;
      }
      case typeColor: {
        if (in.left() < 8) return malformed(past(index, start));
        XSettingColor color;
        // On the wire blue comes before green, unlike the field order of XSettingColor.
        color.red = in.u16();
        color.blue = in.u16();
        color.green = in.u16();
        color.alpha = in.u16();
        setting.value = color;
        break;
      }
      default:
        return malformed("unknown setting type " + std::to_string(type) + " at byte " +
                         std::to_string(start));
    }
    if (settings.entries.contains(name)) return malformed("duplicate setting " + shown(name));
    settings.entries.emplace(std::move(name), std::move(setting));
  }
  return settings;
}

std::vector<uint8_t> encodeXSettings(const XSettings& settings, bool mostSignificantFirst) {
  writer out(mostSignificantFirst);
  out.u8(mostSignificantFirst ? 1 : 0);
  out.u8(0);
  out.u16(0);
  out.u32(settings.serial);
  // The count must match what the second loop writes, so both loops apply the same length test. A
  // count that included a skipped name would make a parser look for a setting that is not there.
  uint32_t count = 0;
  for (const auto& [name, setting] : settings.entries) {
    if (name.size() <= std::numeric_limits<uint16_t>::max()) ++count;
  }
  out.u32(count);
  for (const auto& [name, setting] : settings.entries) {
    if (name.size() > std::numeric_limits<uint16_t>::max()) continue;
    // Depends on the order of the alternatives in XSetting::value; reordering them there would put
    // the wrong type byte before a value.
    const uint8_t type = static_cast<uint8_t>(setting.value.index() == 0   ? typeInteger
                                              : setting.value.index() == 1 ? typeString
                                                                           : typeColor);
    out.u8(type);
    out.u8(0);
    out.u16(static_cast<uint16_t>(name.size()));
    out.text(name);
    out.u32(setting.lastChangeSerial);
    if (const auto* integer = std::get_if<int32_t>(&setting.value)) {
      out.u32(static_cast<uint32_t>(*integer));
    } else if (const auto* text = std::get_if<std::string>(&setting.value)) {
      out.u32(static_cast<uint32_t>(text->size()));
      out.text(*text);
    } else {
      const auto& color = std::get<XSettingColor>(setting.value);
      out.u16(color.red);
      out.u16(color.blue);
      out.u16(color.green);
      out.u16(color.alpha);
    }
  }
  return out.take();
}

}  // namespace ferrowind
