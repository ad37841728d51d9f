// Where an application bundle keeps the engine's files. Two layouts are accepted, tried in
// this order: the host's own, with flutter_assets/, icudtl.dat and libapp.so beside the
// executable; and the one the current Flutter tool's Linux build makes, with
// data/flutter_assets/, data/icudtl.dat and lib/libapp.so. Each file is taken from the first
// layout that has it; when neither has it, the host's own place is named, so that the
// error the engine or the host gives names the place a reader of the README expects.
//
// Thread safety: the functions read the file system and keep no state.
#pragma once

#include <string>

namespace ferrowind::internal {

struct BundlePaths {
  std::string assets;   // the flutter_assets directory
  std::string icuData;  // icudtl.dat
};

// The paths in the bundle whose executable lies in `dir`.
BundlePaths bundlePathsIn(const std::string& dir);

// The ahead-of-time library in the bundle whose executable lies in `dir`.
std::string aotLibraryIn(const std::string& dir);

}  // namespace ferrowind::internal
