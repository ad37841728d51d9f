/*
 * Derives the settings from the locale and the environment and serialises them as one JSON
 * message. currentSettings asks ICU for the clock and, outside Apple platforms, reads GTK_THEME;
 * the text scale keeps its default. sendSettings hands the serialised bytes to the messenger and
 * adds context to a failure.
 */
#include "src/services/settings.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "plugin/binary_messenger.h"

namespace ferrowind {

bool uses24HourClock(const LocaleCodes& locale) {
  std::string name = locale.language;
  // Builds a name such as zh_Hant_TW; Zzzz, the code for an unknown script, is left out like an
  // empty part.
  if (!locale.script.empty() && locale.script != "Zzzz") name += "_" + locale.script;
  if (!locale.country.empty()) name += "_" + locale.country;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icu::Locale::createFromName(name.c_str()),
                                                    status));
  // An ICU failure counts as a 12-hour clock.
  if (U_FAILURE(status) || !generator) return false;
  icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"j"), status);
  if (U_FAILURE(status)) return false;
  // Letters inside quotes are literal text, not fields.
  bool quoted = false;
  // German's HH 'Uhr' answers true at its first letter; US English's h a runs through to false.
  for (int32_t i = 0; i < pattern.length(); ++i) {
    char16_t c = pattern.charAt(i);
    if (c == u'\'') quoted = !quoted;
    if (!quoted && (c == u'H' || c == u'k')) return true;
  }
  return false;
}

std::string brightnessFromGtkTheme(std::string_view gtkTheme) {
  // Only this exact ending counts: Adwaita-dark gives light.
  return gtkTheme.ends_with(":dark") ? "dark" : "light";
}

userSettings currentSettings(const LocaleCodes& locale) {
  userSettings settings;
  settings.alwaysUse24HourFormat = uses24HourClock(locale);
#if !defined(__APPLE__)
  if (const char* theme = std::getenv("GTK_THEME")) {
    settings.platformBrightness = brightnessFromGtkTheme(theme);
  }
#endif
  return settings;
}

internal::Bytes settingsMessage(const userSettings& settings) {
  // Plain json would sort the members by key; ordered_json keeps them as inserted.
  nlohmann::ordered_json message;
  message["textScaleFactor"] = settings.textScaleFactor;
  message["alwaysUse24HourFormat"] = settings.alwaysUse24HourFormat;
  message["platformBrightness"] = settings.platformBrightness;
  const std::string text = message.dump();
  return internal::Bytes(text.begin(), text.end());
}

internal::Expected<void> sendSettings(plugin::BinaryMessenger& messenger,
                                      const userSettings& settings) {
  if (auto sent = messenger.Send("flutter/settings", settingsMessage(settings)); !sent) {
    return internal::Wrapped("failed to send settings", sent.error());
  }
  return {};
}

}  // namespace ferrowind
