"""Keyboard input as the application receives it, driven by real X input through xdotool:
raw key events on "flutter/keyevent", the text field edited by the host and reported on
"flutter/textinput", Escape's "popRoute" on "flutter/navigation", and the X clipboard shared
with another program (xclip)."""

import json
import subprocess
import time
import unittest

import harness
from harness import Host

ESCAPE, ENTER, BACKSPACE, LEFT = 256, 257, 259, 263
ALT, SUPER = 4, 8

# No client until the first Escape has gone out; then a multi-line field is attached. The
# application leaves every key to the host, whose own editing these tests are about.
SCENARIO = """\
framework-keys legacy
wait-message flutter/navigation 60000
send flutter/textinput jsonmethod:TextInput.setClient [1,{"inputType":{"name":"TextInputType.multiline"},"inputAction":"TextInputAction.newline"}]
"""


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def clipboard_text():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          text=True, timeout=10).stdout


def state(text, base, extent):
    return {"text": text, "selectionBase": base, "selectionExtent": extent,
            "selectionAffinity": "TextAffinity.downstream", "selectionIsDirectional": False,
            "composingBase": 0, "composingExtent": 0}


class HostedField(unittest.TestCase):
    ENV = {}

    def setUp(self):
        self.host = Host(scenario=SCENARIO, env=self.ENV)
        self.host.start()
        self.addCleanup(self.host.stop)
        self.host.wait_event("window_metrics")
        self.wid = self.host.window()
        xdotool("windowactivate", "--sync", self.wid)

    def messages(self, channel):
        return [json.loads(m["text"]) for m in self.host.events("message")
                if m["channel"] == channel]

    def key_events(self):
        return self.messages("flutter/keyevent")

    def wait_key_event(self, key, kind, count=1):
        """Waits until `count` raw events of `kind` for `key` have been sent."""
        self.host.wait_event("message", lambda r: sum(
            e["keyCode"] == key and e["type"] == kind for e in self.key_events()) >= count)

    def wait_update(self, expected):
        """Waits for an editing-state update carrying `expected` for client 1."""
        def matches(record):
            return any(m["method"] == "TextInputClient.updateEditingState"
                       and m["args"] == [1, expected]
                       for m in self.messages("flutter/textinput"))
        self.host.wait_event("message", matches)


class Keyboard(HostedField):
    # The macOS bindings on any system; DefaultBindings runs the build's own default.
    ENV = {"FERROWIND_KEY_BINDINGS": "mac"}

    def test_typing_editing_clipboard_and_escape(self):
        # Without a client: raw key events only. A held key repeats as further keydowns.
        xdotool("type", "ab")
        xdotool("keydown", "Left")
        self.wait_key_event(LEFT, "keydown", count=3)
        xdotool("keyup", "Left")
        self.wait_key_event(LEFT, "keyup")
        self.assertEqual(self.messages("flutter/textinput"), [])
        a = [(e["type"], e["modifiers"]) for e in self.key_events() if e["keyCode"] == 65]
        self.assertEqual(a, [("keydown", 0), ("keyup", 0)])
        for e in self.key_events():
            self.assertEqual((e["toolkit"], e["keymap"]), ("glfw", "linux"))
            self.assertEqual(list(e), ["toolkit", "keyCode", "type", "scanCode", "modifiers",
                                       "unicodeScalarValues", "keymap"])
        # The code point the key types: "a" on its press, nothing on its release.
        self.assertEqual([e["unicodeScalarValues"] for e in self.key_events()
                          if e["keyCode"] == 65], [ord("a"), 0])
        left = [e["type"] for e in self.key_events() if e["keyCode"] == LEFT]
        self.assertEqual(left[-1], "keyup")
        self.assertEqual(set(left[:-1]), {"keydown"})

        # Escape asks to go back one route, client or not; that also lets the scenario attach
        # the client.
        xdotool("key", "Escape")
        self.host.wait_event("reply", lambda r: r["seq"] == 1)
        self.assertEqual(self.messages("flutter/navigation"),
                         [{"method": "popRoute", "args": None}])
        self.wait_key_event(ESCAPE, "keydown")

        xdotool("type", "hello world")
        self.wait_update(state("hello world", 11, 11))
        xdotool("key", "alt+BackSpace")
        self.wait_update(state("hello ", 6, 6))
        self.assertIn((BACKSPACE, "keydown", ALT),
                      [(e["keyCode"], e["type"], e["modifiers"]) for e in self.key_events()])
        xdotool("key", "shift+Home")
        self.wait_update(state("hello ", 0, 6))

        # Copy goes to the X clipboard, where another program reads it.
        xdotool("key", "super+c")
        deadline = time.monotonic() + 10
        while clipboard_text() != "hello " and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(clipboard_text(), "hello ")

        # Paste takes what another program put there; the V typed with Super is no text.
        owner = harness.clipboard_owner("pasted \u00e9")
        self.addCleanup(lambda: (owner.kill(), owner.wait()))
        xdotool("key", "super+v")
        self.wait_update(state("pasted \u00e9", 8, 8))
        self.wait_key_event(86, "keyup")
        self.assertIn((86, "keydown", SUPER),
                      [(e["keyCode"], e["type"], e["modifiers"]) for e in self.key_events()])

        # Enter in a multi-line field: the line feed, the action, the same state again.
        before = len(self.messages("flutter/textinput"))
        xdotool("key", "Return")
        self.wait_key_event(ENTER, "keyup")
        after_enter = self.messages("flutter/textinput")[before:]
        self.assertEqual(after_enter[:3], [
            {"method": "TextInputClient.updateEditingState",
             "args": [1, state("pasted \u00e9\n", 9, 9)]},
            {"method": "TextInputClient.performAction", "args": [1, "TextInputAction.newline"]},
            {"method": "TextInputClient.updateEditingState",
             "args": [1, state("pasted \u00e9\n", 9, 9)]}])

        # Escape with a client: the route pop and the raw event, no editing.
        xdotool("key", "Escape")
        self.host.wait_event("message", lambda r: len(self.messages("flutter/navigation")) == 2)
        self.wait_key_event(ESCAPE, "keydown", count=2)
        updates = [m for m in self.messages("flutter/textinput")
                   if m["method"] == "TextInputClient.updateEditingState"]
        self.assertEqual(updates[-1]["args"], [1, state("pasted \u00e9\n", 9, 9)])

        self.assertEqual(self.host.events("violation"), [])
        self.host.close()
        self.assertEqual(self.host.wait(), 0, self.host.stdout + self.host.stderr)


class DefaultBindings(HostedField):
    """The bindings a Linux build uses by default: Ctrl for words and shortcuts."""

    def test_ctrl_word_delete_and_select_all(self):
        xdotool("key", "Escape")
        self.host.wait_event("reply", lambda r: r["seq"] == 1)
        xdotool("type", "hello world")
        self.wait_update(state("hello world", 11, 11))
        xdotool("key", "ctrl+BackSpace")
        self.wait_update(state("hello ", 6, 6))
        xdotool("key", "ctrl+a")
        self.wait_update(state("hello ", 0, 6))
        # The A typed with Ctrl is no text: the next letter replaces the whole selection.
        xdotool("type", "z")
        self.wait_update(state("z", 1, 1))
        texts = [m["args"][1]["text"] for m in self.messages("flutter/textinput")
                 if m["method"] == "TextInputClient.updateEditingState"]
        self.assertNotIn("a", texts)
        self.assertEqual(self.host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
