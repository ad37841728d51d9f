// The Linux file dialogs: the GTK file chooser shown by `zenity --file-selection`. Its
// answer is already a plain absolute path, one per chosen file.
//
// Each option is one argv entry, so nothing needs quoting. What zenity itself parses is the
// filter, "NAME | PATTERN PATTERN ...": an extension becomes the one pattern "*.EXT", matched
// without regard to the case of ASCII letters. An extension that could change the filter
// beyond its own literal text (a blank starts another pattern, "|" another part, "*", "?",
// "[", "]" and "\" are pattern syntax) is refused rather than offered.
//
// Compiled on every system (FERROWIND_FILE_DIALOG=zenity selects it anywhere).
//
// Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/errors/failure.h"

namespace ferrowind::image_picker {

// Separates the paths of a multiple selection. No path the file chooser returns holds it:
// they are canonical, so none has an empty element.
inline constexpr std::string_view kZenitySeparator = "//";

// The zenity arguments of a dialog titled `prompt` offering the files with `extensions`
// under the filter name `label` (no filter when there are no extensions), for one file or,
// with `multiple`, several. Error: "unsupported extension \"EXT\"".
internal::Expected<std::vector<std::string>> zenityArguments(
    std::string_view prompt, std::string_view label, const std::vector<std::string>& extensions,
    bool multiple);

// The paths of a successful zenity answer: the output without its final line break, split
// at kZenitySeparator; empty when nothing was chosen.
std::vector<std::string> zenityPaths(std::string_view output);

}  // namespace ferrowind::image_picker
