// Encode and decode of typical and bulk standard-codec payloads. The memcpy cases copy the
// same number of bytes as the bulk payloads and are the baseline for them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/standard_message_codec.h"
#include "plugin/standard_method_codec.h"

namespace ferrowind::plugin {
namespace {

constexpr size_t kBytes = 1 << 20;
constexpr size_t kFloats = 100000;

// The arguments mix strings, both integer widths, a bool, doubles, a null, a list and a typed
// int32 vector, so one call takes the codec through many value kinds. The braced int64_t and
// int32_t spell out which width is stored.
MethodCall TypicalCall() {
  ChannelMap args;
  args.insert_or_assign("key", "flutter.counter");
  args.insert_or_assign("value", int64_t{42});
  args.insert_or_assign("enabled", true);
  args.insert_or_assign("ratio", 1.5);
  args.insert_or_assign("name", "a short text");
  args.insert_or_assign("count", int32_t{7});
  args.insert_or_assign("nothing", ChannelValue());
  args.insert_or_assign("tags", ChannelList{"a", "b"});
  args.insert_or_assign("sizes", std::vector<int32_t>{1, 2, 3, 4});
  args.insert_or_assign("maxWidth", 1024.0);
  return {"setValue", ChannelValue(std::move(args))};
}

// Builds 10,000 short strings, "item 0" to "item 9999", so the work per element outweighs the
// copying of bytes.
ChannelValue Texts() {
  ChannelList list;
  for (int i = 0; i < 10000; ++i) list.push_back("item " + std::to_string(i));
  return list;
}

ChannelValue Nested() {
  ChannelValue value = int32_t{1};
  for (int depth = 0; depth < 5; ++depth) {
    ChannelMap map;
    // Each round stores the value built so far under four keys, so the size multiplies by four per
    // level: five rounds give 1 + 4 + 16 + 64 + 256 = 341 maps and 4^5 = 1024 integers. Raising
    // the depth or the width grows the payload very quickly.
    for (int i = 0; i < 4; ++i) map.insert_or_assign("k" + std::to_string(i), value);
    value = std::move(map);
  }
  return value;
}

void BM_MethodCallEncodeDecode(benchmark::State& state) {
  StandardMethodCodec codec;
  MethodCall call = TypicalCall();
  for (auto _ : state) {
    auto bytes = codec.EncodeMethodCall(call);
    auto back = codec.DecodeMethodCall(*bytes);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_MethodCallEncodeDecode);

void BM_MethodCallEncode(benchmark::State& state) {
  StandardMethodCodec codec;
  MethodCall call = TypicalCall();
  for (auto _ : state) benchmark::DoNotOptimize(codec.EncodeMethodCall(call));
}
BENCHMARK(BM_MethodCallEncode);

void BM_MethodCallDecode(benchmark::State& state) {
  StandardMethodCodec codec;
  // Encoded once before the loop, so that only decoding is timed.
  Bytes bytes = *codec.EncodeMethodCall(TypicalCall());
  for (auto _ : state) benchmark::DoNotOptimize(codec.DecodeMethodCall(bytes));
}
BENCHMARK(BM_MethodCallDecode);

void EncodeCase(benchmark::State& state, const ChannelValue& value) {
  StandardMessageCodec codec;
  // An extra, untimed encode finds the encoded size; throughput is counted in those bytes, not in
  // the value's size in memory.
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
  // Filling both vectors writes to their memory before timing starts, which keeps first-touch page
  // faults out of the loop.
  std::vector<uint8_t> from(size, 1), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    // Exposing the pointer and then clobbering memory makes the copied bytes count as observed;
    // without the pair the compiler could drop the memcpy.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The static value is built on the first call and then shared by the encode and decode cases, so
// repeated runs of a case don't rebuild it. The returned reference stays valid until the program
// exits.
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

BENCHMARK_CAPTURE(MemcpyCase, bytes_1MiB, kBytes);
BENCHMARK_CAPTURE(EncodeCase, bytes_1MiB, ByteList());
BENCHMARK_CAPTURE(DecodeCase, bytes_1MiB, ByteList());
// 100,000 doubles of 8 bytes each are 800,000 bytes, the element data alone.
BENCHMARK_CAPTURE(MemcpyCase, float64_100k, kFloats * sizeof(double));
BENCHMARK_CAPTURE(EncodeCase, float64_100k, FloatList());
BENCHMARK_CAPTURE(DecodeCase, float64_100k, FloatList());
BENCHMARK_CAPTURE(EncodeCase, texts_10k, TextList());
BENCHMARK_CAPTURE(DecodeCase, texts_10k, TextList());
BENCHMARK_CAPTURE(EncodeCase, maps_5_deep, NestedMaps());
BENCHMARK_CAPTURE(DecodeCase, maps_5_deep, NestedMaps());

}  // namespace
}  // namespace ferrowind::plugin

BENCHMARK_MAIN();
