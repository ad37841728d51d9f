#include "src/keyboard/key_path.h"

#include <GLFW/glfw3.h>
#include <glib.h>

#include <utility>

#include "internal/logline/log_line.h"
#include "src/accessibility/atk_bus.h"
#include "src/accessibility/reader_keys.h"

namespace ferrowind {
namespace {

// What a bound's timeout needs to find its key; freed with the timeout's source.
struct boundTicket {
  std::function<void()> passed;
};

gboolean onBound(gpointer ticket) {
  static_cast<boundTicket*>(ticket)->passed();
  return G_SOURCE_REMOVE;
}

void freeTicket(gpointer ticket) { delete static_cast<boundTicket*>(ticket); }

// The action of a held entry that is characters of no key.
constexpr int kNoKey = -1;

}  // namespace

keyPath::keyPath(textinputPlugin& textinput, keyboardStatePlugin& keyboard,
                 keyeventPlugin& keyevents, engineLookup engineOf)
    : textinput(textinput), keyboard(keyboard), keyevents(keyevents), engineOf(std::move(engineOf)) {}

keyPath::~keyPath() {
  for (pendingKey& key : keys) {
    if (key.bound != 0) g_source_remove(key.bound);
  }
}

void keyPath::onKey(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
  charactersOwner = owner::none;
  // Only while a reader listens, and only behind keys still waiting: otherwise nothing waits.
  if (!held.empty() || (accessibility::keyListenersRegistered() && !keys.empty())) {
    held.push_back({window, key, scancode, action, modifiers, {}});
    charactersOwner = owner::held;
    return;
  }
  take(window, key, scancode, action, modifiers);
}

void keyPath::take(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
  const bool press = action == GLFW_PRESS || action == GLFW_REPEAT;
  // A screen reader's command keys are its own: they reach neither the input method nor the
  // application.
  if (accessibility::offerKeyToScreenReader(scancode, action, modifiers)) {
    if (press) charactersOwner = owner::dropped;
    return;
  }

  // (a) The input method. What it consumes goes no further: a current framework would act
  // on it too (Backspace in a preedit would also delete in the field).
  if (textinput.inputMethodKey(window, key, scancode, action, modifiers)) {
    if (press) charactersOwner = owner::dropped;
    return;
  }
  // The release of a key the framework saw go down before a hot restart: the restarted one
  // would take it for a key it never saw pressed.
  if (keyboard.releaseOfKeyBeforeRestart(scancode, action)) return;

  // (b) Key data, then the raw key event; each answer comes later, as an engine task. The
  // key the host's own shortcuts would see is read first: a held key keeps the meaning it
  // went down with, which the key data step records.
  pendingKey& k = keys.emplace_back();
  k.id = nextId++;
  k.window = window;
  k.editingKey = keyboard.shortcutKey(key, scancode, action, modifiers);
  k.scancode = scancode;
  k.action = action;
  k.modifiers = modifiers;
  const uint64_t id = k.id;
  int awaited = 0;
  const keyboardStatePlugin::keyDataSent data =
      keyboard.sendKeyData(engineOf(window), scancode, action, modifiers, answerFor(id));
  if (data.answerAwaited) ++awaited;
  if (keyevents.sendKeyEvent(window, key, scancode, action, modifiers, data.character,
                             answerFor(id))) {
    ++awaited;
  }
  if (press) {
    charactersOwner = owner::waiting;
    ownerId = id;
  }

  // (c) runs in `settle`, once the answers have come or the bound has passed. (An answer
  // given during the sends would only be counted: the key is decided here, once sent.)
  k.sent = true;
  k.answersAwaited = awaited;
  if (k.answersCame >= awaited) {
    decide(k);
    settle();
    return;
  }
  if (boundLogged) return;  // the one line has been said; nothing else happens at a bound
  auto* ticket = new boundTicket{[this, id] { boundPassed(id); }};
  k.bound = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(answerBound.count()),
                               onBound, ticket, freeTicket);
}

