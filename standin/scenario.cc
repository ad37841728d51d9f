/*
 * Parses scenario text into a list of steps, one for each line that is neither blank nor a "#"
 * comment. ParseScenario takes the verb off the line and lets that verb's branch consume the rest;
 * message payloads go through ParsePayload, which encodes them to bytes, and locale lists go
 * through ParseLocaleList. The words are cut one after another from a single shrinking view, so
 * the order of the reads is the order of the arguments. Parsing is all or nothing: the first error
 * ends it and is returned with its line number instead of any steps.
 */
#include "standin/scenario.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "internal/hex/hex.h"
#include "internal/utf8/utf8.h"
#include "plugin/standard_message_codec.h"
#include "plugin/standard_method_codec.h"
#include "standin/typed_notation.h"

namespace ferrowind::standin {
namespace {

using internal::Bytes;
using internal::Expected;
using internal::Fail;

// Returns a view into the caller's text, which must outlive it. A carriage return is dropped at
// the end but not at the front.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Leaves trailing blanks alone, unlike Trim, because they can be part of a payload.
std::string_view TrimFront(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Splits off the first space-separated word.
std::string_view NextWord(std::string_view& rest) {
  // " send a b" yields "send" and leaves " a b", still with its leading blank. When nothing is
  // left the word is empty, and callers use that to detect a missing argument.
  rest = TrimFront(rest);
  size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return word;
}

// Takes plain decimal digits with an optional minus for signed types. from_chars accepts neither a
// leading "+" nor blanks, and an unsigned T refuses "-1".
template <class T>
Expected<T> Number(std::string_view word, std::string_view what) {
  T value{};
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The pointer test rejects trailing text: "12ms" parses as 12 but stops at "m". A value too
  // large for T sets `ec` and gives the same message.
  if (word.empty() || ec != std::errc() || ptr != word.data() + word.size()) {
    return Fail(std::string(what) + " must be a number, got \"" + std::string(word) + "\"");
  }
  return value;
}

// "METHOD rest": the method name and the (trimmed) rest, which may be empty.
std::pair<std::string, std::string_view> MethodAndRest(std::string_view body) {
  // The method is an owned copy, while the second half of the pair still points into `body`.
  std::string_view rest = body;
  std::string method(NextWord(rest));
  return {method, Trim(rest)};
}

// `method` matters just when `as_method` is true. An empty notation encodes a default-constructed
// ChannelValue, which is how a method call without arguments is written.
Expected<Bytes> StandardValue(std::string_view notation, bool as_method, std::string method) {
  plugin::ChannelValue value;
  if (!notation.empty()) {
    auto parsed = ParseTypedNotation(notation);
    if (!parsed) return internal::Wrapped("bad typed notation", parsed.error());
    value = std::move(*parsed);
  }
  if (as_method) {
    return plugin::StandardMethodCodec().EncodeMethodCall(
        plugin::MethodCall{std::move(method), std::move(value)});
  }
  return plugin::StandardMessageCodec().EncodeMessage(value);
}

// Empty text fails, so an empty subtag cannot pass as a script or region. Bytes from 0x80 up are
// rejected before `pred` sees them, which keeps the result independent of the C locale, and the
// cast avoids passing a negative value to a ctype function.
bool AllOf(std::string_view s, int (*pred)(int)) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [pred](char c) {
    return static_cast<unsigned char>(c) < 0x80 && pred(static_cast<unsigned char>(c)) != 0;
  });
}

// "zh-Hant-TW": language, then a 4-letter script, a 2-letter or 3-digit region, and the
// rest as the variant.
Expected<LocaleSpec> LocaleOfTag(std::string_view tag) {
  // Splits at "-" or "_". There is at least one part even for an empty tag, so `parts[0]` exists;
  // a trailing separator adds an empty last part.
  std::vector<std::string_view> parts;
  while (true) {
    const size_t sep = tag.find_first_of("-_");
    parts.push_back(tag.substr(0, sep));
    if (sep == std::string_view::npos) break;
    tag.remove_prefix(sep + 1);
  }
  LocaleSpec l;
  if (parts[0].size() < 2 || parts[0].size() > 8 || !AllOf(parts[0], isalpha)) {
    return Fail("a locale needs a language of letters, got \"" + std::string(parts[0]) + "\"");
  }
  l.language = parts[0];
  // `i` moves on just when a part matches, so script and region are each optional. "en-US" skips
  // the script test and sets the country; "de-1996" matches neither, since "1996" is four digits,
  // and ends up in the variant. Letter case is kept as written.
  size_t i = 1;
  if (i < parts.size() && parts[i].size() == 4 && AllOf(parts[i], isalpha)) l.script = parts[i++];
  if (i < parts.size() && ((parts[i].size() == 2 && AllOf(parts[i], isalpha)) ||
                           (parts[i].size() == 3 && AllOf(parts[i], isdigit)))) {
    l.country = parts[i++];
  }
  for (; i < parts.size(); ++i) {
    // Catches "en--US" and "en-", whose empty parts matched neither test above.
    if (parts[i].empty()) return Fail("a locale tag has an empty subtag");
    // Joins with "-" whatever the separator was: "en_US_a_b" gives the variant "a-b".
    l.variant += (l.variant.empty() ? "" : "-") + std::string(parts[i]);
  }
  return l;
}

}  // namespace

