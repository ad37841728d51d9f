// Which native plugin libraries a bundle asks the host to load, and how to enter each one:
// the list (a `plugins.list` beside the executable, one "LIBRARY PLUGIN_CLASS" a line, or
// else every `lib/*_plugin.so`), the registration function of a library, and the plugin
// classes that the host serves itself and therefore never loads.
//
// Everything here reads files or plain values only; nothing is loaded.
//
// Thread safety: pure functions; callable from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind {

struct nativePluginEntry {
  std::string library;      // absolute path of the shared library
  std::string pluginClass;  // CamelCase class from plugins.list; empty when found in lib/
  friend bool operator==(const nativePluginEntry&, const nativePluginEntry&) = default;
};

struct nativePluginList {
  std::vector<nativePluginEntry> entries;
  // One text per line of plugins.list left out, naming it ("plugins.list line N: ...").
  std::vector<std::string> skipped;
};

// The entries of `plugins.list` text, library paths taken from `execDir`. Blank lines and
// lines starting with '#' are skipped silently. A line that is not exactly a library and a
// class, or whose library path is absolute or has a ".." part (judged on the text: a bundle
// is copied with its symbolic links, so only the text says what stays inside it), is
// skipped and named; the other lines still count.
nativePluginList parsePluginsList(std::string_view text, const std::string& execDir);

// The plugins of the bundle at `execDir`: those of its plugins.list when it has one, else
// its lib/*_plugin.so in name order (none: an empty list, no error).
internal::Expected<nativePluginList> findNativePlugins(const std::string& execDir);

// "UrlLauncherPlugin" -> "url_launcher_plugin": an underscore before every capital letter but
// the first, everything in lower case.
std::string snakeCase(std::string_view camel);

// The registration function to call among a library's `exported` functions:
// "<snakeCase(pluginClass)>_register_with_registrar" when the library exports it, else its one
// function ending in "_register_with_registrar". Errors: none or several such functions.
internal::Expected<std::string> registrationFunction(const std::vector<std::string>& exported,
                                                     const std::string& pluginClass);

// The class of a plugin the host serves itself (window_manager, screen_retriever,
// file_selector, url_launcher, desktop_drop), known by its class or, for a library found in
// lib/, by its registration function; nothing for any other plugin.
std::optional<std::string> servedByHost(const std::string& pluginClass,
                                        const std::string& function);

}  // namespace ferrowind
