/*
 * Turns POSIX locale names from the environment into language tags, in order of preference. Each
 * name is cut into language, region and modifier, checked, and rebuilt with the script placed
 * between language and region. Names that express no preference or are malformed yield nothing and
 * are skipped, so only a search without a single usable name is an error.
 */
#include "src/startup/locale_linux.h"

#include <algorithm>
#include <cctype>

#include "src/startup/locale.h"

namespace ferrowind {
namespace {

bool allOf(std::string_view s, int (*pred)(int)) {
  return std::all_of(s.begin(), s.end(), [pred](char c) {
    // The ASCII test comes first so that the result does not depend on the C locale.
    return (static_cast<unsigned char>(c) < 0x80) && pred(static_cast<unsigned char>(c));
  });
}

// glibc's script modifiers; currency and collation modifiers (@euro, @stroke) say nothing
// about the language.
std::string scriptOfModifier(std::string_view modifier) {
  if (modifier == "latin") return "Latn";
  if (modifier == "cyrillic") return "Cyrl";
  if (modifier == "devanagari") return "Deva";
  return {};
}

}  // namespace

std::optional<std::string> posixLocaleToTag(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  std::string_view modifier;
  // The modifier is cut off before the codeset. "sr_RS.UTF-8@latin" gives modifier "latin", then
  // "sr_RS", then language "sr" and region "RS", and ends as "sr-Latn-RS".
  if (auto at = name.find('@'); at != std::string_view::npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string_view language = name, region;
  if (auto sep = name.find_first_of("_-"); sep != std::string_view::npos) {
    language = name.substr(0, sep);
    region = name.substr(sep + 1);
  }
  // Also catches "C.UTF-8", which passes the first test but is left with the one-letter language
  // "C".
  if (language.size() < 2 || language.size() > 3 || !allOf(language, std::isalpha)) {
    return std::nullopt;
  }
  // Regions are two letters or three digits, so "es_419" is accepted and becomes "es-419".
  bool regionOk = region.empty() || (region.size() == 2 && allOf(region, std::isalpha)) ||
                  (region.size() == 3 && allOf(region, std::isdigit));
  if (!regionOk) return std::nullopt;
  std::string tag;
  for (char c : language)
    tag.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (std::string script = scriptOfModifier(modifier); !script.empty()) tag += "-" + script;
  if (!region.empty()) {
    tag.push_back('-');
    for (char c : region)
      tag.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return tag;
}

internal::Expected<std::vector<std::string>> detectLinuxLocales(const EnvLookup& getenv) {
  std::vector<std::string> tags;
  // Keeps the first occurrence, and with it the higher preference.
  auto add = [&tags](const std::string& tag) {
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  };
  if (const char* language = getenv("LANGUAGE"); language != nullptr) {
    std::string_view rest(language);
    while (!rest.empty()) {
      auto colon = rest.find(':');
      // With no colon left, substr takes the whole rest. Empty entries, as in "de::en", yield no
      // tag.
      if (auto tag = posixLocaleToTag(rest.substr(0, colon))) add(*tag);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // A variable set to "C" does not end the search. LANGUAGE "de:en" with LANG "de_DE.UTF-8" gives
  // de, en, de-DE.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value == nullptr) continue;
    if (auto tag = posixLocaleToTag(value)) {
      add(*tag);
      break;
    }
  }
  if (tags.empty())
    return internal::Fail("no locale found in LANGUAGE, LC_ALL, LC_MESSAGES or LANG");
  return tags;
}

}  // namespace ferrowind
