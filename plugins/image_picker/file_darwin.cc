/*
 * Writes AppleScript text for the single-file dialog and turns colon-separated answers into POSIX
 * paths. Text that must be a literal passes through appleScriptString; the answer of a
 * multiple-file dialog is split first, and each piece then takes the same conversion as a single
 * answer.
 */
#include "plugins/image_picker/file_darwin.h"

#include <vector>

namespace ferrowind::image_picker {
namespace {

std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  size_t first = s.find_first_not_of(blanks);
  // Without this, a text of blanks only would call substr with npos, which throws.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string appleScriptString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // The backslash needs escaping as well as the quote: a text ending in one would otherwise
    // escape the closing quote.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string chooseFileScript(std::string_view prompt, std::string_view typeList) {
  std::string script = "choose file of type {";
  script += typeList;
  script += "} with prompt ";
  script += appleScriptString(prompt);
  return script;
}

std::string colonPathToPosix(std::string_view answer) {
  std::string_view text = trimSpace(answer);
  size_t colon = text.find(':');
  // Without the volume; the remaining colons separate path elements, as "/" does.
  std::string joined(colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1));
  for (char& c : joined) {
    if (c == ':') c = '/';
  }
  // The elements are views into `joined`, which must stay alive and unchanged until the path is
  // built.
  std::vector<std::string_view> elements;
  std::string_view rest = joined;
  while (true) {
    size_t slash = rest.find('/');
    std::string_view element = rest.substr(0, slash);
    if (element == "..") {
      // With no element left to remove, ".." is dropped, so the path never climbs above the root.
      if (!elements.empty()) elements.pop_back();
    } else if (!element.empty() && element != ".") {
      elements.push_back(element);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string path;
  for (std::string_view e : elements) {
    path += '/';
    path += e;
  }
  return path.empty() ? "/" : path;
}

std::vector<std::string> colonPathsToPosix(std::string_view answer) {
  std::string_view rest = trimSpace(answer);
  std::vector<std::string> paths;
  while (true) {
    size_t comma = rest.find(", ");
    // Each file names its own volume, as in "alias HD:a.png, alias HD:b.png"; the conversion drops
    // everything up to the first colon, the word "alias" included, giving /a.png and /b.png.
    paths.push_back(colonPathToPosix(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 2);
  }
  return paths;
}

}  // namespace ferrowind::image_picker
