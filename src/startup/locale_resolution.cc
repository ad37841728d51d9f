/*
 * Picks a supported locale by trying each preferred one in turn against the whole supported list,
 * so an earlier preference wins over a closer fit for a later one; the same preferred list is also
 * converted into the engine's own records.
 */
#include "src/startup/locale_resolution.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ferrowind {
namespace {

bool sameCode(const std::string& a, const std::string& b) {
  // The size check comes first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// An unset subtag (the user's or the application's) says nothing against the other.
bool agrees(const std::string& user, const std::string& offered) {
  return user.empty() || offered.empty() || sameCode(user, offered);
}

}  // namespace

std::optional<size_t> resolveLocale(const std::vector<LocaleCodes>& preferred,
                                    const std::vector<embedder::Locale>& supported) {
  for (const LocaleCodes& user : preferred) {
    // "Zzzz" is the code of a script nobody could find.
    const std::string script = user.script == "Zzzz" ? std::string() : user.script;
    // The first fit wins, not the closest: for de-DE, the list en, de-AT, de gives 2, since AT
    // conflicts, while de, de-DE gives 0.
    for (size_t i = 0; i < supported.size(); ++i) {
      const embedder::Locale& s = supported[i];
      if (!s.Language.empty() && sameCode(user.language, s.Language) &&
          agrees(script, s.Script) && agrees(user.country, s.Country)) {
        return i;
      }
    }
  }
  for (size_t i = 0; i < supported.size(); ++i) {
    if (!supported[i].Language.empty()) return i;
  }
  return std::nullopt;
}

std::vector<embedder::Locale> engineLocales(const std::vector<LocaleCodes>& preferred) {
  std::vector<embedder::Locale> out;
  out.reserve(preferred.size());
  for (const LocaleCodes& l : preferred) out.push_back({l.language, l.country, l.script, ""});
  return out;
}

}  // namespace ferrowind
