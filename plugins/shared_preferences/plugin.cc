/*
 * Keeps settings in a LevelDB store and serves them over a method channel. InitPlugin resolves the
 * store's location, opens it and only then registers the handlers, which use the open store
 * without checking for it. A setter's value is encoded to a codec message and stored under its
 * key; getAll decodes every entry back into one map. Argument faults throw, while codec and store
 * failures come back as wrapped errors.
 */
#include "plugins/shared_preferences/plugin.h"

#include <fmt/format.h>
#include <leveldb/db.h>
#include <leveldb/iterator.h>
#include <leveldb/options.h>

#include <filesystem>
#include <span>
#include <system_error>

#include "internal/configdir/config_dir.h"
#include "plugin/standard_method_codec.h"
#include "plugins/call_arguments.h"

namespace ferrowind::shared_preferences {

namespace {

using internal::Expected;
using internal::Failure;
using plugin::ChannelMap;
using plugin::ChannelValue;

constexpr const char* kChannelName = "plugins.flutter.io/shared_preferences";

// Sets and clears wait until the store has made the write durable.
const leveldb::WriteOptions defaultWriteOptions = [] {
  leveldb::WriteOptions options;
  options.sync = true;
  return options;
}();

Failure storeFailure(const leveldb::Status& status) { return Failure(status.ToString()); }

// A view, not a copy: it is valid only as long as the slice's memory, which for an iterator's
// value ends at the next step. handleGetAll decodes it before moving on.
std::span<const uint8_t> bytesOf(const leveldb::Slice& slice) {
  return {reinterpret_cast<const uint8_t*>(slice.data()), slice.size()};
}

// The same kind of view the other way round; the bytes must outlive the store call that reads
// them.
leveldb::Slice sliceOf(const internal::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The setting's key: a text, as the preferences package always sends it.
const std::string& keyArgument(const ChannelMap& arguments) {
  return plugins::Required<std::string>(arguments, "key", "string");
}

// userConfigFolder/VendorName/ApplicationName/shared_preferences.leveldb, joined as texts (so
// a name starting with "/" stays below the folder) and cleaned: repeated separators
// collapsed, "." and ".." resolved.
std::filesystem::path storeLocation(const std::string& userConfigFolder, const std::string& vendor,
                                    const std::string& application) {
  // With the folder "/home/u/.config", vendor "/acme" and application "app", the text has a double
  // slash that normalising removes: "/home/u/.config/acme/app/shared_preferences.leveldb". Joining
  // with the path operator would have let "/acme" replace the folder.
  return std::filesystem::path(userConfigFolder + "/" + vendor + "/" + application +
                               "/shared_preferences.leveldb")
      .lexically_normal();
}

}  // namespace

// Both are defined here because the header only declares leveldb::DB, and destroying the
// unique_ptr needs the complete type.
SharedPreferencesPlugin::SharedPreferencesPlugin() = default;
SharedPreferencesPlugin::~SharedPreferencesPlugin() = default;

Expected<void> SharedPreferencesPlugin::InitPlugin(plugin::BinaryMessenger& messenger) {
  if (VendorName.empty()) return internal::Fail("SharedPreferencesPlugin.VendorName must be set");
  if (ApplicationName.empty()) {
    return internal::Fail("SharedPreferencesPlugin.ApplicationName must be set");
  }

  auto configDir = internal::UserConfigDir();
  if (!configDir) return internal::Wrapped("failed to resolve user config dir", configDir.error());
  userConfigFolder = std::move(*configDir);

  constexpr const char* openContext = "failed to open leveldb for shared_preferences";
  const std::filesystem::path location =
      storeLocation(userConfigFolder, VendorName, ApplicationName);
  // The store creates its own directory but not the ones above it.
  if (location.has_parent_path()) {
    // The error_code form reports failure instead of throwing, and directories that already exist
    // are no error.
    std::error_code error;
    std::filesystem::create_directories(location.parent_path(), error);
    if (error) {
      return internal::Wrapped(
          openContext,
          Failure(fmt::format("mkdir {}: {}", location.parent_path().string(), error.message())));
    }
  }
  leveldb::Options options;
  options.create_if_missing = true;
  leveldb::DB* opened = nullptr;
  // LevelDB locks its directory, so opening fails while another process has the same store open,
  // and start-up then ends with this error.
  if (auto status = leveldb::DB::Open(options, location.string(), &opened); !status.ok()) {
    return internal::Wrapped(openContext, storeFailure(status));
  }
  // Ownership passes to the record only after a successful open.
  db.reset(opened);

  // The handlers capture this and use db, so registration comes last and the record must outlive
  // the calls.
  channel.emplace(plugin::NewMethodChannel(messenger, kChannelName,
                                           plugin::StandardMethodCodec::GetInstance()));
  // One handler serves all five setters because the encoded message carries the value's type
  // itself.
  for (const char* setter : {"setBool", "setDouble", "setInt", "setString", "setStringList"}) {
    channel->HandleFunc(setter, [this](const ChannelValue& a) { return handleSet(a); });
  }
  channel->HandleFunc("commit", [this](const ChannelValue& a) { return handleCommit(a); });
  channel->HandleFunc("getAll", [this](const ChannelValue& a) { return handleGetAll(a); });
  channel->HandleFunc("remove", [this](const ChannelValue& a) { return handleRemove(a); });
  channel->HandleFunc("clear", [this](const ChannelValue& a) { return handleClear(a); });
  return {};
}

Expected<ChannelValue> SharedPreferencesPlugin::handleSet(const ChannelValue& arguments) {
  const ChannelMap& map = plugins::ArgumentMap(arguments);
  const std::string& key = keyArgument(map);
  const ChannelValue* member = plugins::Member(map, "value");
  // A missing "value" is stored as null instead of being refused, unlike a missing key.
  const ChannelValue value = member != nullptr ? *member : ChannelValue();

  // Encoding comes before the write, so a value the codec can't encode leaves the old setting in
  // place.
  auto encoded = codec.EncodeMessage(value);
  if (!encoded) return internal::Wrapped("failed to encode value", encoded.error());
  if (auto status = db->Put(defaultWriteOptions, key, sliceOf(*encoded)); !status.ok()) {
    return internal::Wrapped("failed to put key/value into db", storeFailure(status));
  }
  return ChannelValue(true);
}

Expected<ChannelValue> SharedPreferencesPlugin::handleCommit(const ChannelValue&) {
  // Every write has already reached the store.
  return ChannelValue(true);
}

Expected<ChannelValue> SharedPreferencesPlugin::handleGetAll(const ChannelValue&) {
  // The iterator reads an implicit snapshot: writes that land during the walk are not seen.
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
  ChannelMap all;
  for (it->SeekToFirst(); it->Valid(); it->Next()) {
    auto value = codec.DecodeMessage(bytesOf(it->value()));
    // One entry that can't be decoded fails the whole call; no partial map is returned. An empty
    // store gives an empty map.
    if (!value) return internal::Wrapped("failed to get value from db", value.error());
    // The store's byte order of keys is the map's order of texts: each key goes at the end.
    all.emplace_hint(all.end(), ChannelValue(it->key().ToString()), std::move(*value));
  }
  // The walk also ends when a read fails, and only the status tells that from the real end.
  // Without this check a broken read would pass for a shorter list of settings.
  if (auto status = it->status(); !status.ok()) {
    return internal::Wrapped("failed to iterate over key/values in db", storeFailure(status));
  }
  return ChannelValue(std::move(all));
}

// LevelDB treats deleting an absent key as success, so removing an unknown setting also answers
// true.
Expected<ChannelValue> SharedPreferencesPlugin::handleRemove(const ChannelValue& arguments) {
  const std::string& key = keyArgument(plugins::ArgumentMap(arguments));
  if (auto status = db->Delete(leveldb::WriteOptions(), key); !status.ok()) {
    return internal::Wrapped("failed to delete key/value from db", storeFailure(status));
  }
  return ChannelValue(true);
}

// Each key is deleted by its own durable write, not in one batch: an error at the third of five
// keys returns with the first two already gone. Keys added after the walk began stay.
Expected<ChannelValue> SharedPreferencesPlugin::handleClear(const ChannelValue&) {
  // Deleting while walking is safe: the iterator keeps the snapshot it started from.
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
  for (it->SeekToFirst(); it->Valid(); it->Next()) {
    if (auto status = db->Delete(defaultWriteOptions, it->key()); !status.ok()) {
      return internal::Wrapped("failed to delete key/value from db", storeFailure(status));
    }
  }
  if (auto status = it->status(); !status.ok()) {
    return internal::Wrapped("failed to iterate over key/values in db", storeFailure(status));
  }
  return ChannelValue(true);
}

}  // namespace ferrowind::shared_preferences
