// Encode and decode speed of both standard codecs, the host's (plugin/) and the plugin API's
// (FlStandardMessageCodec), on the same values and bytes: a typical map of arguments, 10,000
// short texts, maps nested five deep, and the bulk payloads (1 MiB of bytes, 100,000
// float64), whose baseline for both codecs is the memcpy of the same number of bytes. The plugin API rows also run
// through a subclass that overrides write_value and read_value_of_type and chains up for
// everything, as generated plugin code does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "plugin/standard_message_codec.h"
#include "plugin/standard_method_codec.h"

#ifndef __FLUTTER_LINUX_INSIDE__
#define __FLUTTER_LINUX_INSIDE__
#endif
#include <flutter_linux/fl_message_codec.h>
#include <flutter_linux/fl_standard_message_codec.h>
#include <flutter_linux/fl_value.h>

namespace ferrowind::plugin {
namespace {

// Registers benchmarks at run time and runs the ones the command line selects. RegisterAll pairs
// each payload name with a host case and a plugin API case, and the case bodies run later, inside
// RunSpecifiedBenchmarks. Host cases take their value from a function-local static, while plugin
// API cases build theirs from the row's name through FlCase. In the separate encode and decode
// cases, setup stays outside the timed loop. Equal names must mean equal values on both sides, so
// a payload changed in one builder has to change in its twin.
constexpr size_t kBytes = 1 << 20;
constexpr size_t kFloats = 100000;
constexpr int kTexts = 10000;
constexpr int kNestingLevels = 5;
constexpr int kEntriesPerLevel = 4;

// Each case describes its value once and builds it for both codecs.
ChannelMap TypicalArguments() {
  ChannelMap args;
  args.insert_or_assign("key", "flutter.counter");
  // Too large for 32 bits, so this entry exercises the eight-byte integer encoding, while "count"
  // covers the four-byte one.
  args.insert_or_assign("value", int64_t{1} << 40);
  args.insert_or_assign("enabled", true);
  args.insert_or_assign("ratio", 1.5);
  args.insert_or_assign("name", "a short text");
  args.insert_or_assign("count", int32_t{7});
  args.insert_or_assign("nothing", ChannelValue());
  args.insert_or_assign("tags", ChannelList{"a", "b"});
  args.insert_or_assign("sizes", std::vector<int32_t>{1, 2, 3, 4});
  args.insert_or_assign("maxWidth", 1024.0);
  return args;
}

// Returns a reference that the caller must release. The _take calls hand each new value over to
// its container, so nothing built here is released separately.
FlValue* FlTypicalArguments() {
  FlValue* args = fl_value_new_map();
  const int32_t sizes[] = {1, 2, 3, 4};
  FlValue* tags = fl_value_new_list();
  fl_value_append_take(tags, fl_value_new_string("a"));
  fl_value_append_take(tags, fl_value_new_string("b"));
  // The host's map keeps its keys in order; the same order here gives the same bytes.
  fl_value_set_string_take(args, "count", fl_value_new_int(7));
  fl_value_set_string_take(args, "enabled", fl_value_new_bool(true));
  fl_value_set_string_take(args, "key", fl_value_new_string("flutter.counter"));
  fl_value_set_string_take(args, "maxWidth", fl_value_new_float(1024.0));
  fl_value_set_string_take(args, "name", fl_value_new_string("a short text"));
  fl_value_set_string_take(args, "nothing", fl_value_new_null());
  fl_value_set_string_take(args, "ratio", fl_value_new_float(1.5));
  fl_value_set_string_take(args, "sizes", fl_value_new_int32_list(sizes, 4));
  fl_value_set_string_take(args, "tags", tags);
  fl_value_set_string_take(args, "value", fl_value_new_int(int64_t{1} << 40));
  return args;
}

std::string TextAt(int i) { return "item " + std::to_string(i); }

ChannelValue Texts() {
  ChannelList list;
  for (int i = 0; i < kTexts; ++i) list.push_back(TextAt(i));
  return list;
}

FlValue* FlTexts() {
  FlValue* list = fl_value_new_list();
  // The temporary string lives until the end of the full expression, and fl_value_new_string
  // copies the text, so the c_str() pointer is valid for long enough.
  for (int i = 0; i < kTexts; ++i) fl_value_append_take(list, fl_value_new_string(TextAt(i).c_str()));
  return list;
}

std::string KeyAt(int i) { return "k" + std::to_string(i); }

ChannelValue Nested() {
  ChannelValue value = int32_t{1};
  // Builds from the inside out: the first pass wraps the integer in a map of four entries, and
  // each later pass wraps the previous map four times. Five passes give 4^5 = 1024 integers inside
  // 1 + 4 + 16 + 64 + 256 = 341 maps.
  for (int depth = 0; depth < kNestingLevels; ++depth) {
    ChannelMap map;
    // The value is copied into each entry, because all four need it; the finished map then
    // replaces it.
    for (int i = 0; i < kEntriesPerLevel; ++i) map.insert_or_assign(KeyAt(i), value);
    value = std::move(map);
  }
  return value;
}

FlValue* FlNested() {
  FlValue* value = fl_value_new_int(1);
  for (int depth = 0; depth < kNestingLevels; ++depth) {
    FlValue* map = fl_value_new_map();
    // Unlike the _take variant, this adds a reference of the map's own, so one child can sit under
    // all four keys. The children are shared rather than copied as in Nested, but the encoder
    // still visits them once per key.
    for (int i = 0; i < kEntriesPerLevel; ++i) fl_value_set_string(map, KeyAt(i).c_str(), value);
    // Drops the loop's own reference; the four held by the map keep the child alive.
    fl_value_unref(value);
    value = map;
  }
  return value;
}

// The host codec.

const ChannelValue& Map() {
  // Built on the first call and kept until exit, so the encode and decode rows share one value,
  // and a row that is filtered out does not pay for building it.
  static const ChannelValue value = TypicalArguments();
  return value;
}
const ChannelValue& ByteList() {
  static const ChannelValue value = std::vector<uint8_t>(kBytes, 0x5a);
  return value;
}
const ChannelValue& FloatList() {
  static const ChannelValue value = std::vector<double>(kFloats, 0.25);
  return value;
}
const ChannelValue& TextList() {
  static const ChannelValue value = Texts();
  return value;
}
const ChannelValue& NestedMaps() {
  static const ChannelValue value = Nested();
  return value;
}

MethodCall TypicalCall() { return {"setValue", Map()}; }

void BM_MethodCallEncodeDecode(benchmark::State& state) {
  StandardMethodCodec codec;
  MethodCall call = TypicalCall();
  for (auto _ : state) {
    // Both results are destroyed within the iteration, so the time includes freeing them as well
    // as the two conversions.
    auto bytes = codec.EncodeMethodCall(call);
    auto back = codec.DecodeMethodCall(*bytes);
    benchmark::DoNotOptimize(back);
  }
}

void BM_MethodCallEncode(benchmark::State& state) {
  StandardMethodCodec codec;
  MethodCall call = TypicalCall();
  for (auto _ : state) benchmark::DoNotOptimize(codec.EncodeMethodCall(call));
}

void BM_MethodCallDecode(benchmark::State& state) {
  StandardMethodCodec codec;
  // Encoded once before the loop, so that the timing covers decoding alone.
  Bytes bytes = *codec.EncodeMethodCall(TypicalCall());
  for (auto _ : state) benchmark::DoNotOptimize(codec.DecodeMethodCall(bytes));
}

void EncodeCase(benchmark::State& state, const ChannelValue& value) {
  StandardMessageCodec codec;
  // One untimed encode gives the message size for the throughput figure, which therefore counts
  // encoded bytes rather than the value's size in memory.
  size_t size = codec.EncodeMessage(value)->size();
  for (auto _ : state) benchmark::DoNotOptimize(codec.EncodeMessage(value));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void DecodeCase(benchmark::State& state, const ChannelValue& value) {
  StandardMessageCodec codec;
  Bytes bytes = *codec.EncodeMessage(value);
  for (auto _ : state) benchmark::DoNotOptimize(codec.DecodeMessage(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void MemcpyCase(benchmark::State& state, size_t size) {
  // Both buffers are filled before timing starts, so the first copy does not pay for page faults
  // on untouched memory.
  std::vector<uint8_t> from(size, 1), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    // Together with the escaped pointer above, this makes the compiler assume the copied bytes are
    // read; otherwise it could drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The plugin API's codec.

// Overrides both slots and chains up for every value, as generated code does for the
// values that are not its own types.
struct ChainingCodec {
  // The parent struct must come first, since GObject casts the same pointer between the two types.
  // The class struct below follows the same rule.
  FlStandardMessageCodec parent_instance;
};
struct ChainingCodecClass {
  FlStandardMessageCodecClass parent_class;
};
// Defines chaining_codec_get_type and chaining_codec_parent_class, and expects functions named
// chaining_codec_class_init and chaining_codec_init, so these names must change together.
G_DEFINE_TYPE(ChainingCodec, chaining_codec, fl_standard_message_codec_get_type())

gboolean chaining_write_value(FlStandardMessageCodec* codec, GByteArray* buffer, FlValue* value,
                              GError** error) {
  // Goes through the saved parent class, not the instance's own class, whose slot holds this very
  // function and would recurse without end.
  return FL_STANDARD_MESSAGE_CODEC_CLASS(chaining_codec_parent_class)
      ->write_value(codec, buffer, value, error);
}

FlValue* chaining_read_value_of_type(FlStandardMessageCodec* codec, GBytes* buffer,
                                     size_t* offset, int type, GError** error) {
  return FL_STANDARD_MESSAGE_CODEC_CLASS(chaining_codec_parent_class)
      ->read_value_of_type(codec, buffer, offset, type, error);
}

void chaining_codec_class_init(ChainingCodecClass* klass) {
  // The class struct starts as a copy of the parent's, so slots not assigned here keep the
  // parent's behaviour.
  FL_STANDARD_MESSAGE_CODEC_CLASS(klass)->write_value = chaining_write_value;
  FL_STANDARD_MESSAGE_CODEC_CLASS(klass)->read_value_of_type = chaining_read_value_of_type;
}

void chaining_codec_init(ChainingCodec*) {}

enum class FlCodec { kBase, kSubclass };

FlMessageCodec* NewFlCodec(FlCodec kind) {
  if (kind == FlCodec::kBase) return FL_MESSAGE_CODEC(fl_standard_message_codec_new());
  // The caller owns the new object in both branches and releases it with g_object_unref.
  return FL_MESSAGE_CODEC(g_object_new(chaining_codec_get_type(), nullptr));
}

FlValue* FlCase(const std::string& name) {
  if (name == "map") return FlTypicalArguments();
  if (name == "texts_10k") return FlTexts();
  if (name == "maps_5_deep") return FlNested();
  if (name == "bytes_1MiB") {
    std::vector<uint8_t> bytes(kBytes, 0x5a);
    return fl_value_new_uint8_list(bytes.data(), bytes.size());
  }
  // Reached by "float64_100k" and by any name not matched above, so a new payload needs its own
  // branch here or it would silently measure floats.
  std::vector<double> floats(kFloats, 0.25);
  // The list constructor copies the elements, so the local vector may go out of scope on return.
  return fl_value_new_float_list(floats.data(), floats.size());
}

void FlEncodeCase(benchmark::State& state, const std::string& name, FlCodec kind) {
  FlMessageCodec* codec = NewFlCodec(kind);
  FlValue* value = FlCase(name);
  GBytes* first = fl_message_codec_encode_message(codec, value, nullptr);
  // Framing counts too: for "float64_100k" a type byte and a five-byte length make 6, padding
  // aligns the doubles at 8, and 800,000 bytes follow, 800,008 in all.
  const size_t size = g_bytes_get_size(first);
  g_bytes_unref(first);
  for (auto _ : state) {
    GBytes* bytes = fl_message_codec_encode_message(codec, value, nullptr);
    benchmark::DoNotOptimize(bytes);
    // Released inside the loop, so memory stays flat and freeing is timed, as it is for the host's
    // results.
    g_bytes_unref(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  fl_value_unref(value);
  g_object_unref(codec);
}

void FlDecodeCase(benchmark::State& state, const std::string& name, FlCodec kind) {
  FlMessageCodec* codec = NewFlCodec(kind);
  FlValue* value = FlCase(name);
  GBytes* bytes = fl_message_codec_encode_message(codec, value, nullptr);
  // The encoded bytes do not depend on the value, so it can go before timing begins.
  fl_value_unref(value);
  for (auto _ : state) {
    FlValue* decoded = fl_message_codec_decode_message(codec, bytes, nullptr);
    benchmark::DoNotOptimize(decoded);
    fl_value_unref(decoded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_bytes_get_size(bytes)));
  g_bytes_unref(bytes);
  g_object_unref(codec);
}

// A fixed count of iterations (CODECS_BENCH_ITERATIONS) instead of a measured time, so that
// an instruction counter run twice with two counts gives the exact cost of one iteration.
// Every case runs inside a lambda, whose runner count-instructions counts alone.
void Register(const std::string& name, auto fn) {
  // The lambda holds its own copy of fn, because it runs after RegisterAll has returned.
  benchmark::internal::Benchmark* b =
      benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& s) { fn(s); });
  // With counts of 100 and 300, for example, the difference in instructions divided by 200 cancels
  // the setup, such as the first encode.
  if (const char* fixed = std::getenv("CODECS_BENCH_ITERATIONS")) {
    b->Iterations(std::strtoll(fixed, nullptr, 10));
  }
}

void RegisterAll() {
  Register("BM_MethodCallEncodeDecode", BM_MethodCallEncodeDecode);
  Register("BM_MethodCallEncode", BM_MethodCallEncode);
  Register("BM_MethodCallDecode", BM_MethodCallDecode);
  const std::pair<const char*, size_t> bulk[] = {{"bytes_1MiB", kBytes},
                                                 {"float64_100k", kFloats * sizeof(double)}};
  for (auto [name, size] : bulk) {
    Register(std::string("MemcpyCase/") + name, [size](benchmark::State& s) { MemcpyCase(s, size); });
  }
  // Holds functions rather than values: each is called when its benchmark runs, so registration
  // builds no payload.
  const std::pair<const char*, const ChannelValue& (*)()> host[] = {
      {"bytes_1MiB", ByteList}, {"float64_100k", FloatList}, {"map", Map},
      {"texts_10k", TextList},  {"maps_5_deep", NestedMaps}};
  for (auto [name, value] : host) {
    Register(std::string("EncodeCase/") + name,
             [value](benchmark::State& s) { EncodeCase(s, value()); });
    Register(std::string("DecodeCase/") + name,
             [value](benchmark::State& s) { DecodeCase(s, value()); });
  }
  // These names label the rows and also select the value in FlCase, so they must match its
  // branches. Five payloads, two codec kinds and two directions give 20 rows.
  for (std::string name : {"bytes_1MiB", "float64_100k", "map", "texts_10k", "maps_5_deep"}) {
    for (auto [kind, suffix] : {std::pair{FlCodec::kBase, ""}, {FlCodec::kSubclass, "_subclass"}}) {
      Register("FlEncodeCase/" + name + suffix,
               [name, kind](benchmark::State& s) { FlEncodeCase(s, name, kind); });
      Register("FlDecodeCase/" + name + suffix,
               [name, kind](benchmark::State& s) { FlDecodeCase(s, name, kind); });
    }
  }
}

}  // namespace
}  // namespace ferrowind::plugin

int main(int argc, char** argv) {
  ferrowind::plugin::RegisterAll();
  benchmark::Initialize(&argc, argv);
  // Arguments left over after Initialize has taken its own flags end the program with status 1
  // before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
