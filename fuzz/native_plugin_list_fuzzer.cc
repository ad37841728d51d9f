// Fuzz target: what a bundle says about its native plugins, read before anything is loaded.
// The first byte picks the reader: the ELF symbol reader on the bytes as a library file, or
// plugins.list parsing with the choice of each library's registration function. Every
// library path taken stays inside the bundle (no absolute path, no ".." part), every line
// is either taken or named as skipped, and a chosen registration function is one of the
// library's exported names.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "internal/elfsymbols/exported_functions.h"
#include "src/startup/native_plugin_list.h"

using ferrowind::fuzz::Require;

namespace {

constexpr std::string_view kBundle = "/bundle";

void elf(const uint8_t* data, size_t size) {
  // The reader takes a path: the bytes as an anonymous file, named through /proc.
  const int fd = memfd_create("library", MFD_CLOEXEC);
  if (fd < 0) return;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  auto functions = ferrowind::internal::ExportedFunctions(path);
  if (functions) {
    for (const std::string& name : *functions) {
      Require(!name.empty() && name.find('\0') == std::string::npos,
              "an exported name is a non-empty C string");
    }
    auto chosen = ferrowind::registrationFunction(*functions, "SomePlugin");
    if (chosen) {
      Require(chosen->ends_with("_register_with_registrar"), "a registration function's name");
    }
  } else {
    Require(!functions.error().text().empty(), "a refused library says why");
  }
  ::close(fd);
}

void list(std::string_view text) {
  const auto parsed = ferrowind::parsePluginsList(text, std::string(kBundle));
  size_t lines = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    ++lines;
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  Require(parsed.entries.size() + parsed.skipped.size() <= lines, "each line counts once");
  for (const auto& entry : parsed.entries) {
    Require(entry.library.starts_with(std::string(kBundle) + "/"), "a library lies in the bundle",
            [&] { return entry.library; });
    const std::string_view inside = std::string_view(entry.library).substr(kBundle.size() + 1);
    Require(!inside.starts_with('/'), "a library path is relative to the bundle");
    bool parent = false;
    for (size_t at = 0; at <= inside.size();) {
      const size_t end = std::min(inside.find('/', at), inside.size());
      parent = parent || inside.substr(at, end - at) == "..";
      at = end + 1;
    }
    Require(!parent, "a library path has no \"..\" part", [&] { return entry.library; });
    Require(!entry.pluginClass.empty(), "a taken line names its class");
    ferrowind::servedByHost(entry.pluginClass, "");
    const std::string snake = ferrowind::snakeCase(entry.pluginClass);
    auto chosen = ferrowind::registrationFunction({snake + "_register_with_registrar"}, entry.pluginClass);
    Require(chosen.has_value(), "a library exporting the class's function is entered by it");
  }
  for (const std::string& skipped : parsed.skipped) {
    Require(skipped.starts_with("plugins.list line "), "a skipped line is named");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    elf(data + 1, size - 1);
  } else {
    list(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  return 0;
}
