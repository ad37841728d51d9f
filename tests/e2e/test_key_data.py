"""Key data through the real bundle with real X input: keys pressed by X keycode (so the
physical key is the same whatever the layout) under the us, fr and ru layouts, switched with
setxkbmap while the host runs. The application gets one key data event (or the empty event)
before each raw key message, with the ids the framework expects for the layout, the raw
messages stay as they were, "getKeyboardState" tells the held keys, a key held while the
window loses focus is released by a synthesized up, and the stand-in finds no key rule
broken."""

import json
import subprocess
import time
import unittest

from harness import Host

# The application asks for the keyboard state once the first key (Shift) is down, then
# attaches a text field holding "hello"; it leaves every key to the host, which edits.
SCENARIO = """\
framework-keys legacy
wait-message flutter/keyevent 60000
send flutter/keyboard stdmethod:getKeyboardState
send flutter/textinput jsonmethod:TextInput.setClient [1,{}]
send flutter/textinput jsonmethod:TextInput.setEditingState {"text":"hello","selectionBase":5,"selectionExtent":5}
"""

SHIFT_LEFT, CONTROL_LEFT, DIGIT1, KEY_Q_POS, KEY_A_POS = 50, 37, 10, 24, 38


def run(*args):
    subprocess.run([str(a) for a in args], check=True, timeout=30)


def raw_key(keycode, glfw_key, kind, modifiers=0, typed=""):
    return json.dumps({"toolkit": "glfw", "keyCode": glfw_key, "type": kind,
                       "scanCode": keycode, "modifiers": modifiers,
                       "unicodeScalarValues": ord(typed) if typed else 0, "keymap": "linux"},
                      separators=(",", ":"))


def down(physical, logical, character, synthesized=False):
    return ("down", physical, logical, character, synthesized)


def up(physical, logical, synthesized=False):
    return ("up", physical, logical, None, synthesized)


EMPTY = ("down", 0, 0, None, False)


