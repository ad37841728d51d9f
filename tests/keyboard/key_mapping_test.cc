// The key ids of X keys on real layouts (us, fr AZERTY, de QWERTZ, ru, and us with ru as a
// second group), compiled by XKB from the system's layout files: what the framework should
// see as physical key, logical key and character, including the letter shortcuts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "src/keyboard/key_mapping.h"
#include "src/keyboard/key_tables.h"
#include "src/keyboard/xkb_keyboard.h"

namespace ferrowind {
namespace {

constexpr uint32_t shift = 0x01, lock = 0x02, mod5 = 0x80;

struct MappingCase {
  const char* layout;
  uint32_t keycode;
  uint32_t depressed;  // modifiers held
  uint32_t locked;     // locks on
  int32_t group;       // locked group
  uint64_t physical;
  uint64_t logical;
  std::optional<std::string> character;
};

TEST(KeyMappingTest, IdsAndCharactersOnRealLayouts) {
  const MappingCase cases[] = {
      // us: letters and digits are themselves; a shifted digit keeps its logical digit.
      {"us", 38, 0, 0, 0, 0x70004, 0x61, "a"},
      {"us", 38, shift, 0, 0, 0x70004, 0x61, "A"},
      {"us", 10, shift, 0, 0, 0x7001e, 0x31, "!"},
      {"us", 20, 0, 0, 0, 0x7002d, 0x2d, "-"},
      {"us", 36, 0, 0, 0, 0x70028, 0x10000000d, std::nullopt},  // Enter: control character
      {"us", 50, 0, 0, 0, 0x700e1, 0x200000102, std::nullopt},  // Shift_L
      {"us", 133, 0, 0, 0, 0x700e3, 0x10000010e, std::nullopt},  // Super_L on MetaLeft
      {"us", 87, 0, 0, 0, 0x70059, 0x200000231, std::nullopt},  // KP_End is Numpad1
      {"us", 38, 0, lock, 0, 0x70004, 0x61, "A"},                // Caps Lock
      // A keycode the physical table lacks gets a GTK-plane id.
      {"us", 92, 0, 0, 0, 0x150000005c, 0x200000105, std::nullopt},
      // fr AZERTY: the key that types 'a' is logical 'a' at physical KeyQ; digits are shifted.
      {"fr", 24, 0, 0, 0, 0x70014, 0x61, "a"},
      {"fr", 38, 0, 0, 0, 0x70004, 0x71, "q"},
      {"fr", 47, 0, 0, 0, 0x70033, 0x6d, "m"},
      {"fr", 52, 0, 0, 0, 0x7001d, 0x77, "w"},
      {"fr", 10, 0, 0, 0, 0x7001e, 0x31, "&"},
      {"fr", 10, shift, 0, 0, 0x7001e, 0x31, "1"},
      {"fr", 24, mod5, 0, 0, 0x70014, 0x61, "\u00e6"},  // AltGr
      {"fr", 108, 0, 0, 0, 0x700e6, 0x200000105, std::nullopt},  // AltGr is AltRight
      // A dead key types nothing and, typing no Latin character, keeps its US key's id.
      {"fr", 34, 0, 0, 0, 0x7002f, 0x5b, std::nullopt},
      // de QWERTZ: z and y swap places; a Latin-1 letter is its own lower-case id.
      {"de", 29, 0, 0, 0, 0x7001c, 0x7a, "z"},
      {"de", 52, 0, 0, 0, 0x7001d, 0x79, "y"},
      {"de", 34, 0, 0, 0, 0x7002f, 0xfc, "\u00fc"},
      {"de", 34, shift, 0, 0, 0x7002f, 0xfc, "\u00dc"},
      {"de", 20, 0, 0, 0, 0x7002d, 0xdf, "\u00df"},
      {"de", 24, mod5, 0, 0, 0x70014, 0x71, "@"},
      // ru: Cyrillic letters keep the US letter, so Ctrl+C is Ctrl+C; the character stays.
      {"ru", 38, 0, 0, 0, 0x70004, 0x61, "\u0444"},
      {"ru", 54, 0, 0, 0, 0x70006, 0x63, "\u0441"},
      {"ru", 38, 0, lock, 0, 0x70004, 0x61, "\u0424"},
      {"ru", 60, 0, 0, 0, 0x70037, 0x2e, "\u044e"},  // ю on the US period key
      {"ru", 61, 0, 0, 0, 0x70038, 0x2e, "."},       // the key that types '.'
      {"ru", 10, shift, 0, 0, 0x7001e, 0x31, "!"},
      // Two groups: each group derives its own ids.
      {"us,ru", 38, 0, 0, 0, 0x70004, 0x61, "a"},
      {"us,ru", 38, 0, 0, 1, 0x70004, 0x61, "\u0444"},
      {"us,ru", 47, 0, 0, 1, 0x70033, 0x3b, "\u0436"},
  };
  std::map<std::string, std::unique_ptr<XkbKeyboard>> keyboards;
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " keycode " + std::to_string(c.keycode) + " mods " +
                 std::to_string(c.depressed) + " locks " + std::to_string(c.locked));
    auto& keyboard = keyboards[c.layout];
    if (!keyboard) {
      auto made = XkbKeyboard::FromNames(c.layout, "");
      ASSERT_TRUE(made.has_value()) << made.error().text();
      keyboard = std::move(*made);
    }
    const ResolvedKey key = keyboard->mapping().resolve(
        c.keycode, XkbModifierState{.depressed = c.depressed, .locked = c.locked,
                                    .lockedGroup = c.group});
    EXPECT_EQ(key.physical, c.physical);
    EXPECT_EQ(key.logical, c.logical);
    EXPECT_EQ(key.character, c.character);
  }
}

