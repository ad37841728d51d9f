#include "standin/transcript.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "internal/hex/hex.h"
#include "internal/utf8/utf8.h"
#include "standin/engine_clock.h"

namespace ferrowind::standin {

Transcript::~Transcript() {
  if (file_ != nullptr) fclose(file_);
}

internal::Expected<std::unique_ptr<Transcript>> Transcript::Open(const std::string& path) {
  auto t = std::make_unique<Transcript>();
  if (!path.empty()) {
    t->file_ = fopen(path.c_str(), "w");
    if (t->file_ == nullptr) {
      return internal::Fail("cannot open transcript " + path + ": " + std::strerror(errno));
    }
  }
  return t;
}

// The line is built before the lock is taken: other threads only wait for the write.
std::string Transcript::Line(std::string_view event, nlohmann::ordered_json members) {
  nlohmann::ordered_json obj;
  obj["event"] = std::string(event);
  obj["t_ns"] = EngineNowNs();
  if (members.is_object()) {
    for (auto& [k, v] : members.items()) obj[k] = std::move(v);
  }
  // Texts from the host (channel names, locale codes) may be any bytes; replace what is not
  // UTF-8 rather than lose the line.
  std::string line = obj.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  line.push_back('\n');
  return line;
}

void Transcript::Append(const std::string& line) {
  fwrite(line.data(), 1, line.size(), file_);
  fflush(file_);
}

void Transcript::Write(std::string_view event, nlohmann::ordered_json members, bool after_seal) {
  const std::string line = Line(event, std::move(members));
  std::lock_guard<std::mutex> lock(mu_);
  if (file_ == nullptr || (sealed_ && !after_seal)) return;
  Append(line);
}

void Transcript::WriteLastAndSeal(std::string_view event) {
  const std::string line = Line(event, nullptr);
  std::lock_guard<std::mutex> lock(mu_);
  if (file_ != nullptr && !sealed_) Append(line);
  sealed_ = true;
}

void AddPayload(nlohmann::ordered_json& obj, std::span<const uint8_t> bytes) {
  obj["hex"] = internal::HexOf(bytes);
  if (internal::IsValidUtf8(bytes)) obj["text"] = std::string(bytes.begin(), bytes.end());
}

}  // namespace ferrowind::standin
