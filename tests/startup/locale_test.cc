// Locale detection from the environment and from the macOS preference list, and the codes
// sent to the engine (likely subtags from CLDR).
#include "src/startup/locale.h"
#include "src/startup/locale_resolution.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/startup/locale_darwin.h"
#include "src/startup/locale_linux.h"
#include "src/startup/post_start.h"

namespace ferrowind {
namespace {

// The codeset after the dot is dropped, and a modifier after "@" counts only when it names a
// script: "sr_RS@latin" gives "sr-Latn-RS", with the script between language and region, while
// "@euro" leaves no trace. Letter case is normalised, so "EN_us" becomes "en-US".
TEST(PosixLocaleToTag, Forms) {
  struct Case {
    const char* name;
    std::optional<std::string> tag;
  };
  // The lower rows set the limits. A region is two letters or three digits, so "es_419" passes
  // while "de_DEU" and "de_D3" do not. A one-letter language, a digit in the language or bytes
  // outside ASCII give no tag, and neither do C and POSIX, which name no language.
  const Case cases[] = {
      {"de_DE.UTF-8", "de-DE"},
      {"de_DE.UTF-8@euro", "de-DE"},
      {"de_DE@euro", "de-DE"},
      {"zh_TW.UTF-8", "zh-TW"},
      {"sr_RS@latin", "sr-Latn-RS"},
      {"uz_UZ.UTF-8@cyrillic", "uz-Cyrl-UZ"},
      {"en", "en"},
      {"EN_us", "en-US"},
      {"es_419.UTF-8", "es-419"},
      {"ast_ES.UTF-8", "ast-ES"},
      {"pt-BR", "pt-BR"},
      {"C", std::nullopt},
      {"POSIX", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"", std::nullopt},
      {"de_DEU", std::nullopt},
      {"d", std::nullopt},
      {"1x_DE", std::nullopt},
      {"de_D3", std::nullopt},
      {"\xc3\xa4\xc3\xb6_DE", std::nullopt},
  };
  for (const auto& tc : cases) {
    EXPECT_EQ(posixLocaleToTag(tc.name), tc.tag) << "name \"" << tc.name << "\"";
  }
}

// LC_ALL goes before LC_MESSAGES, and that before LANG; one of them supplies a single tag. The
// entries of LANGUAGE go in front of it: "nl_NL:en" with LANG "de_DE.UTF-8" gives nl-NL, en,
// de-DE.
TEST(DetectLinuxLocales, VariablesInOrderOfPrecedence) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::vector<std::string> tags;  // empty: an error
  };
  // An LC_ALL that is empty, C or POSIX does not hide LANG; the search moves on and finds de-DE.
  // In ":de_DE::" the empty pieces are skipped, and de-DE appears once although LANG names it too.
  const Case cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, {"fr-FR"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "it_IT"}}, {"it-IT"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "nl_NL:en"}}, {"nl-NL", "en", "de-DE"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ":de_DE::"}}, {"de-DE"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, {"de-DE"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "C"}}, {"de-DE"}},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "POSIX"}, {"LANGUAGE", ""}}, {"de-DE"}},
      {{{"LANG", "C"}}, {}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "C"}}, {}},
      {{}, {}},
      {{{"LANG", "garbage!!"}}, {}},
  };
  for (const auto& tc : cases) {
    // Follows getenv's convention: null for an unset variable, a pointer to an empty string for
    // one set to nothing. The pointers lead into tc.env, which outlives the call.
    auto lookup = [&tc](const char* name) -> const char* {
      auto it = tc.env.find(name);
      return it == tc.env.end() ? nullptr : it->second.c_str();
    };
    auto got = detectLinuxLocales(lookup);
    std::string where;
    for (const auto& [k, v] : tc.env) where += k + "=" + v + " ";
    if (tc.tags.empty()) {
      ASSERT_FALSE(got.has_value()) << where;
      // The text is the same whether the variables are unset, name only C, or hold something
      // unusable such as "garbage!!".
      EXPECT_EQ(got.error().text(), "no locale found in LANGUAGE, LC_ALL, LC_MESSAGES or LANG");
    } else {
      // The streamed text is evaluated only when the assertion fails, so error() is not called on
      // a result that holds a value.
      ASSERT_TRUE(got.has_value()) << where << got.error().text();
      EXPECT_EQ(*got, tc.tags) << where;
    }
  }
}

// Subtags that are given stay, and only the missing ones are filled in: "sr" gets Cyrl, but
// "sr-Latn-RS" keeps Latn. The region takes part in choosing the script, so "zh" gives Hans with
// CN while "zh-TW" gives Hant.
TEST(LikelySubtags, FillsMissingSubtagsFromCLDR) {
  struct Case {
    const char* tag;
    const char *language, *country, *script;
  };
  const Case cases[] = {
      {"de-DE", "de", "DE", "Latn"}, {"zh-TW", "zh", "TW", "Hant"},
      {"zh", "zh", "CN", "Hans"},    {"en", "en", "US", "Latn"},
      {"sr", "sr", "RS", "Cyrl"},    {"sr-Latn-RS", "sr", "RS", "Latn"},
      {"pt-BR", "pt", "BR", "Latn"}, {"es-419", "es", "419", "Latn"},
      {"ja", "ja", "JP", "Jpan"},    {"ar", "ar", "EG", "Arab"},
  };
  for (const auto& tc : cases) {
    LocaleCodes codes = likelySubtags(tc.tag);
    EXPECT_EQ(codes.language, tc.language) << tc.tag;
    EXPECT_EQ(codes.country, tc.country) << tc.tag;
    EXPECT_EQ(codes.script, tc.script) << tc.tag;
  }
}

