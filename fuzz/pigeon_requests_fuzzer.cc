// Fuzz target: the generated-API ("Pigeon") requests of the served desktop plugins, from
// the bytes to what reaches the desktop: the message reader with the file chooser's custom
// types (or none, as the URL launcher's requests have), then the chooser request, its text
// check and, for a request that passes, the portal's options for every interface version
// (built with GLib's variants, which refuse text that is not UTF-8 with a critical: a
// critical is fatal here) and zenity's arguments. Built with -fno-optimize-sibling-calls so
// that the reader's recursion shows as stack depth.
#include <gio/gio.h>

#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "internal/utf8/utf8.h"
#include "plugins/file_selector/file_chooser_request.h"
#include "plugins/pigeon/pigeon_channel.h"

using ferrowind::fuzz::Require;
namespace fs = ferrowind::file_selector;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool chooser = (data[0] & 1) == 0;
  const ferrowind::pigeon::CustomTypes types =
      chooser ? ferrowind::pigeon::CustomTypes{.firstType = 129, .lastType = 131}
              : ferrowind::pigeon::CustomTypes{};
  auto arguments = ferrowind::pigeon::decodePigeonMessage(std::span(data + 1, size - 1), types);
  if (!arguments) {
    Require(!arguments.error().text().empty(), "a refused request says why");
    // The answer to it must encode: the application gets the error instead of waiting.
    Require(!ferrowind::pigeon::pigeonError("bad-request", arguments.error().text()).empty(),
            "the refusal encodes");
    return 0;
  }
  if (!chooser) return 0;
  auto request = fs::readChooserRequest(*arguments);
  if (!request) return 0;
  if (!fs::checkChooserTexts(*request)) return 0;
  for (uint32_t version = 1; version <= 4; ++version) {
    GVariantBuilder* options = fs::portalOptions(*request, version);
    GVariant* built = g_variant_ref_sink(g_variant_builder_end(options));
    g_variant_builder_unref(options);
    Require(g_variant_is_of_type(built, G_VARIANT_TYPE_VARDICT), "the options are a{sv}");
    g_autofree gchar* printed = g_variant_print(built, FALSE);
    g_variant_unref(built);
  }
  for (const std::string& argument : fs::zenityChooserArguments(*request, 0x1234)) {
    Require(argument.find('\0') == std::string::npos, "a command argument is a C string");
  }
  return 0;
}
