/*
 * Picks each bundle file's path separately through one helper, so a bundle may mix the two
 * layouts.
 */
#include "internal/bundle/bundle_layout.h"

#include <filesystem>

namespace ferrowind::internal {
namespace {

// `own` when it exists or `tool` does not, else `tool`.
std::string firstPresent(const std::string& own, const std::string& tool) {
  std::error_code ec;
  // The error_code overload returns false instead of throwing, so a path that cannot be examined
  // counts as absent.
  if (std::filesystem::exists(own, ec) || !std::filesystem::exists(tool, ec)) return own;
  return tool;
}

}  // namespace

BundlePaths bundlePathsIn(const std::string& dir) {
  return BundlePaths{firstPresent(dir + "/flutter_assets", dir + "/data/flutter_assets"),
                     firstPresent(dir + "/icudtl.dat", dir + "/data/icudtl.dat")};
}

std::string aotLibraryIn(const std::string& dir) {
  return firstPresent(dir + "/libapp.so", dir + "/lib/libapp.so");
}

}  // namespace ferrowind::internal
