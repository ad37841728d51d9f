// Key event listeners registered through ATK's utility class, as the accessibility bridge
// registers its own: what each is handed for a key, and when a key counts as consumed.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>
#include <vector>

#include "src/accessibility/atk_bus.h"
#include "src/accessibility/key_event_record.h"

namespace ferrowind::accessibility {
namespace {

TEST(KeyEventRecordTest, TheStringIsTheTypedCharacterWhenGraphicElseTheKeysName) {
  struct Case {
    uint32_t keysym;
    const char* string;
    int length;  // of the typed text
  };
  const Case cases[] = {
      {XKB_KEY_a, "a", 1},
      {XKB_KEY_A, "A", 1},
      {XKB_KEY_eacute, "\xC3\xA9", 2},
      {XKB_KEY_EuroSign, "\xE2\x82\xAC", 3},
      {XKB_KEY_KP_1, "1", 1},
      {XKB_KEY_space, "space", 1},
      {XKB_KEY_Return, "Return", 1},
      {XKB_KEY_BackSpace, "BackSpace", 1},
      // Readers know their own modifier keys by these names.
      {XKB_KEY_Insert, "Insert", 0},
      {XKB_KEY_KP_Insert, "KP_Insert", 0},
      {XKB_KEY_Caps_Lock, "Caps_Lock", 0},
      {XKB_KEY_Shift_L, "Shift_L", 0},
      {0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.string);
    EXPECT_EQ(atkStringOf(c.keysym), c.string);
    EXPECT_EQ(static_cast<int>(typedTextOf(c.keysym).size()), c.length);
  }
}

struct Heard {
  std::vector<std::string> log;
  gint answer = FALSE;
  guint removeOnCall = 0;  // a listener id to remove while this one runs
};

gint listener(AtkKeyEventStruct* e, gpointer data) {
  auto* heard = static_cast<Heard*>(data);
  heard->log.push_back(std::to_string(e->type) + " " + std::to_string(e->state) + " " +
                       std::to_string(e->keyval) + " " + std::to_string(e->length) + " " +
                       e->string + " " + std::to_string(e->keycode) + " " +
                       std::to_string(e->timestamp));
  if (heard->removeOnCall != 0) atk_remove_key_event_listener(heard->removeOnCall);
  return heard->answer;
}

TEST(KeyListenersTest, EveryListenerHearsTheKeyAndOneConsumingItIsEnough) {
  installHostUtility();
  const KeyEventRecord insert{.release = false, .state = 0x11, .keysym = XKB_KEY_Insert,
                              .keycode = 118, .time = 4242};
  EXPECT_FALSE(keyListenersRegistered());
  EXPECT_FALSE(offerKeyToListeners(insert));

  Heard reader{.answer = TRUE}, other;
  const guint readerId = atk_add_key_event_listener(listener, &reader);
  const guint otherId = atk_add_key_event_listener(listener, &other);
  ASSERT_NE(readerId, 0u);
  ASSERT_NE(otherId, readerId);
  EXPECT_TRUE(keyListenersRegistered());
  EXPECT_TRUE(offerKeyToListeners(insert));
  const std::string told = "0 17 65379 0 Insert 118 4242";
  EXPECT_EQ(reader.log, std::vector<std::string>{told});
  EXPECT_EQ(other.log, std::vector<std::string>{told});  // heard although consumed before

  // A listener that removes another while it runs: the removed one is not asked.
  reader.removeOnCall = otherId;
  reader.answer = FALSE;
  const KeyEventRecord release{.release = true, .state = 0x1, .keysym = XKB_KEY_a,
                               .keycode = 38, .time = 4250};
  EXPECT_FALSE(offerKeyToListeners(release));
  EXPECT_EQ(reader.log.back(), "1 1 97 1 a 38 4250");
  EXPECT_EQ(other.log.size(), 1u);

  atk_remove_key_event_listener(readerId);
  EXPECT_FALSE(keyListenersRegistered());
  EXPECT_FALSE(offerKeyToListeners(insert));
  EXPECT_EQ(reader.log.size(), 2u);
}

}  // namespace
}  // namespace ferrowind::accessibility
