// The record that keeps key data regular, as sequences of window-system key events in and
// key data events out: repeats, missed ups, modifier and lock state that changed while the
// window was not looking, and focus loss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/keyboard/key_data_record.h"

namespace ferrowind {
namespace {

// The same numbers as GLFW's release, press and repeat actions.
constexpr int release = 0, press = 1, repeat = 2;
constexpr int up = kFlutterKeyEventTypeUp, down = kFlutterKeyEventTypeDown,
              rep = kFlutterKeyEventTypeRepeat;
// Shift is reported among the modifiers and Caps Lock among the locks, as two separate fields of
// KeyInput.
constexpr uint32_t shiftMask = 0x01, lockMask = 0x02;

// Keys as the mapping resolves them: physical, logical, character, modifier bits.
const ResolvedKey keyA{.physical = 0x70004, .logical = 0x61, .character = "a"};
// Differs from keyA only in its character, so the expected events below can name keyA for both and
// give "A" explicitly.
const ResolvedKey keyAShifted{.physical = 0x70004, .logical = 0x61, .character = "A"};
const ResolvedKey keyB{.physical = 0x70005, .logical = 0x62, .character = "b"};
// Both Shift keys carry bit 0x01, so the bit alone cannot tell which one is down. When neither is
// recorded as held, the tests expect the left one to be synthesized.
const ResolvedKey shiftLeft{.physical = 0x700e1, .logical = 0x200000102, .modifierBits = 0x01};
const ResolvedKey shiftRight{.physical = 0x700e5, .logical = 0x200000103, .modifierBits = 0x01};
const ResolvedKey altGr{.physical = 0x700e6, .logical = 0x200000105, .modifierBits = 0x80};
const ResolvedKey capsLock{.physical = 0x70039, .logical = 0x100000104, .modifierBits = 0x02};

// An absent character is distinct from an empty one; ups and modifier keys are expected to have
// none.
embedder::KeyEvent ev(int type, const ResolvedKey& key, std::optional<std::string> character,
                      bool synthesized = false) {
  return {.Type = type, .Physical = key.physical, .Logical = key.logical,
          .Character = std::move(character), .Synthesized = synthesized};
}
embedder::KeyEvent synth(int type, const ResolvedKey& key) { return ev(type, key, {}, true); }

struct Step {
  KeyInput in;  // action -1: the window loses focus
  KeyEvents out;
};
// Outside the three key actions, so it can share the action field; the key given in such a step is
// ignored.
constexpr int focusLoss = -1;

// The defaults mean that the window system reports no modifier held and no lock on, which is
// itself information: a Shift recorded as held is then released.
KeyInput in(int action, const ResolvedKey& key, uint32_t modifiers = 0, uint32_t locks = 0) {
  return {.action = action, .key = key, .modifiers = modifiers, .locks = locks};
}

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

TEST(KeyDataRecordTest, SequencesInEventsOut) {
  const embedder::KeyEvent empty = emptyKeyEvent();
  // Its physical code stays 0x70004 while the logical key moves from 0x61 to 0x71. Repeats and the
  // up must still report 0x61, the key that went down; only the character follows the new layout.
  ResolvedKey keyARemapped = keyA;  // the same key after a layout change
  keyARemapped.logical = 0x71;
  keyARemapped.character = "q";

  // Synthesized events come before the event that revealed the difference. The reported state is
  // the one before the event, so a Shift press arrives without the Shift bit and its release with
  // it. In the held Caps Lock case the press turns the recorded lock on, then the next key reports
  // it off: the held key goes up and down again, the second down toggling the record back. On
  // focus loss, A (0x70004) is released before Shift (0x700e1) although Shift was pressed first,
  // so the order follows the physical codes.
  const Sequence sequences[] = {
      {"press, held press, repeat and release keep the down's logical key",
       {{in(press, keyA), {ev(down, keyA, "a")}},
        {in(press, keyARemapped), {ev(rep, keyA, "q")}},
        {in(repeat, keyARemapped), {ev(rep, keyA, "q")}},
        {in(release, keyARemapped), {ev(up, keyA, {})}}}},
      {"up and repeat of a key not held become the empty event",
       {{in(release, keyA), {empty}}, {in(repeat, keyB), {empty}}}},
      {"a Shift held elsewhere is pressed first, and released once X says it is up",
       {{in(press, keyAShifted, shiftMask), {synth(down, shiftLeft), ev(down, keyA, "A")}},
        {in(release, keyA), {synth(up, shiftLeft), ev(up, keyA, {})}}}},
      {"a Shift key's own event is not checked against the Shift bit",
       {{in(press, shiftRight), {ev(down, shiftRight, {})}},
        {in(press, keyAShifted, shiftMask), {ev(down, keyA, "A")}},
        {in(release, shiftRight, shiftMask), {ev(up, shiftRight, {})}}}},
      {"a Shift released elsewhere is released before the next key",
       {{in(press, shiftRight), {ev(down, shiftRight, {})}},
        {in(press, keyB), {synth(up, shiftRight), ev(down, keyB, "b")}}}},
      {"AltGr sets no Alt bit and is not released for its absence",
       {{in(press, altGr), {ev(down, altGr, {})}},
        {in(press, keyA), {ev(down, keyA, "a")}},
        {in(release, keyA), {ev(up, keyA, {})}}}},
      {"Caps Lock turned on elsewhere is toggled by a synthesized press and release",
       {{in(press, keyAShifted, 0, lockMask),
         {synth(down, capsLock), synth(up, capsLock), ev(down, keyA, "A")}},
        {in(release, keyA, 0, lockMask), {ev(up, keyA, {})}}}},
      {"the Caps Lock key's own events toggle the record, with no synthesized ones",
       {{in(press, capsLock), {ev(down, capsLock, {})}},
        {in(release, capsLock, 0, lockMask), {ev(up, capsLock, {})}},
        {in(press, keyAShifted, 0, lockMask), {ev(down, keyA, "A")}}}},
      {"a held Caps Lock is released and pressed again to toggle, and stays held",
       {{in(press, capsLock), {ev(down, capsLock, {})}},
        {in(press, keyA, 0, 0), {synth(up, capsLock), synth(down, capsLock), ev(down, keyA, "a")}},
        {in(release, capsLock), {ev(up, capsLock, {})}}}},
      {"focus loss releases every held key; the late releases become empty events",
       {{in(press, shiftLeft), {ev(down, shiftLeft, {})}},
        {in(press, keyAShifted, shiftMask), {ev(down, keyA, "A")}},
        {in(focusLoss, keyA), {synth(up, keyA), synth(up, shiftLeft)}},
        {in(release, keyA), {empty}},
        {in(release, shiftLeft), {empty}}}},
      {"an action GLFW does not define converts to nothing",
       {{in(7, keyA, shiftMask), {}}}},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    // A fresh record for each sequence, so no held key or lock state carries over; within a
    // sequence the steps build on each other.
    KeyDataRecord record;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const Step& step = sequence.steps[i];
      const KeyEvents out =
          step.in.action == focusLoss ? record.onFocusLost() : record.onKey(step.in);
      // Fatal on purpose: the loop below indexes both lists by the same number, and a shorter
      // expected list would be read past its end.
      ASSERT_EQ(out.size(), step.out.size());
      for (size_t e = 0; e < out.size(); ++e) {
        EXPECT_EQ(out[e].Type, step.out[e].Type) << "event " << e;
        EXPECT_EQ(out[e].Physical, step.out[e].Physical) << "event " << e;
        EXPECT_EQ(out[e].Logical, step.out[e].Logical) << "event " << e;
        EXPECT_EQ(out[e].Character, step.out[e].Character) << "event " << e;
        EXPECT_EQ(out[e].Synthesized, step.out[e].Synthesized) << "event " << e;
      }
    }
  }
}

TEST(KeyDataRecordTest, PressedKeysNameEachHeldKeyByItsDownsLogicalKey) {
  KeyDataRecord record;
  record.onKey(in(press, shiftLeft));
  // The Shift bit has to accompany each key here, since an event without it would make the record
  // release the held Shift.
  record.onKey(in(press, keyAShifted, shiftMask));
  record.onKey(in(press, keyB, shiftMask));
  record.onKey(in(release, keyB, shiftMask));
  // B went down and up again, so only A and the left Shift remain, each physical code mapped to
  // the logical key of its down.
  EXPECT_EQ(record.pressedKeys(),
            (std::map<uint64_t, uint64_t>{{0x70004, 0x61}, {0x700e1, 0x200000102}}));
  record.onFocusLost();
  // Losing focus must also empty the record, or the keys would still count as held when the window
  // regains it.
  EXPECT_TRUE(record.pressedKeys().empty());
}

}  // namespace
}  // namespace ferrowind
