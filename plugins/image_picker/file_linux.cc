/*
 * Builds zenity's command line for choosing files and splits its answer into paths. Extensions
 * become case-insensitive glob patterns in a single filter argument. The multiple-file form passes
 * kZenitySeparator to zenity, and zenityPaths splits at the same constant, so the two must stay in
 * step.
 */
#include "plugins/image_picker/file_linux.h"

#include "plugins/image_picker/file_dialog.h"

namespace ferrowind::image_picker {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "*.EXT" with every ASCII letter as a bracket of its two cases ("*.[pP][nN][gG]"), or
// nothing when the extension cannot be offered as its literal text.
bool extensionPattern(std::string_view extension, std::string& pattern) {
  if (extension.empty()) return false;
  pattern = "*.";
  for (char c : extension) {
    // In the filter argument a blank separates patterns and "|" ends the label, while the
    // brackets, "*", "?" and the backslash have a meaning in globs. The unsigned cast keeps bytes
    // from 0x80 up, as in UTF-8 names, from counting as negative and being refused.
    if (c == ' ' || c == '|' || c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' ||
        static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return false;
    }
    if (isAsciiLetter(c)) {
      // Bit 0x20 is the only difference between the cases of an ASCII letter: 'p' is 0x70 and 'P'
      // is 0x50. This holds for letters only, hence the test above.
      char lower = static_cast<char>(c | 0x20), upper = static_cast<char>(c & ~0x20);
      pattern += {'[', lower, upper, ']'};
    } else {
      pattern += c;
    }
  }
  return true;
}

}  // namespace

internal::Expected<std::vector<std::string>> zenityArguments(
    std::string_view prompt, std::string_view label, const std::vector<std::string>& extensions,
    bool multiple) {
  std::vector<std::string> args{"--file-selection", "--title=" + std::string(prompt)};
  if (multiple) {
    args.push_back("--multiple");
    args.push_back("--separator=" + std::string(kZenitySeparator));
  }
  if (!extensions.empty()) {
    std::string filter = "--file-filter=" + std::string(label) + " |";
    for (const std::string& extension : extensions) {
      std::string pattern;
      // One extension that cannot be offered fails the whole request, including one that trims to
      // nothing, such as "*".
      if (!extensionPattern(trimExtension(extension), pattern)) {
        return internal::Fail("unsupported extension \"" + extension + "\"");
      }
      filter += ' ';
      filter += pattern;
    }
    args.push_back(std::move(filter));
  }
  return args;
}

std::vector<std::string> zenityPaths(std::string_view output) {
  if (output.ends_with('\n')) output.remove_suffix(1);
  std::vector<std::string> paths;
  while (!output.empty()) {
    size_t separator = output.find(kZenitySeparator);
    // Empty pieces are skipped. Without a further separator, find gives npos, which is not 0, so
    // the last path is still added before the loop ends.
    if (separator != 0) paths.emplace_back(output.substr(0, separator));
    if (separator == std::string_view::npos) break;
    output.remove_prefix(separator + kZenitySeparator.size());
  }
  return paths;
}

}  // namespace ferrowind::image_picker
