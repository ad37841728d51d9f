// The preferences plugin served through the messenger to the stand-in engine, which plays the
// application's preferences package from a scenario, on a real store in a private
// configuration directory: start-up failures, every value kind through the store, and calls
// with bad arguments. What lies in the files and what survives the host is checked end to end
// (tests/e2e/test_shared_preferences.py).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "plugin/error.h"
#include "plugin/standard_method_codec.h"
#include "plugins/shared_preferences/plugin.h"
#include "tests/channels/engine_driver.h"
#include "tests/channels/test_support.h"

namespace ferrowind::shared_preferences {
namespace {

using channels_test::EngineDriver;
using channels_test::FromHex;
using channels_test::StdoutCapture;
using plugin::BigInt;
using plugin::ChannelList;
using plugin::ChannelMap;
using plugin::ChannelValue;
namespace fs = std::filesystem;

const std::string kChannel = "plugins.flutter.io/shared_preferences";
const plugin::StandardMethodCodec codec;

std::string Call(const std::string& method, const std::string& arguments = "") {
  return "send " + kChannel + " stdmethod:" + method + (arguments.empty() ? "" : " " + arguments) +
         "\n";
}

// A configuration directory of its own, pointed at by XDG_CONFIG_HOME, removed at the end.
class ConfigDir {
 public:
  ConfigDir() : path(channels_test::MakeTempDir()) { ::setenv("XDG_CONFIG_HOME", path.c_str(), 1); }
  ~ConfigDir() { fs::remove_all(path); }
  const fs::path path;
};

// One run of the plugin with the host's names, initialised against a driver's messenger before
// the engine starts. Members are destroyed driver first, so no call is served by a plugin that
// is gone.
struct PluginRun {
  explicit PluginRun(const std::string& scenario, std::string vendor = "quennory",
                     std::string application = "tolvarine")
      : driver(scenario) {
    plugin.VendorName = std::move(vendor);
    plugin.ApplicationName = std::move(application);
    init = plugin.InitPlugin(driver.Messenger());
  }

  // Whether the transcript has the reply to scenario send `seq`. Searches the text instead of
  // parsing every record, which matters once a record carries megabytes.
  bool HasReply(int seq) const {
    // Only reply records have a "seq" followed by a "channel".
    const std::string transcript = channels_test::ReadFile(driver.transcriptPath());
    const size_t at = transcript.find(",\"seq\":" + std::to_string(seq) + ",\"channel\":");
    return at != std::string::npos && transcript.find('\n', at) != std::string::npos;
  }

  // The reply of scenario send `seq` as an envelope.
  internal::Expected<ChannelValue> Envelope(int seq) {
    // Polled gently: each look reads the whole transcript.
    if (!channels_test::WaitUntil([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          return HasReply(seq);
        })) {
      return internal::Fail("no reply to send " + std::to_string(seq));
    }
    return codec.DecodeEnvelope(FromHex(driver.Reply(seq)["hex"].get<std::string>()));
  }

