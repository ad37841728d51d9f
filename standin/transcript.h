// Transcript: the JSON Lines record of everything the host did to the stand-in engine.
//
// Each event is one object on one line, beginning with "event" and "t_ns" (the engine
// clock), written and flushed as it happens so that a killed host still leaves a readable
// file. Once WriteLastAndSeal() has run (the host called FlutterEngineShutdown), only events written
// with `after_seal` true still reach the file: task statistics and violations of calls that
// came after shutdown.
//
// A Transcript without a path records nothing but is otherwise usable.
//
// Thread safety: every member may be called from any thread; `mu_` guards the file.
#pragma once

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "internal/errors/failure.h"

namespace ferrowind::standin {

class Transcript {
 public:
  Transcript() = default;
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Opens (truncates) `path`. An empty path gives a transcript that records nothing.
  static internal::Expected<std::unique_ptr<Transcript>> Open(const std::string& path);

  // Writes {"event": event, "t_ns": now, ...members}. `members` must be an object or null.
  void Write(std::string_view event, nlohmann::ordered_json members = nullptr,
             bool after_seal = false);

  // Writes `event` as the last ordinary event and seals the transcript in one step, so that
  // no event of another thread can come between them; from then on only events written with
  // after_seal reach the file.
  void WriteLastAndSeal(std::string_view event);

 private:
  std::mutex mu_;
  FILE* file_ = nullptr;  // guarded by mu_
  bool sealed_ = false;   // guarded by mu_

  static std::string Line(std::string_view event, nlohmann::ordered_json members);
  // Writes and flushes `line`; mu_ held and file_ open.
  void Append(const std::string& line);
};

// Adds "hex" (lower case) and, when the bytes are valid UTF-8, "text" to `obj`.
void AddPayload(nlohmann::ordered_json& obj, std::span<const uint8_t> bytes);

}  // namespace ferrowind::standin
