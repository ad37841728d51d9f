/*
 * Runs one file dialog to its end on the calling thread and turns the outcome into a path.
 * dialogCommand picks the tool; fileDialog then either returns straight from the portal branch or
 * builds arguments for zenity or osascript. Those two share the lookup, the process run and the
 * exit handling, and part again only where the output is read. An empty path means nothing was
 * chosen, while errors are kept for a dialog that could not be prepared or run.
 */
#include "plugins/image_picker/file_dialog.h"

#include <fmt/format.h>

#include <cstdlib>

#include "internal/logline/log_line.h"
#include "internal/process/command.h"
#include "internal/process/dialog_children.h"
#include "internal/process/look_path.h"
#include "plugins/desktop_portal/portal_files.h"
#include "plugins/image_picker/file_darwin.h"
#include "plugins/image_picker/file_linux.h"

namespace ferrowind::image_picker {

internal::Expected<DialogCommand> dialogCommand() {
  const char* chosen = std::getenv("FERROWIND_FILE_DIALOG");
  // getenv returns null for an unset variable, and a string_view must not be built from null.
  std::string_view value = chosen != nullptr ? chosen : "";
  if (value == "osascript") return DialogCommand::osascript;
  if (value == "zenity") return DialogCommand::zenity;
  if (value == "portal") return DialogCommand::portal;
  // The comparisons above are exact, so "Zenity" with a capital is refused here instead of falling
  // through to the default.
  if (!value.empty()) {
    return internal::Fail("FERROWIND_FILE_DIALOG must be osascript, zenity or portal, not \"" +
                          std::string(value) + "\"");
  }
#ifdef __APPLE__
  return DialogCommand::osascript;
#else
  return desktop_portal::fileChooserRuns() ? DialogCommand::portal : DialogCommand::zenity;
#endif
}

std::string_view trimExtension(std::string_view extension) {
  constexpr std::string_view trimmed = "*.,";
  size_t first = extension.find_first_not_of(trimmed);
  // Without this return, a text made up only of trimmed characters would pass npos to substr,
  // which throws.
  if (first == std::string_view::npos) return {};
  // Both ends are positions, so the length needs the + 1: in "*.tar.gz," they are 2 and 7, which
  // gives the 6 characters "tar.gz". The result points into the caller's text and must not outlive
  // it.
  return extension.substr(first, extension.find_last_not_of(trimmed) - first + 1);
}

std::string dialogExitLine(std::string_view logPrefix, int status, std::string_view output) {
  return fmt::format("{}: file dialog exited with code {} and output `{}`\n", logPrefix, status,
                     output);
}

internal::Expected<std::string> fileDialog(std::string_view prompt, const DialogFilter& filter,
                                           std::string_view logPrefix) {
  auto command = dialogCommand();
  if (!command) return internal::Fail(command.error());
  if (*command == DialogCommand::portal) {
    auto chosen = desktop_portal::chooseFilesThroughPortal(std::string(prompt), filter.label,
                                                           filter.extensions, false);
    if (!chosen) return internal::Wrapped("failed to open file dialog", chosen.error());
    // A cancel leaves the list empty, and front() must not be called on an empty vector.
    return chosen->empty() ? std::string() : chosen->front();
  }
  const bool zenity = *command == DialogCommand::zenity;

  auto path = internal::process::LookPath(zenity ? "zenity" : "osascript");
  if (!path) return internal::Fail(path.error());

  std::vector<std::string> args;
  if (zenity) {
    auto zenityArgs = zenityArguments(prompt, filter.label, filter.extensions, false);
    // An extension that cannot be offered ends the call before a process is started.
    if (!zenityArgs) return internal::Fail(zenityArgs.error());
    args = std::move(*zenityArgs);
  } else {
    args = {"-e", chooseFileScript(prompt, filter.text)};
  }

  auto exit =
      internal::process::Output(*path, args, &internal::process::DialogChildren::Instance());
  if (!exit) return internal::Wrapped("failed to open file dialog", exit.error());
  if (!exit->Success()) {
    internal::logText(dialogExitLine(logPrefix, exit->status, exit->output));
    return std::string();
  }
  if (zenity) {
    std::string_view chosen = exit->output;
    // Exactly one is removed, so a file name that itself ends in a line break keeps it.
    if (chosen.ends_with('\n')) chosen.remove_suffix(1);  // zenity ends its answer with one
    return std::string(chosen);
  }
  return colonPathToPosix(exit->output);
}

}  // namespace ferrowind::image_picker