Expected<std::vector<LocaleSpec>> ParseLocaleList(std::string_view json) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) {
    return Fail("resolve-locale needs a JSON list of locales");
  }
  // The order of the list is kept, an empty list is a valid result, and one bad entry fails the
  // whole list.
  std::vector<LocaleSpec> out;
  for (const nlohmann::json& entry : parsed) {
    if (entry.is_string()) {
      auto l = LocaleOfTag(entry.get<std::string>());
      if (!l) return std::unexpected(l.error());
      out.push_back(std::move(*l));
      continue;
    }
    if (!entry.is_object()) return Fail("each locale must be a tag or an object");
    LocaleSpec l;
    for (auto [key, field] : {std::pair{"language_code", &l.language},
                              std::pair{"country_code", &l.country},
                              std::pair{"script_code", &l.script},
                              std::pair{"variant_code", &l.variant}}) {
      // `contains` has to come first: on a const object, operator[] with a missing key is
      // undefined. A missing or null member leaves its field empty, and keys not named here are
      // ignored.
      if (!entry.contains(key) || entry[key].is_null()) continue;
      if (!entry[key].is_string()) return Fail(std::string(key) + " must be a string");
      *field = entry[key].get<std::string>();
    }
    // Covers both a missing language_code and an empty one. Beyond this, an object's values are
    // not checked for form as the parts of a tag are.
    if (l.language.empty()) return Fail("a locale needs a language_code");
    out.push_back(std::move(l));
  }
  return out;
}

Expected<Bytes> ParsePayload(std::string_view payload) {
  // The first colon ends the form and later ones belong to the body: "text:a:b" is the form "text"
  // with the body "a:b".
  size_t colon = payload.find(':');
  if (colon == std::string_view::npos) {
    return Fail("payload needs a form (hex:, text:, jsonmethod:, stdmethod:, stdmessage:), got \"" +
                std::string(payload) + "\"");
  }
  std::string_view form = payload.substr(0, colon);
  std::string_view body = payload.substr(colon + 1);
  if (form == "hex") {
    auto bytes = internal::ParseHex(Trim(body));
    if (!bytes) return internal::Wrapped("bad hex payload", bytes.error());
    return bytes;
  }
  // Taken byte for byte, blanks included; "text:" alone is a valid payload of zero bytes.
  if (form == "text") return Bytes(body.begin(), body.end());
  if (form == "jsonmethod") {
    auto [method, args] = MethodAndRest(body);
    if (method.empty()) return Fail("jsonmethod needs a method name");
    // JSON text is UTF-8: a name that is not cannot be written into the call.
    if (!internal::IsValidUtf8(method)) return Fail("jsonmethod method name is not valid UTF-8");
    // "jsonmethod:play" therefore becomes {"method":"play","args":null}.
    if (args.empty()) args = "null";
    // Parsed just to prove that it is one complete JSON value. The text itself is then inserted as
    // written, which keeps its spacing, key order and number format, and it cannot break the
    // object around it.
    if (nlohmann::json::parse(args, nullptr, false).is_discarded()) {
      return Fail("jsonmethod arguments are not JSON: " + std::string(args));
    }
    // dump() adds the quotes and escapes the name, so a quote or backslash in it stays inside the
    // string.
    std::string out = "{\"method\":" + nlohmann::json(method).dump() + ",\"args\":" +
                      std::string(args) + "}";
    return Bytes(out.begin(), out.end());
  }
  if (form == "stdmethod") {
    auto [method, value] = MethodAndRest(body);
    if (method.empty()) return Fail("stdmethod needs a method name");
    // `value` may be empty here, whereas stdmessage below insists on one.
    return StandardValue(value, true, method);
  }
  if (form == "stdmessage") {
    std::string_view value = Trim(body);
    if (value.empty()) return Fail("stdmessage needs a value");
    return StandardValue(value, false, {});
  }
  return Fail("unknown payload form \"" + std::string(form) + "\"");
}

