// Helpers for the plugin API tests: bytes in hex, GBytes in and out, values as text, and a
// guard that counts (and silences) the criticals a misused function prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/linux_plugin_api/fl_api.h"
#include "tests/plugin/test_util.h"

namespace ferrowind::linux_plugin_api::testing {

using plugin::testing::Hex;
using plugin::testing::ToHex;

inline GBytes* HexBytes(const std::string& hex) {
  std::vector<uint8_t> bytes = Hex(hex);
  return g_bytes_new(bytes.data(), bytes.size());
}

inline std::string HexOf(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const uint8_t*>(g_bytes_get_data(bytes, &size));
  return ToHex(std::vector<uint8_t>(data, data + size));
}

inline std::string TextOf(FlValue* value) {
  g_autofree gchar* text = fl_value_to_string(value);
  return text;
}

inline std::string TextOf(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data, size);
}

// Counts the criticals printed while it lives instead of letting them through, so that a
// test can show a caller's mistake is reported and survived.
class CriticalCounter {
 public:
  CriticalCounter() {
    handler_ = g_log_set_handler(nullptr, G_LOG_LEVEL_CRITICAL, Count, &count_);
  }
  ~CriticalCounter() { g_log_remove_handler(nullptr, handler_); }
  CriticalCounter(const CriticalCounter&) = delete;
  CriticalCounter& operator=(const CriticalCounter&) = delete;

  int count() const { return count_; }

 private:
  static void Count(const gchar*, GLogLevelFlags, const gchar*, gpointer data) {
    ++*static_cast<int*>(data);
  }

  guint handler_;
  int count_ = 0;
};

}  // namespace ferrowind::linux_plugin_api::testing
