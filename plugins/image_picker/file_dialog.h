// fileDialog: the single-file dialog that both picker plugins show, with the command of the
// system: `osascript` (file_darwin.h) on macOS; elsewhere the desktop portal's file chooser
// when one runs on the session bus, else `zenity` (file_linux.h). The environment variable
// FERROWIND_FILE_DIALOG ("osascript", "zenity" or "portal") overrides the build's choice,
// so that each dialog can be exercised on any system.
//
// A dialog that ends unsuccessfully (the user cancelled, or the command failed) is not an
// error: it writes one line, "PREFIX: file dialog exited with code N and output `TEXT`", and
// gives the empty path. A dialog still open when the host's run ends is closed then and
// answers the same way (internal/process/dialog_children.h). The portal's dialog answers a
// cancel with the empty path and no line: there is no command and no exit status.
//
// Thread safety: any thread, any number at once; the dialog blocks its caller until the
// command ends. Nothing is shared between calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind::image_picker {

enum class DialogCommand { osascript, zenity, portal };

// FERROWIND_FILE_DIALOG when set and not empty, else the build's system's dialog (on Linux
// asking the session bus whether a portal's file chooser runs, so never on the main thread).
// Error: "FERROWIND_FILE_DIALOG must be osascript, zenity or portal, not \"VALUE\"".
internal::Expected<DialogCommand> dialogCommand();

// What a dialog offers, in the form of each command.
struct DialogFilter {
  std::string text;                     // osascript: the type list or extension list text
  std::string label;                    // zenity: the filter's name
  std::vector<std::string> extensions;  // zenity: the extensions offered (none: any file)
};

// Shows the dialog titled `prompt` and gives the chosen file's absolute path, or the empty
// path when none was chosen. Errors: the command's lookup error as it is; a failure to start
// or wait for it wrapped "failed to open file dialog"; the zenity filter's error.
// `logPrefix` begins the line written for a dialog that ended unsuccessfully.
internal::Expected<std::string> fileDialog(std::string_view prompt, const DialogFilter& filter,
                                           std::string_view logPrefix);

// An extension as the filters use it: without leading and trailing "*", "." and ",".
std::string_view trimExtension(std::string_view extension);

// The line fileDialog writes for an unsuccessful end, with its line break.
std::string dialogExitLine(std::string_view logPrefix, int status, std::string_view output);

}  // namespace ferrowind::image_picker