Expected<Scenario> ParseScenario(std::string_view content) {
  Scenario steps;
  // Counts blank and comment lines too, so that errors and `step.line` match the text as an editor
  // shows it.
  int line_no = 0;
  int sends = 0;
  while (!content.empty()) {
    size_t nl = content.find('\n');
    std::string_view raw = content.substr(0, nl);
    // A last line without a newline empties `content` and ends the loop; a final newline adds no
    // further line.
    content = nl == std::string_view::npos ? std::string_view() : content.substr(nl + 1);
    ++line_no;
    // Without this, a "text:" payload in a file with CRLF line ends would carry the carriage
    // return.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Trailing blanks stay: they belong to a "text:" payload.
    std::string_view line = TrimFront(raw);
    // The blank test guards front(), which needs a non-empty view. A "#" later in a line is
    // ordinary text.
    if (Trim(line).empty() || line.front() == '#') continue;

    auto fail = [&](const std::string& why) {
      return Fail("line " + std::to_string(line_no) + ": " + why);
    };
    Step step{};
    step.line = line_no;
    step.text = std::string(raw);
    std::string_view rest = line;
    std::string_view verb = NextWord(rest);

    // Payload steps keep everything after the channel, spaces included ("text:a b").
    auto channel_and_payload = [&]() -> Expected<void> {
      // Reads from the shared `rest`, so it must run after the verb has been taken off.
      step.channel = std::string(NextWord(rest));
      std::string_view payload = TrimFront(rest);
      if (step.channel.empty() || payload.empty()) {
        return Fail(std::string(verb) + " needs a channel and a payload");
      }
      // The error is passed on without a line number; the caller's `fail` adds it once.
      auto bytes = ParsePayload(payload);
      if (!bytes) return std::unexpected(bytes.error());
      step.payload = std::move(*bytes);
      return {};
    };
    // Meaningful just after a branch has taken all its words, since it looks at what is left.
    auto no_more = [&]() { return Trim(rest).empty(); };

    if (verb == "send" || verb == "post" || verb == "reply") {
      step.kind = verb == "send" ? Step::Kind::kSend
                  : verb == "post" ? Step::Kind::kPost
                                   : Step::Kind::kReply;
      if (auto r = channel_and_payload(); !r) return fail(r.error().text());
      // Numbers sends from 1 in file order. Posts and replies do not advance the count, so a send,
      // a post and a send get 1, none and 2.
      if (step.kind == Step::Kind::kSend) step.seq = ++sends;
    } else if (verb == "await" || verb == "frame") {
      step.kind = verb == "await" ? Step::Kind::kAwait : Step::Kind::kFrame;
      if (!no_more()) return fail(std::string(verb) + " takes no arguments");
    } else if (verb == "sleep") {
      step.kind = Step::Kind::kSleep;
      // Read as signed so that "-5" parses and gets the message about negative values instead of
      // the one about not being a number.
      auto ms = Number<int64_t>(NextWord(rest), "sleep MS");
      if (!ms || *ms < 0) return fail(ms ? "sleep MS must not be negative" : ms.error().text());
      if (!no_more()) return fail("sleep takes one argument");
      step.ms = *ms;
    } else if (verb == "wait-message") {
      step.kind = Step::Kind::kWaitMessage;
      step.channel = std::string(NextWord(rest));
      auto ms = Number<int64_t>(NextWord(rest), "wait-message MS");
      // Tested before the number's result, so a bare "wait-message" is told what it needs rather
      // than that "" is not a number.
      if (step.channel.empty()) return fail("wait-message needs a channel and MS");
      if (!ms || *ms < 0) {
        return fail(ms ? "wait-message MS must not be negative" : ms.error().text());
      }
      if (!no_more()) return fail("wait-message takes two arguments");
      step.ms = *ms;
    } else if (verb == "texture") {
      step.kind = Step::Kind::kTexture;
      // An application shows the texture whose id a plugin answered it: `reply:SEQ` names
      // the integer result of send SEQ's standard method answer.
      const std::string_view id_word = NextWord(rest);
      constexpr std::string_view kFromReply = "reply:";
      // "texture reply:2 640 480" sets `texture_id_reply` to 2 and `texture_id` to 0, while
      // "texture 7 640 480" sets `texture_id` to 7.
      auto id = id_word.starts_with(kFromReply)
                    ? Number<int64_t>(id_word.substr(kFromReply.size()), "texture reply:SEQ")
                    : Number<int64_t>(id_word, "texture ID");
      if (!id) return fail(id.error().text());
      if (id_word.starts_with(kFromReply)) {
        // The lower bound matches sends being numbered from 1; the upper one keeps the cast to int
        // from changing the value.
        if (*id < 1 || *id > std::numeric_limits<int>::max()) {
          return fail("texture reply:SEQ names no send");
        }
        step.texture_id_reply = static_cast<int>(*id);
        *id = 0;
      }
      // Unsigned, so a negative size fails as not a number; zero is accepted.
      auto w = Number<uint64_t>(NextWord(rest), "texture WIDTH");
      if (!w) return fail(w.error().text());
      auto h = Number<uint64_t>(NextWord(rest), "texture HEIGHT");
      if (!h) return fail(h.error().text());
      if (!no_more()) return fail("texture takes three arguments");
      step.texture_id = *id;
      step.width = *w;
      step.height = *h;
    } else if (verb == "keydata-handled") {
      step.kind = Step::Kind::kKeyDataHandled;
      const std::string_view value = NextWord(rest);
      if (value != "true" && value != "false") {
        return fail("keydata-handled takes true or false, got \"" + std::string(value) + "\"");
      }
      if (!no_more()) return fail("keydata-handled takes one argument");
      step.handled = value == "true";
    } else if (verb == "framework-keys") {
      step.kind = Step::Kind::kFrameworkKeys;
      const std::string value(NextWord(rest));
      const std::optional<FrameworkKeysMode> mode = ParseFrameworkKeysMode(value);
      if (!mode) {
        return fail("framework-keys takes current, legacy or handle-all, got \"" + value + "\"");
      }
      if (!no_more()) return fail("framework-keys takes one argument");
      step.framework_keys = *mode;
    } else if (verb == "semantics") {
      step.kind = Step::Kind::kSemantics;
      // Hands over everything left on the line, blanks inside it included, so no test for surplus
      // words follows. The same holds for resolve-locale, whose JSON must fit on one line.
      auto update = ParseSemanticsUpdate(Trim(rest));
      if (!update) return fail(update.error().text());
      step.semantics = std::move(*update);
    } else if (verb == "resolve-locale") {
      step.kind = Step::Kind::kResolveLocale;
      auto locales = ParseLocaleList(Trim(rest));
      if (!locales) return fail(locales.error().text());
      step.locales = std::move(*locales);
    } else if (verb == "focus-out") {
      step.kind = Step::Kind::kFocusOut;
      const std::string_view direction = NextWord(rest);
      if (direction != "forward" && direction != "backward") {
        return fail("focus-out takes forward or backward, got \"" + std::string(direction) +
                    "\"");
      }
      if (!no_more()) return fail("focus-out takes one argument");
      step.forward = direction == "forward";
    } else {
      // Verbs match exactly, letter case included.
      return fail("unknown step \"" + std::string(verb) + "\"");
    }
    steps.push_back(std::move(step));
  }
  // Text with nothing but blanks and comments gives an empty scenario, not an error.
  return steps;
}

}  // namespace ferrowind::standin