TEST(LikelySubtags, UnknownScriptIsZzzz) {
  // A language CLDR knows nothing about keeps its code and gets no script.
  LocaleCodes codes = likelySubtags("qaa");
  EXPECT_EQ(codes.language, "qaa");
  // Zzzz is the ISO 15924 code for an unknown script. The ResolveLocale cases below treat it as
  // unset, so it does not rule out a supported locale that has a script.
  EXPECT_EQ(codes.script, "Zzzz");
}

TEST(ChooseSystemLocales, EveryPreferenceInOrderOrEnglishAfterTheFailureLine) {
  // Joins the codes as language-script-country, which is not the order of the fields in a
  // LocaleCodes initializer (language, country, script).
  auto codes = [](const std::vector<LocaleCodes>& list) {
    std::vector<std::string> out;
    for (const LocaleCodes& l : list) out.push_back(l.language + "-" + l.script + "-" + l.country);
    return out;
  };
  // Google Test allows one capture of standard output at a time, so this one must be fetched
  // before the second begins.
  testing::internal::CaptureStdout();
  // "de" completes to the same locale as "de-DE" and is said once, where it first came.
  const auto all = chooseSystemLocales(std::vector<std::string>{"zh-TW", "de-DE", "fr", "de"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(codes(all), (std::vector<std::string>{"zh-Hant-TW", "de-Latn-DE", "fr-Latn-FR"}));

  testing::internal::CaptureStdout();
  // A failed detection still gives a usable list, with one English entry, besides the printed
  // line.
  const auto fallback =
      chooseSystemLocales(std::unexpected(internal::Failure("no locale here")));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ferrowind: failed to detect locale code: no locale here\n");
  EXPECT_EQ(codes(fallback), (std::vector<std::string>{"en-Latn-US"}));
}

// The user's order decides, not the application's: for de, fr, en against supported {en, fr}, de
// finds nothing and fr matches at index 1, although en stands at index 0.
TEST(ResolveLocale, FirstPreferenceWithASupportedMatchWins) {
  using embedder::Locale;
  const std::vector<LocaleCodes> user = {{"de", "DE", "Latn"}, {"fr", "FR", "Latn"},
                                         {"en", "US", "Latn"}};
  struct Case {
    const char* name;
    std::vector<LocaleCodes> user;
    std::vector<Locale> supported;
    // An index into supported, not into user. It is empty when there is nothing to choose from.
    std::optional<size_t> chosen;
  };
  // A country or script missing on either side matches anything, but two that differ rule the pair
  // out: de-DE refuses de-AT, so the search goes on to en-US. The fallback to the first supported
  // locale passes over entries without a language, hence index 1 for {"", "ja"}.
  const Case cases[] = {
      {"a later preference", user, {{"en"}, {"fr"}}, 1},
      {"the first preference before a later one", user, {{"fr"}, {"de"}}, 1},
      {"unset country on the application's side", user, {{"de", "", ""}}, 0},
      {"another country is no match", user, {{"de", "AT"}, {"en", "US"}}, 1},
      {"another script is no match", {{"sr", "RS", "Latn"}}, {{"sr", "", "Cyrl"}, {"sr", "", "Latn"}}, 1},
      {"unset on the user's side", {{"pt", "", "Zzzz"}}, {{"en"}, {"pt", "BR", "Latn"}}, 1},
      {"codes without regard to case", {{"de", "DE", "Latn"}}, {{"en"}, {"DE", "de"}}, 1},
      {"nothing fits: the first supported", user, {{"ja"}, {"ko"}}, 0},
      {"a locale without language is never chosen", user, {{""}, {"ja"}}, 1},
      {"nothing supported", user, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveLocale(c.user, c.supported), c.chosen) << c.name;
  }
}

// Entries may be quoted or bare, and an underscore becomes a hyphen, as in "fr_CA" to "fr-CA".
TEST(AppleLanguages, ParsesTheDefaultsOutput) {
  auto tags =
      parseAppleLanguages("(\n    \"en-US\",\n    \"zh-Hant-TW\",\n    de,\n    \"fr_CA\"\n)\n");
  ASSERT_TRUE(tags.has_value()) << tags.error().text();
  EXPECT_EQ(*tags, (std::vector<std::string>{"en-US", "zh-Hant-TW", "de", "fr-CA"}));

  struct Bad {
    const char* text;
    const char* error;
  };
  // The "does not exist" message contains parentheses, so it passes as a list and fails only for
  // want of a usable entry. Empty text has none and gets the other error.
  const Bad bad[] = {
      {"", "AppleLanguages is not a list"},
      {"The domain/default pair of (kCFPreferencesAnyApplication, AppleLanguages) does not exist",
       "AppleLanguages holds no language"},
      {"(\n)\n", "AppleLanguages holds no language"},
      {"(\n    \"!!\",\n    \"x\"\n)", "AppleLanguages holds no language"},
  };
  for (const auto& b : bad) {
    auto r = parseAppleLanguages(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().text(), b.error) << b.text;
  }
}

}  // namespace
}  // namespace ferrowind
