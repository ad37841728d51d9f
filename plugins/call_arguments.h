// Reading the arguments of a method call whose shape the application's plugin package fixes.
// A call of another shape is a broken caller, not a user error: these helpers throw, so that
// the method channel's fault guard logs the call and answers it with an error envelope, and
// the host goes on.
//
// Thread safety: pure functions of their arguments.
#pragma once

#include <stdexcept>
#include <string>

#include "plugin/channel_value.h"

namespace ferrowind::plugins {

// Thrown for arguments of the wrong shape; its text names what was wrong.
class BadArguments : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

inline const plugin::ChannelMap& ArgumentMap(const plugin::ChannelValue& arguments) {
  if (const auto* map = arguments.If<plugin::ChannelMap>()) return *map;
  throw BadArguments(std::string("arguments are ") + plugin::KindName(arguments) + ", not map");
}

// The value under `key`, or null when the key is absent.
inline const plugin::ChannelValue* Member(const plugin::ChannelMap& map, const char* key) {
  auto it = map.find(plugin::ChannelValue(key));
  return it == map.end() ? nullptr : &it->second;
}

template <class T>
const T& Required(const plugin::ChannelMap& map, const char* key, const char* kind) {
  const plugin::ChannelValue* value = Member(map, key);
  if (value == nullptr) throw BadArguments(std::string("argument \"") + key + "\" is missing");
  if (const T* typed = value->If<T>()) return *typed;
  throw BadArguments(std::string("argument \"") + key + "\" is " + plugin::KindName(*value) +
                     ", not " + kind);
}

}  // namespace ferrowind::plugins
