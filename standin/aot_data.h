// AotData: the ahead-of-time data handles of FlutterEngineCreateAOTData, kept as the engine
// keeps them: made from the path of an ELF library, valid until FlutterEngineCollectAOTData,
// and to be kept by the host for as long as an engine started with one runs.
//
// The registry outlives every engine (it is never destroyed), so a handle collected twice or
// one the engine never made is recognised instead of read.
//
// Thread safety: every function may be called from any thread; one lock guards the registry.
#pragma once

#include <optional>
#include <string>

#include "standin/engine_abi.h"

namespace ferrowind::standin {

// FlutterEngineCreateAOTData: kInvalidArguments for a null source or out-pointer, a source
// type other than an ELF path, outside ahead-of-time mode (the engine makes AOT data only
// there), and for a path whose file does not start with the ELF magic.
FlutterEngineResult CreateAotData(const FlutterEngineAOTDataSource* source,
                                  FlutterEngineAOTData* data_out);

// FlutterEngineCollectAOTData. Null is accepted and does nothing; a handle that is not live
// (never made, or collected already) gives kInvalidArguments.
struct AotCollect {
  FlutterEngineResult result;
  std::optional<std::string> elf_path;  // of a live handle
};
AotCollect CollectAotData(FlutterEngineAOTData data);

// The ELF path of a live handle, or nothing.
std::optional<std::string> AotDataPath(FlutterEngineAOTData data);

}  // namespace ferrowind::standin
