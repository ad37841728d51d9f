// The macOS file dialogs, shown by AppleScript through `osascript -e SCRIPT`: the script
// texts and the reading of the dialog's answer.
//
// Every piece of text that enters a script does so as an AppleScript string literal
// (appleScriptString), so that a quote or a backslash in an application's file extension
// can never end the literal and run script of its own. Texts without either character come
// out exactly as they would between plain double quotes.
//
// Compiled on every system (FERROWIND_FILE_DIALOG=osascript selects it anywhere).
//
// Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ferrowind::image_picker {

// `text` as an AppleScript string literal: in double quotes, with backslash and double quote
// escaped by a backslash.
std::string appleScriptString(std::string_view text);

// choose file of type {TYPELIST} with prompt "PROMPT"; `typeList` is used as it is (its
// entries are string literals already).
std::string chooseFileScript(std::string_view prompt, std::string_view typeList);

// The path the dialog's answer names: its colon-separated notation (for example
// "alias Macintosh HD:Users:me:cat.png\n") trimmed, split at ":", without the first piece
// (the volume), joined as a clean absolute path ("/Users/me/cat.png"): empty and "."
// elements dropped, ".." removes the element before it.
std::string colonPathToPosix(std::string_view answer);

// The paths of a multiple-file answer: files in colon notation separated by ", ", trimmed
// as a whole, each converted as colonPathToPosix does.
std::vector<std::string> colonPathsToPosix(std::string_view answer);

}  // namespace ferrowind::image_picker
