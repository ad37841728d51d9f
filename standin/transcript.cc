#include "standin/transcript.h"

#include <cerrno>
#include <cstring>
#include <memory>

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

void Transcript::Write(std::string_view event, nlohmann::ordered_json members, bool after_seal) {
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
  std::lock_guard<std::mutex> lock(mu_);
  if (file_ == nullptr || (sealed_ && !after_seal)) return;
  fwrite(line.data(), 1, line.size(), file_);
  fflush(file_);
}

void Transcript::Seal() {
  std::lock_guard<std::mutex> lock(mu_);
  sealed_ = true;
}

std::string HexOf(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

bool IsValidUtf8(std::span<const uint8_t> s) {
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp;
    if (c >= 0xc2 && c <= 0xdf) {
      n = 1;
      cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      n = 2;
      cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size() || (s[i + k] & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3f);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10ffff ||
        (cp >= 0xd800 && cp <= 0xdfff)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

void AddPayload(nlohmann::ordered_json& obj, std::span<const uint8_t> bytes) {
  obj["hex"] = HexOf(bytes);
  if (IsValidUtf8(bytes)) obj["text"] = std::string(bytes.begin(), bytes.end());
}

}  // namespace ferrowind::standin