  SharedPreferencesPlugin plugin;
  internal::Expected<void> init;
  EngineDriver driver;
};

TEST(SharedPreferencesStartUp, FailuresRegisterNoChannel) {
  const fs::path store = "quennory/tolvarine/shared_preferences.leveldb";
  struct Case {
    const char* name;
    std::string vendor, application;
    bool noConfigDir;       // neither XDG_CONFIG_HOME nor HOME usable
    fs::path fileInTheWay;  // relative to the configuration directory
    std::string failure;    // {config} stands for the configuration directory
  };
  const Case cases[] = {
      {"empty vendor",
       "",
       "tolvarine",
       false,
       {},
       "SharedPreferencesPlugin.VendorName must be set"},
      {"both names empty", "", "", false, {}, "SharedPreferencesPlugin.VendorName must be set"},
      {"empty application",
       "quennory",
       "",
       false,
       {},
       "SharedPreferencesPlugin.ApplicationName must be set"},
      {"no configuration directory",
       "quennory",
       "tolvarine",
       true,
       {},
       "failed to resolve user config dir: neither $XDG_CONFIG_HOME nor $HOME are defined"},
      {"a parent is a file", "quennory", "tolvarine", false, "quennory",
       "failed to open leveldb for shared_preferences: mkdir {config}/quennory/tolvarine: Not a "
       "directory"},
      {"the store is a file", "quennory", "tolvarine", false, store,
       "failed to open leveldb for shared_preferences: IO error: {config}/" + store.string() +
           "/LOCK: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDir config;
    if (c.noConfigDir) {
      ::setenv("XDG_CONFIG_HOME", "relative", 1);
      ::unsetenv("HOME");
    }
    if (!c.fileInTheWay.empty()) {
      fs::create_directories((config.path / c.fileInTheWay).parent_path());
      std::ofstream(config.path / c.fileInTheWay) << "not a directory";
    }
    StdoutCapture out;
    PluginRun run(Call("getAll"), c.vendor, c.application);
    ASSERT_FALSE(run.init.has_value());
    std::string failure = c.failure;
    for (size_t at; (at = failure.find("{config}")) != std::string::npos;)
      failure.replace(at, 8, config.path.string());
    EXPECT_EQ(run.init.error().text(), failure);

    ASSERT_EQ(run.driver.Start(), 0);
    ASSERT_TRUE(channels_test::WaitUntil([&] {
      return out.Count("ferrowind: no handler found for channel " + kChannel + "\n") == 1;
    }));
  }
}

// Where the store goes: the names are joined below the configuration directory and the path
// is cleaned.
TEST(SharedPreferencesStartUp, StoreLocation) {
  struct Case {
    std::string vendor, application;
    fs::path store;  // relative to the configuration directory
  };
  const Case cases[] = {
      {"quennory", "tolvarine", "quennory/tolvarine/shared_preferences.leveldb"},
      {"/q//x/./y/..", "t", "q/x/t/shared_preferences.leveldb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    ConfigDir config;
    PluginRun run(Call("setInt", R"({"key":"k","value":1})"), c.vendor, c.application);
    ASSERT_TRUE(run.init.has_value()) << run.init.error().text();
    ASSERT_EQ(run.driver.Start(), 0);
    EXPECT_EQ(run.Envelope(1), ChannelValue(true));
    EXPECT_TRUE(fs::exists(config.path / c.store / "CURRENT"));
  }
}

// Every kind of value, set with a setter of any name, comes back from "getAll" unchanged,
// kind included.
TEST(SharedPreferencesStore, EveryValueKindRoundTrips) {
  const std::string big(70000, 'x');
  const std::string hugeHex = std::string(200, 'f');
  BigInt huge("0x" + hugeHex);
  ChannelMap nonTextKeys{
      {ChannelValue(int32_t{1}), ChannelValue("one")},
      {ChannelValue(int64_t{1}), ChannelValue("int64 one")},
      {ChannelValue(ChannelList{int32_t{1}, int32_t{2}}), ChannelValue("list key")},
      {ChannelValue(ChannelMap{{ChannelValue(true), ChannelValue()}}), ChannelValue("map key")},
      {ChannelValue(), ChannelValue(0.25)},
  };
  ChannelMap nested{
      {ChannelValue("a"),
       ChannelValue(ChannelMap{
           {ChannelValue("b"),
            ChannelValue(ChannelList{
                int32_t{1}, ChannelValue(ChannelMap{{ChannelValue("c"), ChannelValue(2.5)}})})}})}};
  struct Case {
    std::string name;
    std::string notation;
    ChannelValue want;
  };
  const std::vector<Case> cases = {
      {"null", "null", ChannelValue()},
      {"true", "true", ChannelValue(true)},
      {"false", "false", ChannelValue(false)},
      {"int32 min", "-2147483648", ChannelValue(std::numeric_limits<int32_t>::min())},
      {"int32 max", "2147483647", ChannelValue(std::numeric_limits<int32_t>::max())},
      {"int64 small", R"({"$int64":1})", ChannelValue(int64_t{1})},
      {"int64 max", "9223372036854775807", ChannelValue(std::numeric_limits<int64_t>::max())},
      {"bigint negative", R"({"$bigint":"-ff"})", ChannelValue(BigInt(-255))},
      {"bigint huge", R"({"$bigint":")" + hugeHex + R"("})", ChannelValue(huge)},
      {"float", "-2.5", ChannelValue(-2.5)},
      {"float large", "1e300", ChannelValue(1e300)},
      {"text empty", R"("")", ChannelValue("")},
      {"text unicode", "\"h\u00e9llo \u2603\"", ChannelValue("h\u00e9llo \u2603")},
      {"text 254 bytes", "\"" + big.substr(0, 254) + "\"", ChannelValue(big.substr(0, 254))},
      {"text 70000 bytes", "\"" + big + "\"", ChannelValue(big)},
      {"bytes empty", R"({"$bytes":""})", ChannelValue(std::vector<uint8_t>{})},
      {"bytes", R"({"$bytes":"00ff10"})", ChannelValue(std::vector<uint8_t>{0, 255, 16})},
      {"int32 list empty", R"({"$int32list":[]})", ChannelValue(std::vector<int32_t>{})},
      {"int32 list", R"({"$int32list":[1,-2,3]})", ChannelValue(std::vector<int32_t>{1, -2, 3})},
      {"int64 list", R"({"$int64list":[1099511627776]})",
       ChannelValue(std::vector<int64_t>{int64_t{1} << 40})},
      {"float list", R"({"$float64list":[0.5,-1]})", ChannelValue(std::vector<double>{0.5, -1})},
      {"list empty", "[]", ChannelValue(ChannelList{})},
      {"list mixed", R"([1,"a",[2.5],{"$int64list":[1]}])",
       ChannelValue(ChannelList{int32_t{1}, ChannelValue("a"), ChannelValue(ChannelList{2.5}),
                                ChannelValue(std::vector<int64_t>{1})})},
      {"map empty", "{}", ChannelValue(ChannelMap{})},
      {"map nested", R"({"a":{"b":[1,{"c":2.5}]}})", ChannelValue(nested)},
      {"map with non-text keys",
       R"({"$map":[[1,"one"],[{"$int64":1},"int64 one"],[[1,2],"list key"],[{"$map":[[true,null]]},"map key"],[null,0.25]]})",
       ChannelValue(nonTextKeys)},
  };
  const char* setters[] = {"setBool", "setDouble", "setInt", "setString", "setStringList"};
  std::string scenario;
  for (size_t i = 0; i < cases.size(); ++i) {
    scenario += Call(setters[i % 5],
                     R"({"key":")" + cases[i].name + R"(","value":)" + cases[i].notation + "}");
  }
  scenario += "await\n" + Call("getAll") + "await\n";

  ConfigDir config;
  PluginRun run(scenario);
  ASSERT_TRUE(run.init.has_value()) << run.init.error().text();
  ASSERT_EQ(run.driver.Start(), 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(run.Envelope(static_cast<int>(i + 1)), ChannelValue(true)) << cases[i].name;
  }
  auto all = run.Envelope(static_cast<int>(cases.size() + 1));
  ASSERT_TRUE(all.has_value()) << all.error().text();
  const ChannelMap& got = std::get<ChannelMap>(*all);
  EXPECT_EQ(got.size(), cases.size());
  for (const Case& c : cases) {
    auto it = got.find(ChannelValue(c.name));
    ASSERT_NE(it, got.end()) << c.name;
    EXPECT_EQ(it->second, c.want) << c.name << ": got " << plugin::FormatValue(it->second);
  }
  channels_test::ExpectNoViolations(run.driver);
}

// Calls with bad arguments either store what they carry or fail without a reply; what was
// stored before is unchanged, also across a reopening of the store.
TEST(SharedPreferencesStore, BadArgumentsLoseNothing) {
  const std::string tenMiB(10 << 20, 'v');
  // A value nested deeper than the codec reads: the call itself does not decode.
  std::string deep = "0706" + channels_test::HexOf(channels_test::BytesOf("setInt")) + "0d02" +
                     "0703" + channels_test::HexOf(channels_test::BytesOf("key")) + "070164" +
                     "0705" + channels_test::HexOf(channels_test::BytesOf("value"));
  for (int i = 0; i < plugin::StandardMessageCodec::kMaxNestingDepth + 10; ++i) deep += "0c01";
  deep += "00";

  struct Bad {
    std::string method, arguments, fault;
  };
  const Bad faults[] = {
      {"setInt", "5", "arguments are int32, not map"},
      {"setString", R"({"value":"v"})", "argument \"key\" is missing"},
      {"setBool", R"({"key":7,"value":true})", "argument \"key\" is int32, not string"},
      {"remove", "[\"flutter.keep\"]", "arguments are list, not map"},
      {"remove", R"({"key":null})", "argument \"key\" is null, not string"},
  };
  std::string scenario = Call("setString", R"({"key":"flutter.keep","value":"kept"})") + "await\n";
  for (const Bad& b : faults) scenario += Call(b.method, b.arguments);
  scenario += "send " + kChannel + " hex:" + deep + "\n";
  scenario += Call("setString", R"({"key":"flutter.big","value":")" + tenMiB + "\"}");

  ConfigDir config;
  {
    StdoutCapture out;
    PluginRun run(scenario);
    ASSERT_TRUE(run.init.has_value()) << run.init.error().text();
    ASSERT_EQ(run.driver.Start(), 0);
    const int big = static_cast<int>(std::size(faults)) + 3;
    ASSERT_EQ(run.Envelope(big), ChannelValue(true));
    for (const Bad& b : faults) {
      const std::string line = "ferrowind: recovered from panic while handling call for method '" +
                               b.method + "' on channel '" + kChannel + "': " + b.fault + "\n";
      EXPECT_TRUE(channels_test::WaitUntil([&] { return out.Count(line) == 1; })) << line;
    }
    EXPECT_TRUE(channels_test::WaitUntil([&] {
      return out.Count("ferrowind: handling message on channel " + kChannel +
                       " failed: failed to decode incoming message: ") == 1;
    }));
    // Every bad call is answered at once: the faults with their text, the call that does not
    // decode with the empty answer.
    for (size_t i = 0; i < std::size(faults); ++i) {
      auto envelope = run.Envelope(static_cast<int>(i) + 2);
      ASSERT_FALSE(envelope.has_value()) << faults[i].method;
      const auto* error = envelope.error().As<plugin::FlutterError>();
      ASSERT_NE(error, nullptr) << envelope.error().text();
      EXPECT_EQ(error->Code, "error");
      EXPECT_EQ(error->Message, faults[i].fault);
    }
    EXPECT_TRUE(run.HasReply(big - 1));
    EXPECT_EQ(run.driver.Reply(big - 1).value("hex", "missing"), "");
  }
  // Reopened: the store holds exactly the good value and the big one.
  PluginRun run(Call("getAll"));
  ASSERT_TRUE(run.init.has_value()) << run.init.error().text();
  ASSERT_EQ(run.driver.Start(), 0);
  EXPECT_EQ(run.Envelope(1),
            ChannelValue(ChannelMap{{ChannelValue("flutter.big"), ChannelValue(tenMiB)},
                                    {ChannelValue("flutter.keep"), ChannelValue("kept")}}));
}

}  // namespace
}  // namespace ferrowind::shared_preferences