void keyPath::onCharacter(GLFWwindow* window, char32_t codePoint) {
  switch (charactersOwner) {
    case owner::dropped:
    case owner::handled:
      return;
    case owner::held:
      held.back().characters.push_back(codePoint);
      return;
    case owner::waiting:
      if (pendingKey* k = find(ownerId)) {
        k->characters.push_back(codePoint);
        return;
      }
      break;  // settled meanwhile: as below
    case owner::leftAlone:
    case owner::none:
      break;
  }
  // Behind held keys, a character of no key waits its turn too.
  if (!held.empty()) {
    held.push_back({window, 0, 0, kNoKey, 0, {codePoint}});
    return;
  }
  // A character of no key press, or of one already left alone: in turn after every key
  // pressed before it.
  pendingKey& k = keys.emplace_back();
  k.id = nextId++;
  k.keyless = true;
  k.window = window;
  k.characters.push_back(codePoint);
  k.decided = true;
  settle();
}

void keyPath::endOfEvents() { charactersOwner = owner::none; }

std::function<void(bool)> keyPath::answerFor(uint64_t id) {
  return [this, id](bool handled) { answered(id, handled); };
}

void keyPath::answered(uint64_t id, bool handled) {
  pendingKey* k = find(id);
  // A key already settled, or dropped at a restart: its answer no longer counts.
  if (k == nullptr || k->decided) return;
  k->handled = k->handled || handled;
  ++k->answersCame;
  if (!k->sent || k->answersCame < k->answersAwaited) return;
  decide(*k);
  settle();
}

void keyPath::boundPassed(uint64_t id) {
  pendingKey* k = find(id);
  if (k == nullptr || k->decided) return;
  k->bound = 0;  // its source ends with this call
  if (boundLogged) return;
  boundLogged = true;
  internal::logLine("ferrowind: no answer to a key event within 1 s: still waiting");
  // The one line is said: the other keys' bounds have nothing left to do.
  for (pendingKey& other : keys) {
    if (other.bound != 0) {
      g_source_remove(other.bound);
      other.bound = 0;
    }
  }
}

void keyPath::dropWaiting(bool takeHeldNow) {
  for (pendingKey& key : keys) {
    if (key.bound != 0) g_source_remove(key.bound);
  }
  keys.clear();
  if (charactersOwner == owner::waiting) charactersOwner = owner::dropped;
  if (takeHeldNow) {
    takeHeld();
  } else {
    held.clear();
  }
}

void keyPath::decide(pendingKey& key) {
  key.decided = true;
  if (key.bound != 0) {
    g_source_remove(key.bound);
    key.bound = 0;
  }
}

void keyPath::settle() {
  while (!keys.empty() && keys.front().decided) {
    const pendingKey k = std::move(keys.front());
    keys.pop_front();
    if (charactersOwner == owner::waiting && ownerId == k.id) {
      charactersOwner = k.handled ? owner::handled : owner::leftAlone;
    }
    if (k.handled) continue;
    if (k.keyless) {
      for (char32_t c : k.characters) textinput.glfwCharCallback(k.window, c);
      continue;
    }
    // (c) The host's own handling of a key the application left alone.
    textinput.glfwKeyCallback(k.window, k.editingKey, k.scancode, k.action, k.modifiers);
    if (!k.characters.empty()) textinput.keyCharacters(k.characters, k.modifiers);
  }
  takeHeld();
}

void keyPath::takeHeld() {
  // A held key taken here may settle at once and come back here: the outer call goes on.
  if (takingHeld) return;
  takingHeld = true;
  while (!held.empty() && keys.empty()) {
    heldKey k = std::move(held.front());
    held.pop_front();
    if (k.action != kNoKey) take(k.window, k.key, k.scancode, k.action, k.modifiers);
    for (char32_t c : k.characters) onCharacter(k.window, c);
    charactersOwner = owner::none;
  }
  takingHeld = false;
}

keyPath::pendingKey* keyPath::find(uint64_t id) {
  for (pendingKey& k : keys) {
    if (k.id == id) return &k;
  }
  return nullptr;
}

}  // namespace ferrowind