class KeyData(unittest.TestCase):
    def setUp(self):
        run("setxkbmap", "us")
        self.host = Host(scenario=SCENARIO)
        self.host.start()
        self.addCleanup(self.host.stop)
        self.host.wait_event("window_metrics")
        self.wid = self.host.window()
        run("xdotool", "windowactivate", "--sync", self.wid)
        self.seen = 0  # transcript records already looked at

    def raw_messages(self):
        return [m for m in self.host.events("message") if m["channel"] == "flutter/keyevent"]

    def press(self, *steps):
        """Runs xdotool keydown/keyup steps (keycodes) and returns, once the raw message of
        the last step has arrived, the key data and raw messages that came, in order."""
        expected = len(self.raw_messages()) + len(steps)
        for action, keycode in steps:
            run("xdotool", action, keycode)
        self.host.wait_event("message", lambda r: len(self.raw_messages()) >= expected)
        records = self.host.events()[self.seen:]
        self.seen += len(records)
        return [("keydata",) + (r["type"], r["physical"], r["logical"], r["character"],
                                r["synthesized"]) if r["event"] == "keydata"
                else ("raw", r["text"])
                for r in records
                if r["event"] == "keydata"
                or (r["event"] == "message" and r["channel"] == "flutter/keyevent")]

    def test_key_data_on_three_layouts_and_focus_loss(self):
        # us, with Shift held: the keyboard state names it; Shift+1 is logical '1' typing '!'.
        self.assertEqual(self.press(("keydown", SHIFT_LEFT)), [
            ("keydata",) + down(0x700e1, 0x200000102, None),
            ("raw", raw_key(SHIFT_LEFT, 340, "keydown"))])
        reply = self.host.wait_event("reply", lambda r: r["seq"] == 1)
        # Success envelope, a map of one entry: int32 0x700e1 -> int64 0x200000102.
        self.assertEqual(reply["hex"], "000d0103e1000700040201000002000000")
        self.host.wait_event("reply", lambda r: r["seq"] == 3)
        self.assertEqual(self.press(("key", DIGIT1), ("keyup", SHIFT_LEFT)), [
            ("keydata",) + down(0x7001e, 0x31, "!"),
            ("raw", raw_key(DIGIT1, 49, "keydown", 1, "!")),
            ("keydata",) + up(0x7001e, 0x31),
            ("raw", raw_key(DIGIT1, 49, "keyup", 1)),
            ("keydata",) + up(0x700e1, 0x200000102),
            ("raw", raw_key(SHIFT_LEFT, 340, "keyup", 1))])

        # fr (AZERTY), switched while the host runs: the key that types 'a' is logical 'a'
        # at physical KeyQ; the raw message still names GLFW's key Q.
        run("setxkbmap", "fr")
        self.assertEqual(self.press(("key", KEY_Q_POS), ("key", KEY_A_POS)), [
            ("keydata",) + down(0x70014, 0x61, "a"),
            ("raw", raw_key(KEY_Q_POS, 81, "keydown", typed="a")),
            ("keydata",) + up(0x70014, 0x61),
            ("raw", raw_key(KEY_Q_POS, 81, "keyup")),
            ("keydata",) + down(0x70004, 0x71, "q"),
            ("raw", raw_key(KEY_A_POS, 65, "keydown", typed="q")),
            ("keydata",) + up(0x70004, 0x71),
            ("raw", raw_key(KEY_A_POS, 65, "keyup"))])

        # The host's own Select All (Ctrl+A here) follows the logical key: on AZERTY it is
        # the key that types 'a', not the one at the US A position.
        def updates():
            return [json.loads(m["text"])["args"][1] for m in self.host.events("message")
                    if m["channel"] == "flutter/textinput"
                    and json.loads(m["text"])["method"] == "TextInputClient.updateEditingState"]
        self.press(("keydown", CONTROL_LEFT), ("key", KEY_A_POS))
        self.assertEqual([(u["text"], u["selectionBase"], u["selectionExtent"])
                          for u in updates()][-1], ("hello!aq", 8, 8))
        self.press(("key", KEY_Q_POS), ("keyup", CONTROL_LEFT))
        self.assertEqual([(u["text"], u["selectionBase"], u["selectionExtent"])
                          for u in updates()][-1], ("hello!aq", 0, 8))

        # ru: the Cyrillic letter keeps the US letter's logical key and types Cyrillic.
        run("setxkbmap", "ru")
        run("xdotool", "key", "Right")  # collapse the selection, so typing does not replace it
        self.assertEqual(self.press(("key", KEY_A_POS))[-4:], [
            ("keydata",) + down(0x70004, 0x61, "\u0444"),
            ("raw", raw_key(KEY_A_POS, 65, "keydown", typed="\u0444")),
            ("keydata",) + up(0x70004, 0x61),
            ("raw", raw_key(KEY_A_POS, 65, "keyup"))])

        # A key held while another window takes the focus is released by a synthesized up;
        # GLFW's own release that follows becomes the empty event before its raw message.
        run("xdotool", "keydown", KEY_A_POS)
        self.host.wait_event("keydata", lambda r: r["type"] == "down" and r["physical"] == 0x70004
                             and r["character"] == "\u0444")
        other = subprocess.Popen(["xmessage", "-title", "key-data-other", "-geometry", "+0+0",
                                  "other"], stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        deadline = time.monotonic() + 10
        while True:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^key-data-other$"], capture_output=True,
                                   text=True).stdout.split()
            if found or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        self.assertTrue(found, "the other window did not appear")
        run("xdotool", "windowactivate", "--sync", found[0])
        self.host.wait_event("message", lambda r: r["channel"] == "flutter/keyevent"
                             and json.loads(r["text"])["type"] == "keyup")
        run("xdotool", "keyup", KEY_A_POS)
        records = [r for r in self.host.events()[self.seen:]
                   if r["event"] == "keydata" or (r["event"] == "message"
                                                  and r["channel"] == "flutter/keyevent")]
        kinds = [("keydata",) + (r["type"], r["physical"], r["logical"], r["character"],
                                 r["synthesized"]) if r["event"] == "keydata"
                 else ("raw", json.loads(r["text"])["type"]) for r in records]
        self.assertEqual(kinds[-3:], [("keydata",) + up(0x70004, 0x61, synthesized=True),
                                      ("keydata",) + EMPTY, ("raw", "keyup")])

        # Every raw message came after key data of its own; no key rule was broken.
        since_raw = 0
        for record in self.host.events():
            if record["event"] == "keydata":
                since_raw += 1
                self.assertEqual(record["struct_size"], 56)
            elif record["event"] == "message" and record["channel"] == "flutter/keyevent":
                self.assertGreater(since_raw, 0, record)
                since_raw = 0
        self.assertEqual(self.host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
