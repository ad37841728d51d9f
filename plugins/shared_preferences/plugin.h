// SharedPreferencesPlugin: the application's persistent preferences. The application's
// preferences package calls it over the method channel "plugins.flutter.io/shared_preferences"
// with the standard method codec; each setting is one entry of a LevelDB store in
// <user config dir>/<VendorName>/<ApplicationName>/shared_preferences.leveldb.
//
// What lies in the user's files: the key is the setting's key as the application sent it
// (UTF-8, no prefix); the value is the whole standard-codec message of the setting's value,
// tag byte first, its alignment counted from that first byte. A value keeps the kind it
// arrived with, whichever setter stored it.
//
// Setters and "clear" write synchronously, so a value is on disk before its reply leaves;
// "remove" does not wait for the disk (the store has it, a process crash does not lose it).
// "getAll" and "clear" each walk one consistent snapshot of the store.
//
// Ownership and lifetime: the store stays open, holding its exclusive lock, for as long as
// the record lives; the host keeps the record until the process ends.
//
// Thread safety: VendorName and ApplicationName are set before start-up; InitPlugin runs
// once on the main thread. Afterwards the record is read-only and every handler runs on the
// thread of its own call, any number at once: the store is safe for concurrent use and
// serialises its writes, so the plugin adds no lock.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "plugin/channel_value.h"
#include "plugin/method_channel.h"
#include "plugin/standard_message_codec.h"
#include "src/startup/plugin_interfaces.h"

namespace leveldb {
class DB;
}

namespace ferrowind::shared_preferences {

class SharedPreferencesPlugin : public Plugin {
 public:
  SharedPreferencesPlugin();
  ~SharedPreferencesPlugin() override;
  SharedPreferencesPlugin(const SharedPreferencesPlugin&) = delete;
  SharedPreferencesPlugin& operator=(const SharedPreferencesPlugin&) = delete;

  std::string TypeName() const override { return "*shared_preferences.SharedPreferencesPlugin"; }

  // Checks both names, finds the user's configuration directory, opens (or creates, with
  // its parents) the store and registers the channel's nine methods. On an error nothing is
  // registered. Main thread, once.
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger& messenger) override;

  // Components of the store's path under the user's configuration directory; neither may be
  // empty.
  std::string VendorName;
  std::string ApplicationName;

 private:
  // The handlers. Arguments of the wrong shape (not a map, "key" missing or not a text) throw
  // plugins::BadArguments, which the channel's fault guard reports; nothing is written then.
  internal::Expected<plugin::ChannelValue> handleSet(const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleCommit(const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleGetAll(const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleRemove(const plugin::ChannelValue& arguments);
  internal::Expected<plugin::ChannelValue> handleClear(const plugin::ChannelValue& arguments);

  // Set by InitPlugin, then only read.
  std::string userConfigFolder;
  std::unique_ptr<leveldb::DB> db;
  std::optional<plugin::MethodChannel> channel;

  // Stateless: shared by every handler thread.
  const plugin::StandardMessageCodec codec;
};

}  // namespace ferrowind::shared_preferences
