/*
 * Writes channel values and JSON documents as compact text, and checks, parses or splits JSON text
 * that comes in. Reading starts with CheckJson: the extent scanners index the text mostly without
 * bounds checks and rely on it having been accepted, so a new reader must check before it scans.
 * Writing appends to the caller's string. AppendValue recurses through lists and maps under a
 * depth bound, while AppendDocument walks a parsed document with a stack of its own, and both end
 * in the same integer, number and string writers.
 */
#include "plugin/json_text.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "internal/hex/hex.h"
#include "internal/utf8/utf8.h"
#include "plugin/error.h"
#include "plugin/standard_message_codec.h"

namespace ferrowind::plugin {
namespace {

using internal::Fail;
using internal::Failure;

// Accepts every event; remembers the first parse error. Used to validate without building
// a document.
class ValidatingSax final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // Drop the library's "[json.exception.parse_error.101] " tag: the rest reads as a sentence.
    std::string_view what = ex.what();
    if (auto close = what.find("] "); !what.empty() && what[0] == '[' && close != what.npos) {
      what.remove_prefix(close + 2);
    }
    error = std::string(what);
    // Returning false stops the parser and makes sax_parse report failure, upon which CheckJson
    // hands out the stored text.
    return false;
  }

  // An owned copy, because the exception passed to parse_error cannot be relied on after that
  // callback returns.
  std::string error;
};

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Gives text.size() when only white space is left, so a caller may index the result only if it
// knows that something follows.
size_t SkipSpace(std::string_view text, size_t i) {
  while (i < text.size() && IsJsonSpace(text[i])) ++i;
  return i;
}

// The following scanners run on text that CheckJson accepted, so they only find extents.

size_t StringEnd(std::string_view text, size_t i) {
  for (++i; text[i] != '"'; ++i) {
    if (text[i] == '\\') ++i;
  }
  return i + 1;
}

