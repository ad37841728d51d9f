// The exported functions of a shared library, read from its file: those of the plugin API
// library of this build, and the errors for files that are no library or are cut short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "internal/elfsymbols/exported_functions.h"

namespace ferrowind::internal {
namespace {

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ExportedFunctionsTest, ListsTheDefinedVisibleFunctionsOnly) {
  auto names = ExportedFunctions(FERROWIND_TEST_API_LIBRARY);
  ASSERT_TRUE(names) << names.error().text();
  EXPECT_TRUE(has(*names, "fl_value_new_null"));
  EXPECT_TRUE(has(*names, "fl_plugin_registrar_get_messenger"));
  EXPECT_TRUE(has(*names, "ferrowind_start_plugin_host"));
  EXPECT_FALSE(has(*names, "fl_host_messenger_new")) << "hidden";
  EXPECT_FALSE(has(*names, "g_object_ref")) << "imported, not defined";
}

TEST(ExportedFunctionsTest, FilesThatAreNoUsableLibrary) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("exported-functions-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ifstream in(FERROWIND_TEST_API_LIBRARY, std::ios::binary);
  const std::string library((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(dir / "text.so") << "not a library\n";
  // The header alone: its section table lies beyond the end of the file.
  std::ofstream(dir / "cut.so", std::ios::binary) << library.substr(0, 64);

  const std::string text = (dir / "text.so").string(), cut = (dir / "cut.so").string(),
                    missing = (dir / "missing.so").string();
  const std::pair<std::string, std::string> rows[] = {
      {text, text + " is not a shared library of this machine"},
      {cut, cut + " has a damaged symbol table"},
      {missing, "open " + missing + ": No such file or directory"},
  };
  for (const auto& [path, error] : rows) {
    auto names = ExportedFunctions(path);
    ASSERT_FALSE(names) << path;
    EXPECT_EQ(names.error().text(), error);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ferrowind::internal
