// The text input plugin's GLFW side with a real window and the real X clipboard: which typed
// characters count as commands, and copies the clipboard cannot hold. Real key presses come
// from xdotool, as a user's would.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "src/keyboard/key_bindings_linux.h"
#include "src/keyboard/key_bindings_mac.h"
#include "src/keyboard/textinput.h"
#include "tests/channels/test_support.h"
#include "internal/opengl/opengl.h"

namespace ferrowind {
namespace {

constexpr int keyA = 65, keyC = 67, keyX = 88;

class TextInputWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(glfwInit());
    window = internal::opengl::createWindow(320, 200, "text input test", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    plugin.window = window;
    plugin.model.clientID = 1;
    ASSERT_TRUE(turnUntil([&] { return glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE; }));
  }
  void TearDown() override {
    if (window != nullptr) glfwDestroyWindow(window);
    glfwTerminate();
  }

  // Main loop turns until `done` holds or five seconds have passed.
  static bool turnUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      glfwWaitEventsTimeout(0.025);
    }
    return true;
  }

  std::string text() const { return encodeUtf8(plugin.model.word()); }

  textinputPlugin plugin;
  GLFWwindow* window = nullptr;
};

// A character that comes without a key press of its own (an input method's commit) right
// after a command key is text: only a modifier key held now makes it a command.
TEST_F(TextInputWindow, CharacterAfterACommandKeyIsTextOnceTheModifierIsUp) {
  const struct {
    const char* name;
    KeyBinding binding;
    int commandModifier;
  } sets[] = {{"linux", linuxKeyBinding, linuxCommandModifier},
              {"mac", macKeyBinding, macCommandModifier}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    plugin.keyBinding = set.binding;
    plugin.commandModifier = set.commandModifier;
    plugin.model.SetEditingState("", 0, 0);
    plugin.glfwKeyCallback(window, keyA, 0, keyPress, set.commandModifier);
    plugin.glfwCharCallback(window, 'x');
    EXPECT_EQ(text(), "x");
  }
}

// The positive side, with Control really held in the window.
TEST_F(TextInputWindow, CharacterWhileTheCommandModifierIsHeldIsDropped) {
  plugin.keyBinding = linuxKeyBinding;
  plugin.commandModifier = linuxCommandModifier;
  ASSERT_EQ(std::system("xdotool keydown Control_L"), 0);
  const bool held = turnUntil(
      [&] { return glfwGetKey(window, GLFW_KEY_LEFT_CONTROL) == GLFW_PRESS; });
  plugin.glfwCharCallback(window, 'y');
  ASSERT_EQ(std::system("xdotool keyup Control_L"), 0);
  ASSERT_TRUE(held);
  EXPECT_EQ(text(), "");
  ASSERT_TRUE(
      turnUntil([&] { return glfwGetKey(window, GLFW_KEY_LEFT_CONTROL) == GLFW_RELEASE; }));
  plugin.glfwCharCallback(window, 'z');
  EXPECT_EQ(text(), "z");
}

// The clipboard takes a C string: a selection holding U+0000 is not copied, a cut deletes
// nothing, and the clipboard keeps what it had.
TEST_F(TextInputWindow, CopyAndCutOfTextWithNulAreRefused) {
  const std::string withNul("ab\0cd", 5);
  glfwSetClipboardString(window, "kept");
  for (int key : {keyC, keyX}) {
    SCOPED_TRACE(key == keyC ? "copy" : "cut");
    channels_test::StdoutCapture out;
    plugin.model.SetEditingState(withNul, 0, 5);
    plugin.glfwKeyCallback(window, key, 0, keyPress, macCommandModifier);
    EXPECT_EQ(out.Text(), "ferrowind: clipboard text contains U+0000, not copied\n");
    EXPECT_EQ(text(), withNul);
    EXPECT_EQ(plugin.model.selectionBase(), 0);
    EXPECT_EQ(plugin.model.selectionExtent(), 5);
    const char* clipboard = glfwGetClipboardString(window);
    EXPECT_STREQ(clipboard != nullptr ? clipboard : "(none)", "kept");
  }
}

}  // namespace
}  // namespace ferrowind