// text[i] must be the first character of a value, not white space before it; the result is the
// index just past the value.
size_t ValueEnd(std::string_view text, size_t i) {
  char c = text[i];
  if (c == '"') return StringEnd(text, i);
  if (c == '{' || c == '[') {
    // One counter serves both bracket kinds, because accepted text already pairs them correctly.
    // In [1,{"a":2}] the depth goes 1, 2, 1, 0 and the result is 11.
    size_t depth = 0;
    for (;; ++i) {
      c = text[i];
      if (c == '"') {
        // Strings are jumped over whole so that brackets inside them are not counted. The 1 is
        // taken off because the loop's own ++i then steps past the closing quote.
        i = StringEnd(text, i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
    }
  }
  // Numbers and literals have no closing mark. The size test is needed because such a value may be
  // the whole text, as in 42, with no delimiter after it.
  while (i < text.size() && text[i] != ',' && text[i] != ']' && text[i] != '}' &&
         !IsJsonSpace(text[i])) {
    ++i;
  }
  return i;
}

// The first character settles the kind of a valid value; what remains for the default is a digit
// or a minus sign.
const char* JsonKind(char first) {
  switch (first) {
    case '{':
      return "object";
    case '[':
      return "array";
    case '"':
      return "string";
    case 't':
    case 'f':
      return "boolean";
    case 'n':
      return "null";
    default:
      return "number";
  }
}

// Calls each(raw element) for the elements of the array or object that starts at text[i];
// for objects also gives the raw key.
template <class Each>
void ForEachElement(std::string_view text, size_t i, bool object, Each each) {
  i = SkipSpace(text, i + 1);
  const char close = object ? '}' : ']';
  // An empty container must be caught here, since the loop below expects an element straight away.
  if (text[i] == close) return;
  for (;;) {
    std::string_view key;
    if (object) {
      size_t key_end = StringEnd(text, i);
      // The key keeps its quotes and escapes; decoding is left to the callback.
      key = text.substr(i, key_end - i);
      i = SkipSpace(text, key_end) + 1;  // past ':'
      i = SkipSpace(text, i);
    }
    size_t end = ValueEnd(text, i);
    each(key, text.substr(i, end - i));
    i = SkipSpace(text, end);
    if (text[i] == close) return;
    i = SkipSpace(text, i + 1);  // past ','
  }
}

void AppendInteger(std::string& out, auto value) {
  // A 64-bit integer takes at most 20 characters with its sign, so the conversion always has room
  // and its error code is not looked at.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

// Non-finite floats inside a document become null, whereas AppendValue fails for a bare double of
// that kind.
void AppendFloat(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
  } else {
    out += FormatJsonNumber(value);
  }
}

void AppendScalar(std::string& out, const JsonDocument& v) {
  using Value = nlohmann::detail::value_t;
  switch (v.type()) {
    case Value::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case Value::number_integer:
      AppendInteger(out, v.get<JsonDocument::number_integer_t>());
      return;
    case Value::number_unsigned:
      AppendInteger(out, v.get<JsonDocument::number_unsigned_t>());
      return;
    case Value::number_float:
      AppendFloat(out, v.get<double>());
      return;
    case Value::string:
      AppendJsonString(out, v.get_ref<const JsonDocument::string_t&>());
      return;
    case Value::binary: {
      out += '[';
      bool first = true;
      for (uint8_t b : v.get_binary()) {
        if (!first) out += ',';
        first = false;
        // Each byte is written as a decimal number, so the bytes 1 and 255 give [1,255].
        AppendInteger(out, int{b});
      }
      out += ']';
      return;
    }
    default:  // null, discarded
      out += "null";
      return;
  }
}

// Writes a document without recursion, so a deeply nested document cannot exhaust the stack.
void AppendDocument(std::string& out, const JsonDocument& root) {
  // An open container and the index of its next child. The pointer refers into the caller's
  // document, which must stay unchanged during the walk.
  struct Frame {
    const JsonDocument* node;
    size_t next;
  };
  std::vector<Frame> stack;
  // Writes a scalar at once, but for a container writes just the opening bracket and leaves the
  // children to the loop below.
  auto open = [&](const JsonDocument& v) {
    if (v.is_object()) {
      out += '{';
      stack.push_back({&v, 0});
    } else if (v.is_array()) {
      out += '[';
      stack.push_back({&v, 0});
    } else {
      AppendScalar(out, v);
    }
  };
  open(root);
  while (!stack.empty()) {
    // Both fields are copied out because open may push onto the stack and move its storage, which
    // would leave a reference to the frame dangling.
    const JsonDocument* node = stack.back().node;
    const size_t index = stack.back().next;
    if (node->is_array()) {
      const auto& array = node->get_ref<const JsonDocument::array_t&>();
      if (index == array.size()) {
        out += ']';
        stack.pop_back();
        continue;
      }
      // The index must advance before open runs: afterwards stack.back() may be the child's frame,
      // and this container would write the same element again.
      stack.back().next++;
      if (index > 0) out += ',';
      open(array[index]);
    } else {
      const auto& object = node->get_ref<const JsonDocument::object_t&>();
      if (index == object.size()) {
        out += '}';
        stack.pop_back();
        continue;
      }
      stack.back().next++;
      if (index > 0) out += ',';
      // Members are reached by position, which needs an object type with random-access iterators;
      // a std::map would not compile here.
      const auto& member = *(object.begin() + static_cast<std::ptrdiff_t>(index));
      AppendJsonString(out, member.first);
      out += ':';
      open(member.second);
    }
  }
}

Failure Unsupported(const ChannelValue& value) {
  return MessageTypeError{std::string("type ") + KindName(value) +
                          " is not supported by JSONMethodCodec"}
      .AsFailure();
}

// Stops at the first element that fails and passes its error on, leaving the text written so far
// in the output.
template <class Seq, class Each>
Expected<void> AppendArray(std::string& out, const Seq& seq, Each each) {
  out += '[';
  bool first = true;
  for (const auto& e : seq) {
    if (!first) out += ',';
    first = false;
    if (auto s = each(e); !s) return s;
  }
  out += ']';
  return {};
}

// depth counts the lists and maps around this value. The root has depth 0, so a bound of N lets N
// containers nest and refuses the next one inside them.
Expected<void> AppendValue(std::string& out, const ChannelValue& value, int depth) {
  return std::visit(
      [&](const auto& x) -> Expected<void> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
          AppendInteger(out, x);
        } else if constexpr (std::is_same_v<T, BigInt>) {
          out += x.str();
        } else if constexpr (std::is_same_v<T, double>) {
          // Tested before anything is appended, because FormatJsonNumber takes finite values only.
          if (!std::isfinite(x)) return Fail("unsupported JSON value: " + FormatFloat(x));
          out += FormatJsonNumber(x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          AppendJsonString(out, x);
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>> ||
                             std::is_same_v<T, std::vector<int64_t>>) {
          return AppendArray(out, x, [&](auto e) -> Expected<void> {
            AppendInteger(out, e);
            return {};
          });
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          return AppendArray(out, x, [&](double e) -> Expected<void> {
            if (!std::isfinite(e)) return Fail("unsupported JSON value: " + FormatFloat(e));
            out += FormatJsonNumber(e);
            return {};
          });
        } else if constexpr (std::is_same_v<T, ChannelList>) {
          // The standard codec's bound keeps the recursion shallow here too.
          if (depth >= StandardMessageCodec::kMaxNestingDepth) {
            return Fail("value nested too deeply for JSON");
          }
          return AppendArray(out, x, [&](const ChannelValue& e) {
            return AppendValue(out, e, depth + 1);
          });
        } else if constexpr (std::is_same_v<T, ChannelMap>) {
          if (depth >= StandardMessageCodec::kMaxNestingDepth) {
            return Fail("value nested too deeply for JSON");
          }
          out += '{';
          bool first = true;
          for (const auto& [k, v] : x) {
            const auto* name = k.template If<std::string>();
            if (!name) {
              return Fail(MessageTypeError{std::string("map key of type ") + KindName(k) +
                                           " is not supported by JSONMethodCodec"}
                              .AsFailure());
            }
            if (!first) out += ',';
            first = false;
            AppendJsonString(out, *name);
            out += ':';
            if (auto s = AppendValue(out, v, depth + 1); !s) return s;
          }
          out += '}';
        } else if constexpr (std::is_same_v<T, JsonDocument>) {
          // The document's own nesting does not count towards depth, as AppendDocument does not
          // recurse.
          AppendDocument(out, x);
        } else if constexpr (std::is_same_v<T, RawJson>) {
          if (x.text.empty()) {
            out += "null";
          } else {
            // Unchecked text could alter the structure around it: 1,2 inside a list would turn
            // into two elements. ValueEnd below also depends on this check.
            if (auto s = CheckJson(x.text); !s) {
              return internal::Wrapped("invalid raw JSON value", s.error());
            }
            size_t begin = SkipSpace(x.text, 0);
            // Drops the white space around the value but keeps any inside it.
            out += std::string_view(x.text).substr(begin, ValueEnd(x.text, begin) - begin);
          }
        } else {
          // Any alternative without a branch above ends up here, so a kind newly added to
          // ChannelValue still compiles and fails at run time.
          return Fail(Unsupported(value));
        }
        return {};
      },
      value.variant());
}

}  // namespace

