// The keyboard read from a real X server (the private Xvfb of scripts/with-display): the
// layout a user switches to while the host runs is read again when its notification
// arrives, through the watch on GLib's default main context, with no key pressed.
#include "src/keyboard/xkb_keyboard.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

// Last: Xlib's macros must not reach the headers above. XKB's own header names a constant
// like our class.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#undef XkbKeyboard

namespace ferrowind {
namespace {

void setLayout(const std::string& layout) {
  ASSERT_EQ(std::system(("setxkbmap " + layout).c_str()), 0) << layout;
}

// Iterates the default context, as the host's main loop does, until `done` or 10 s.
template <class Pred>
bool iterateUntil(Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

TEST(XkbKeyboardTest, ALayoutSwitchIsReadFromItsNotification) {
  setLayout("us");
  auto keyboard = XkbKeyboard::OpenDisplay(nullptr);
  ASSERT_TRUE(keyboard.has_value()) << keyboard.error().text();
  KeyMapping* before = &(*keyboard)->mapping();
  EXPECT_EQ(before->resolve(24, {}).logical, 0x71u);  // 'q' on us

  setLayout("fr");
  ASSERT_TRUE(iterateUntil([&] { return (*keyboard)->keymapsRead() >= 2; }));
  // setxkbmap may send more than one notification: let them all be read.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ((*keyboard)->mapping().resolve(24, {}).logical, 0x61u);  // 'a' on AZERTY
  EXPECT_EQ((*keyboard)->mapping().resolve(24, {}).character, "a");
}

TEST(XkbKeyboardTest, LockAndGroupStateFollowTheServer) {
  setLayout("us,ru");
  auto keyboard = XkbKeyboard::OpenDisplay(nullptr);
  ASSERT_TRUE(keyboard.has_value()) << keyboard.error().text();
  const XkbModifierState& state = (*keyboard)->state();
  EXPECT_EQ((*keyboard)->mapping().resolve(87, state).character, std::nullopt);  // KP_End
  // Num Lock and the second group, locked by another client.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XkbLockModifiers(other, XkbUseCoreKbd, Mod2Mask, Mod2Mask);
  XkbLockGroup(other, XkbUseCoreKbd, 1);
  XSync(other, False);
  ASSERT_TRUE(iterateUntil([&] { return (state.locked & Mod2Mask) != 0 && state.lockedGroup == 1; }))
      << "locked " << state.locked << ", locked group " << state.lockedGroup;
  EXPECT_EQ((*keyboard)->mapping().resolve(87, state).character, "1");  // KP_1
  EXPECT_EQ((*keyboard)->mapping().resolve(38, state).character, "\u0444");
  XkbLockModifiers(other, XkbUseCoreKbd, Mod2Mask, 0);
  XkbLockGroup(other, XkbUseCoreKbd, 0);
  XCloseDisplay(other);
}

TEST(XkbKeyboardTest, NoServerIsAnError) {
  auto keyboard = XkbKeyboard::OpenDisplay(":9999");
  ASSERT_FALSE(keyboard.has_value());
  EXPECT_EQ(keyboard.error().text(), "cannot connect to X display :9999");
}

}  // namespace
}  // namespace ferrowind
