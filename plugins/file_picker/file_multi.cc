/*
 * Shows a dialog for several files and returns their paths. The dialog command is chosen first:
 * the portal answers through its own call, while zenity and osascript run as child processes whose
 * output is parsed by the function that fits the command. Arguments and parser must stay paired
 * with the command that was chosen.
 */
#include "plugins/file_picker/file_multi.h"

#include "internal/process/command.h"
#include "internal/process/dialog_children.h"
#include "internal/process/look_path.h"
#include "plugins/desktop_portal/portal_files.h"
#include "plugins/image_picker/file_darwin.h"
#include "plugins/image_picker/file_linux.h"

namespace ferrowind::file_picker {

std::string chooseFilesScript(std::string_view prompt, std::string_view filterText) {
  std::string entries;
  std::string_view rest = filterText;
  while (true) {
    size_t blank = rest.find(' ');
    // Without a further blank, `blank` is npos and substr takes all that is left. "*.png, *.jpg"
    // gives the pieces "*.png," and "*.jpg", which end up as {"png", "jpg"}.
    std::string_view entry = image_picker::trimExtension(rest.substr(0, blank));
    if (!entry.empty()) {
      if (!entries.empty()) entries += ", ";
      entries += image_picker::appleScriptString(entry);
    }
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  std::string script = "choose file ";
  if (!entries.empty()) script += " of type {" + entries + "}";
  script += " with multiple selections allowed with prompt ";
  script += image_picker::appleScriptString(prompt);
  return script;
}

internal::Expected<std::vector<std::string>> FileMulti(std::string_view prompt,
                                                       const image_picker::DialogFilter& filter) {
  auto command = image_picker::dialogCommand();
  if (!command) return internal::Fail(command.error());
  if (*command == image_picker::DialogCommand::portal) {
    return desktop_portal::chooseFilesThroughPortal(std::string(prompt), filter.label,
                                                    filter.extensions, true);
  }
  // With the portal handled above, whatever is not zenity is run as osascript, so a new command
  // needs its own branch before this.
  const bool zenity = *command == image_picker::DialogCommand::zenity;

  auto path = internal::process::LookPath(zenity ? "zenity" : "osascript");
  if (!path) return internal::Fail(path.error());

  std::vector<std::string> args;
  if (zenity) {
    auto zenityArgs = image_picker::zenityArguments(prompt, filter.label, filter.extensions, true);
    if (!zenityArgs) return internal::Fail(zenityArgs.error());
    args = std::move(*zenityArgs);
  } else {
    args = {"-e", chooseFilesScript(prompt, filter.text)};
  }

  auto exit =
      internal::process::Output(*path, args, &internal::process::DialogChildren::Instance());
  if (!exit) return internal::Fail(exit.error());
  // An unsuccessful exit, as when the user cancels, is an empty choice and not an error.
  if (!exit->Success()) return std::vector<std::string>();
  if (zenity) return image_picker::zenityPaths(exit->output);
  return image_picker::colonPathsToPosix(exit->output);
}

}  // namespace ferrowind::file_picker
