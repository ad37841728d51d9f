// Helpers for the plugin API tests: bytes in hex, GBytes in and out, values as text, and a
// guard that counts (and silences) the criticals a misused function prints.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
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

inline GBytes* TextBytes(const std::string& text) { return g_bytes_new(text.data(), text.size()); }

// The little-endian bytes of a double in hex.
inline std::string FloatHex(double d) {
  auto bits = std::bit_cast<uint64_t>(d);
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  return ToHex(bytes);
}

// A LIST adopting `children`.
inline FlValue* List(std::initializer_list<FlValue*> children) {
  FlValue* list = fl_value_new_list();
  for (FlValue* child : children) fl_value_append_take(list, child);
  return list;
}

// A MAP adopting its keys and values.
inline FlValue* Map(std::initializer_list<std::pair<FlValue*, FlValue*>> entries) {
  FlValue* map = fl_value_new_map();
  for (auto [key, value] : entries) fl_value_set_take(map, key, value);
  return map;
}

// A MAP with STRING keys, adopting its values.
inline FlValue* StringMap(std::initializer_list<std::pair<const char*, FlValue*>> entries) {
  FlValue* map = fl_value_new_map();
  for (auto [key, value] : entries) fl_value_set_string_take(map, key, value);
  return map;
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
