// Scenario: the steps that a test has the stand-in application perform, parsed from the
// text of a scenario file, and the payload forms of its messages.
//
// One step a line; blank lines and lines starting with "#" are skipped. Steps: send, post,
// await, sleep, wait-message, frame, texture, reply, keydata-handled, framework-keys,
// semantics, resolve-locale, focus-out (see the stand-in engine's contract).
// resolve-locale takes a JSON list of the supported locales, each a tag ("fr", "fr-CA",
// "zh-Hant-TW"; "_" may stand for "-") or an object with `language_code` and optionally
// `country_code`, `script_code`, `variant_code`. focus-out takes forward or backward.
// Payloads: "hex:..", "text:..", "jsonmethod:METHOD [ARGS]", "stdmethod:METHOD [VALUE]",
// "stdmessage:VALUE".
//
// A file that does not parse is refused whole, before anything runs: the error names the
// line number and what is wrong (for example `line 3: unknown step "snd"`), and
// FlutterEngineRun then answers kInvalidArguments without an engine (see engine.h).
//
// Thread safety: pure functions; a parsed Scenario is an immutable value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/bytes.h"
#include "internal/errors/failure.h"
#include "standin/application.h"
#include "standin/framework_keys.h"
#include "standin/semantics.h"

namespace ferrowind::standin {

struct Step {
  enum class Kind {
    kSend, kPost, kAwait, kSleep, kWaitMessage, kFrame, kTexture, kReply, kKeyDataHandled,
    kFrameworkKeys, kSemantics, kResolveLocale, kFocusOut
  };
  Kind kind;
  int line = 0;           // 1-based line in the file
  std::string text;       // the line as written (without the line break)
  std::string channel;    // send, post, wait-message, reply
  internal::Bytes payload;  // send, post, reply
  int64_t ms = 0;         // sleep, wait-message
  int64_t texture_id = 0;   // texture
  int texture_id_reply = 0;  // texture reply:SEQ: the id is the integer send SEQ got back
  uint64_t width = 0;     // texture
  uint64_t height = 0;    // texture
  int seq = 0;            // send: 1, 2, ... in file order
  bool handled = false;   // keydata-handled
  FrameworkKeysMode framework_keys = FrameworkKeysMode::kCurrent;  // framework-keys
  SemanticsUpdate semantics;  // semantics
  std::vector<LocaleSpec> locales;  // resolve-locale
  bool forward = true;              // focus-out
};

using Scenario = std::vector<Step>;

internal::Expected<Scenario> ParseScenario(std::string_view content);

// The supported locales of a resolve-locale step.
internal::Expected<std::vector<LocaleSpec>> ParseLocaleList(std::string_view json);

// The bytes of one PAYLOAD form.
internal::Expected<internal::Bytes> ParsePayload(std::string_view payload);

}  // namespace ferrowind::standin