std::string FormatJsonNumber(double value) {
  char buf[64];
  const double magnitude = std::fabs(value);
  // Zero is named separately because it lies below 1e-6 and would otherwise get an exponent. With
  // no precision given, to_chars writes the shortest digits that read back to the same double, so
  // 3.0 gives 3.
  if (magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21)) {
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
  }
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string text(buf, res.ptr);
  // "1e-07" -> "1e-7": exponents without leading zeros.
  auto e = text.find('e');
  // Skips the e and the sign, which the scientific format always writes. For 1e-07, e is 1, digits
  // is 3 and nonzero stops at 4, so one zero is erased; 1e+21 has none to erase.
  size_t digits = e + 2;
  size_t nonzero = digits;
  while (nonzero + 1 < text.size() && text[nonzero] == '0') ++nonzero;
  text.erase(digits, nonzero - digits);
  return text;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and miss
    // the UTF-8 branch.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      size_t n = internal::Utf8SequenceLength(text, i);
      if (n == 0) {
        // Each bad byte gets its own replacement and scanning resumes at the very next byte, so
        // valid text after it is kept.
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += internal::HexOf(std::span<const uint8_t>(&c, 1));
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

std::string WriteJson(const JsonDocument& doc) {
  std::string out;
  AppendDocument(out, doc);
  return out;
}

Expected<void> AppendJsonValue(std::string& out, const ChannelValue& value) {
  return AppendValue(out, value, 0);
}

Expected<std::string> WriteJsonValue(const ChannelValue& value) {
  std::string out;
  // The partial text left by a failure stays in the local string and never reaches the caller.
  if (auto s = AppendJsonValue(out, value); !s) return Fail(s.error());
  return out;
}

Expected<void> CheckJson(std::string_view text) {
  // The parser takes a NUL byte for the end of the text, as in a C string, and would accept
  // whatever follows it unread. JSON has no place for a raw NUL, so the text is refused.
  if (size_t nul = text.find('\0'); nul != text.npos) {
    // Positions in the message count from 1, so a NUL at index 0 is reported as byte 1.
    return Fail("parse error at byte " + std::to_string(nul + 1) + ": NUL byte in JSON text");
  }
  ValidatingSax sax;
  // sax_parse by default demands that the whole input is used up, so a second value after the
  // first is an error, as is empty text.
  if (!nlohmann::json::sax_parse(text, &sax)) return Fail(sax.error);
  return {};
}

Expected<JsonDocument> ReadJson(std::string_view text) {
  // The first pass exists for its error text: the parse below runs without exceptions and would
  // give a discarded document with no reason.
  if (auto s = CheckJson(text); !s) return Fail(s.error());
  return JsonDocument::parse(text, nullptr, /*allow_exceptions=*/false);
}

Expected<std::vector<RawJson>> ReadJsonArrayRaw(std::string_view text) {
  if (auto s = CheckJson(text); !s) return Fail(s.error());
  size_t i = SkipSpace(text, 0);
  // Indexing is in range because accepted text holds at least one value.
  if (text[i] != '[') return Fail(std::string("expected a JSON array, found ") + JsonKind(text[i]));
  std::vector<RawJson> elements;
  ForEachElement(text, i, /*object=*/false, [&](std::string_view, std::string_view raw) {
    // Elements are copied, so the result does not depend on the lifetime of the text.
    elements.push_back(RawJson{std::string(raw)});
  });
  return elements;
}

Expected<std::vector<RawJsonMember>> ReadJsonObjectRaw(std::string_view text) {
  if (auto s = CheckJson(text); !s) return Fail(s.error());
  size_t i = SkipSpace(text, 0);
  if (text[i] != '{') {
    return Fail(std::string("expected a JSON object, found ") + JsonKind(text[i]));
  }
  std::vector<RawJsonMember> members;
  ForEachElement(text, i, /*object=*/true, [&](std::string_view key, std::string_view raw) {
    std::string name;
    // Without a backslash the name is simply what stands between the quotes. Otherwise the key,
    // quotes included, is a complete JSON string that the library can decode.
    if (key.find('\\') == key.npos) {
      name = std::string(key.substr(1, key.size() - 2));
    } else {
      name = nlohmann::json::parse(key, nullptr, false).get<std::string>();
    }
    // Repeated names are all kept: {"a":1,"a":2} gives two members called a, and the caller
    // decides between them.
    members.push_back(RawJsonMember{std::move(name), RawJson{std::string(raw)}});
  });
  return members;
}

Expected<std::string> ReadJsonString(std::string_view raw) {
  if (auto s = CheckJson(raw); !s) return Fail(s.error());
  size_t i = SkipSpace(raw, 0);
  // In accepted text only null can start with n, so one character is enough. Callers cannot tell
  // null from an empty string by the result.
  if (raw[i] == 'n') return std::string();
  if (raw[i] != '"') return Fail(std::string("expected a JSON string, found ") + JsonKind(raw[i]));
  return nlohmann::json::parse(raw, nullptr, false).get<std::string>();
}

}  // namespace ferrowind::plugin
