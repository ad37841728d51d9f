// FileMulti: the multiple-file dialog of the file picker, with the same choice of command as
// the single-file dialog (image_picker/file_dialog.h). A cancelled dialog, or one closed
// because the host's run ended, gives no paths and writes nothing.
//
// The macOS script takes its type clause from the filter text: split at blanks, each piece
// without leading and trailing "*", "." and ",", each an AppleScript string literal.
// Pieces left empty are dropped, and with none left there is no type clause at all: the
// filter "*" of the kind "any" then offers every file, where an empty type would offer none.
//
// Thread safety: any thread, any number at once; blocks its caller until the dialog ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"
#include "plugins/image_picker/file_dialog.h"

namespace ferrowind::file_picker {

// choose file [ of type {...}] with multiple selections allowed with prompt "PROMPT".
std::string chooseFilesScript(std::string_view prompt, std::string_view filterText);

// The chosen files' absolute paths in the dialog's order; empty when none was chosen.
// Errors: the command's lookup error, a failure to start or wait for it, the zenity
// filter's error.
internal::Expected<std::vector<std::string>> FileMulti(std::string_view prompt,
                                                       const image_picker::DialogFilter& filter);

}  // namespace ferrowind::file_picker