TEST(KeyMappingTest, ModifierBitsFollowTheLayout) {
  // Right Alt is Mod1 on us but AltGr (Mod5) on de: only the former is an Alt key.
  const struct {
    const char* layout;
    uint32_t keycode;
    uint32_t bits;
  } cases[] = {
      {"us", 50, 0x01}, {"us", 62, 0x01}, {"us", 37, 0x04}, {"us", 64, 0x08},
      {"us", 108, 0x08}, {"de", 108, 0x80}, {"us", 133, 0x40}, {"us", 66, 0x02},
      {"us", 38, 0x00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " keycode " + std::to_string(c.keycode));
    auto keyboard = XkbKeyboard::FromNames(c.layout, "");
    ASSERT_TRUE(keyboard.has_value());
    EXPECT_EQ((*keyboard)->mapping().modifierBits(c.keycode), c.bits);
  }
}

TEST(KeyMappingTest, EveryLetterAndDigitIsReachedOnEveryLayout) {
  // The framework's shortcuts need a..z and 0..9 somewhere, each on exactly one key.
  for (const char* layout : {"us", "fr", "de", "ru", "us,ru"}) {
    SCOPED_TRACE(layout);
    auto keyboard = XkbKeyboard::FromNames(layout, "");
    ASSERT_TRUE(keyboard.has_value());
    std::map<uint64_t, int> keysPerId;
    for (uint32_t keycode = 9; keycode < 256; ++keycode) {
      ++keysPerId[(*keyboard)->mapping().resolve(keycode, {}).logical];
    }
    for (uint64_t id = 'a'; id <= 'z'; ++id) EXPECT_EQ(keysPerId[id], 1) << char(id);
    for (uint64_t id = '0'; id <= '9'; ++id) EXPECT_EQ(keysPerId[id], 1) << char(id);
  }
}

TEST(KeyMappingTest, TablesAnswerKnownAndUnknownCodes) {
  EXPECT_EQ(keytables::physicalKeyForKeycode(38), 0x70004u);
  EXPECT_EQ(keytables::physicalKeyForKeycode(8), 0x1500000008u);
  EXPECT_EQ(keytables::logicalKeyForKeysym(0xff0d), 0x10000000du);  // Return
  EXPECT_EQ(keytables::logicalKeyForKeysym(0xfe20), 0x100000009u);   // ISO_Left_Tab is Tab
  EXPECT_EQ(keytables::logicalKeyForKeysym(0x61), std::nullopt);     // 'a' comes from its text
}

TEST(KeyMappingTest, CharacterOfKeysyms) {
  const struct {
    uint32_t keysym;
    std::optional<std::string> character;
  } cases[] = {
      {0x61, "a"}, {0xe9, "\u00e9"}, {0x6c6, "\u0444"}, {0x20ac, "\u20ac"},
      {0xff0d, std::nullopt},  // Return: a control character
      {0xff09, std::nullopt},  // Tab
      {0xff1b, std::nullopt},  // Escape
      {0xffff, std::nullopt},  // Delete
      {0xfe51, std::nullopt},  // dead_acute
      {0xffe1, std::nullopt},  // Shift_L
      {0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keysymCharacter(c.keysym), c.character) << c.keysym;
}

}  // namespace
}  // namespace ferrowind
