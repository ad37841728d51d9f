// AOT data as the engine makes and keeps it: only from an ELF file in ahead-of-time mode,
// never together with the library switch, and never collected while its engine runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/standin/test_host.h"

extern "C" {
FlutterEngineResult FlutterEngineCreateAOTData(const FlutterEngineAOTDataSource* source,
                                               FlutterEngineAOTData* data_out);
FlutterEngineResult FlutterEngineCollectAOTData(FlutterEngineAOTData data);
}

namespace ferrowind::standin::testing {
namespace {

// The mode lives in the process environment, which outlasts a test. TearDown runs even after a
// failed ASSERT, so the next test does not inherit it.
class StandinAotDataTest : public ::testing::Test {
 protected:
  // After each TestHost is made: it clears the ahead-of-time mode.
  static void AheadOfTime() { setenv("STANDIN_ENGINE_AOT", "1", 1); }
  void TearDown() override { unsetenv("STANDIN_ENGINE_AOT"); }

  // A file of `content` in the host's bundle directory.
  static std::string File(const TestHost& host, const std::string& name, const char* content,
                          size_t size) {
    const std::string path = host.dir() + "/" + name;
    // The explicit size writes exactly the given bytes, without the literal's terminator. The
    // unnamed stream closes at the end of the statement, so the file is complete before its path
    // is used.
    std::ofstream(path, std::ios::binary).write(content, static_cast<std::streamsize>(size));
    return path;
  }
  static FlutterEngineResult Create(const std::string& path, FlutterEngineAOTData* out) {
    FlutterEngineAOTDataSource source{};
    source.type = kFlutterEngineAOTDataSourceTypeElfPath;
    source.elf_path = path.c_str();
    return FlutterEngineCreateAOTData(&source, out);
  }
};

TEST_F(StandinAotDataTest, MadeOnlyFromAnElfFileInAheadOfTimeMode) {
  TestHost host("sleep 0\n");
  AheadOfTime();
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the E would
  // join the escape. The five bytes are 7f 45 4c 46 02.
  const std::string elf = File(host, "libapp.so", "\x7f" "ELF\x02", 5);
  // Readable and containing the letters ELF, but without the leading 7f byte, so the content alone
  // decides the refusal.
  const std::string text = File(host, "notes.txt", "ELF?", 4);
  // Starts null so that the check below shows that the refused calls wrote nothing here.
  FlutterEngineAOTData data = nullptr;
  EXPECT_EQ(Create(text, &data), kInvalidArguments);
  EXPECT_EQ(Create(host.dir() + "/missing.so", &data), kInvalidArguments);
  EXPECT_EQ(FlutterEngineCreateAOTData(nullptr, &data), kInvalidArguments);
  FlutterEngineAOTDataSource wrongType{};
  wrongType.type = static_cast<FlutterEngineAOTDataSourceType>(7);
  // The path is the good file, which leaves the type as the sole cause of the refusal.
  wrongType.elf_path = elf.c_str();
  EXPECT_EQ(FlutterEngineCreateAOTData(&wrongType, &data), kInvalidArguments);
  EXPECT_EQ(data, nullptr);
  // The same file is refused and then accepted with nothing but the mode changed in between.
  unsetenv("STANDIN_ENGINE_AOT");
  EXPECT_EQ(Create(elf, &data), kInvalidArguments);  // the engine runs kernel code, not AOT
  AheadOfTime();
  ASSERT_EQ(Create(elf, &data), kSuccess);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(FlutterEngineCollectAOTData(data), kSuccess);
  EXPECT_EQ(FlutterEngineCollectAOTData(nullptr), kSuccess);  // nothing to collect
}

TEST_F(StandinAotDataTest, RunRefusesDataWithTheSwitchOrDataNoLongerLive) {
  TestHost host("sleep 0\n");
  AheadOfTime();
  const std::string elf = File(host, "libapp.so", "\x7f" "ELF", 4);
  const std::string aotSwitch = "--aot-shared-library-name=" + elf;
  FlutterEngineAOTData data = nullptr;
  ASSERT_EQ(Create(elf, &data), kSuccess);
  EXPECT_EQ(host.Run([&](FlutterRendererConfig&, FlutterProjectArgs& args) {
              // Static, because the array must outlast this lambda, which does no more than fill
              // args. aotSwitch lives in the test body for the same reason.
              static const char* argv[2];
              argv[0] = "ferrowind";
              argv[1] = aotSwitch.c_str();
              args.command_line_argc = 2;
              args.command_line_argv = argv;
              args.aot_data = data;
            }),
            kInvalidArguments);
  EXPECT_EQ(host.engine(), nullptr);
  // Succeeds because the refused run left no engine that holds the data.
  ASSERT_EQ(FlutterEngineCollectAOTData(data), kSuccess);

  TestHost again("sleep 0\n");
  // Without this the refusal below could come from the mode instead of the collected data.
  AheadOfTime();
  EXPECT_EQ(again.Run([&](FlutterRendererConfig&, FlutterProjectArgs& args) {
              args.aot_data = data;  // collected above
            }),
            kInvalidArguments);
  EXPECT_EQ(again.engine(), nullptr);
}

TEST_F(StandinAotDataTest, CollectingWhileTheEngineRunsIsRefusedAndAfterShutdownRecorded) {
  TestHost host("sleep 0\n");
  AheadOfTime();
  const std::string elf = File(host, "libapp.so", "\x7f" "ELF", 4);
  FlutterEngineAOTData data = nullptr;
  ASSERT_EQ(Create(elf, &data), kSuccess);
  ASSERT_EQ(host.Run([&](FlutterRendererConfig&, FlutterProjectArgs& args) {
              args.aot_data = data;  // and no switch: argv holds none
            }),
            kSuccess);
  // The refusal leaves the data live, which is why the same pointer can be collected after
  // Shutdown.
  EXPECT_EQ(FlutterEngineCollectAOTData(data), kInvalidArguments);
  ASSERT_TRUE(host.HasViolation("aot-data-in-use"));
  ASSERT_EQ(host.Shutdown(), kSuccess);
  EXPECT_EQ(FlutterEngineCollectAOTData(data), kSuccess);
  const auto collected = host.EventsNamed("aot_data_collected");
  // One record for two calls so far: the refused one left none.
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_EQ(collected[0]["elf_path"], elf);
  // A second collection of the same data is the host's mistake too.
  EXPECT_EQ(FlutterEngineCollectAOTData(data), kInvalidArguments);
  EXPECT_TRUE(host.HasViolation("aot-data-unknown"));
}

}  // namespace
}  // namespace ferrowind::standin::testing
