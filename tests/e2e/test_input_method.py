"""Composing text from a real input method: an IBus daemon in a private D-Bus session with a
small engine of our own (ime_engine.py: letters build a preedit, space commits it), typed
into through real X input. The application sees the composing states, the commit and the
final text on "flutter/textinput", with positions in UTF-16 units after an astral character,
and the engine is told to put its candidate window at the composing text's rectangle. A
second run without any input method shows the host editing the text itself, as before."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import Host, _poll

THUMBS = "\U0001F44D"  # two UTF-16 units
KEY_N, KEY_I, KEY_SPACE = 78, 73, 32

SCENARIO = """\
send flutter/textinput jsonmethod:TextInput.setClient [1,{"inputType":{"name":"TextInputType.text"},"inputAction":"TextInputAction.done"}]
send flutter/textinput jsonmethod:TextInput.setEditableSizeAndTransform {"width":300,"height":40,"transform":[1,0,0,0,0,1,0,0,0,0,1,0,20,30,0,1]}
send flutter/textinput jsonmethod:TextInput.setEditingState {"text":"\\ud83d\\udc4d","selectionBase":2,"selectionExtent":2,"composingBase":-1,"composingExtent":-1}
wait-message flutter/textinput 60000
send flutter/textinput jsonmethod:TextInput.setMarkedTextRect {"x":10,"y":5,"width":30,"height":20}
"""

# The engine needs Debian's Python with GObject introspection, whatever Python runs the tests.
ENGINE_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"


def state(text, base, extent, composing_base=0, composing_extent=0):
    return {"text": text, "selectionBase": base, "selectionExtent": extent,
            "selectionAffinity": "TextAffinity.downstream", "selectionIsDirectional": False,
            "composingBase": composing_base, "composingExtent": composing_extent}


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def window_origin(wid):
    """The window's drawing area on the root window."""
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True,
                         check=True).stdout
    fields = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])


class IBusDaemon:
    """ibus-daemon in its own D-Bus session, and the test engine registered with it."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="ferrowind-ibus-")
        self.address = "unix:path=" + os.path.join(self.tmp, "ibus.socket")
        self.log_path = os.path.join(self.tmp, "engine.jsonl")
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                        XDG_CACHE_HOME=os.path.join(self.tmp, "cache"),
                        IBUS_ADDRESS=self.address, FERROWIND_TEST_IME_LOG=self.log_path)
        self.procs = []

    def start(self):
        self.procs.append(subprocess.Popen(
            ["dbus-run-session", "--", "ibus-daemon", "--single", "--panel=disable",
             "--emoji-extension=disable", "--config=disable", "--address=" + self.address],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True))
        _poll("the IBus socket", lambda: os.path.exists(self.address[len("unix:path="):]), 30)
        self.procs.append(subprocess.Popen(
            [ENGINE_PYTHON, os.path.join(os.path.dirname(__file__), "ime_engine.py")],
            env=self.env, start_new_session=True))
        self.wait_log("ready", timeout=60)

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=10)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def records(self):
        try:
            with open(self.log_path) as f:
                return [json.loads(line) for line in f.read().splitlines() if line.strip()]
        except FileNotFoundError:
            return []

    def wait_log(self, event, predicate=lambda r: True, timeout=20):
        def find():
            for r in self.records():
                if r["event"] in ("no_global_engine", "no_daemon"):
                    raise AssertionError("the test engine failed: %r" % r)
                if r["event"] == event and predicate(r):
                    return r
            return None
        return _poll("engine event " + event, find, timeout)


class Field(unittest.TestCase):
    def start_host(self, env):
        self.host = Host(scenario=SCENARIO, env=env)
        self.host.start()
        self.addCleanup(self.host.stop)
        self.host.wait_event("window_metrics")
        self.wid = self.host.window()
        xdotool("windowactivate", "--sync", self.wid)
        self.host.wait_event("reply", lambda r: r["seq"] == 3)

    def updates(self):
        return [m["args"] for m in self.messages("flutter/textinput")
                if m["method"] == "TextInputClient.updateEditingState"]

    def messages(self, channel):
        return [json.loads(m["text"]) for m in self.host.events("message")
                if m["channel"] == channel]

    def wait_update(self, expected, count=1):
        """Waits until `expected` has been sent `count` times."""
        self.host.wait_event("message", lambda r: self.updates().count([1, expected]) >= count,
                             timeout=20)

    def assert_raw_keys_sent(self, kinds=("keydown", "keyup")):
        """Every press or release (`kinds`) of n, i and space went out as a raw key event."""
        wanted = {(key, kind) for key in (KEY_N, KEY_I, KEY_SPACE) for kind in kinds}
        self.host.wait_event("message", lambda r: wanted <= {
            (e["keyCode"], e["type"]) for e in self.messages("flutter/keyevent")})

    def finish(self):
        self.host.close()
        self.assertEqual(self.host.wait(), 0, self.host.stdout + self.host.stderr)
        self.assertEqual(self.host.events("violation"), [])


class WithIBus(Field):
    def setUp(self):
        self.daemon = IBusDaemon()
        self.addCleanup(self.daemon.stop)
        self.daemon.start()
        # A desktop's setting that would route GLFW's own X input method to IBus as well.
        self.start_host({"IBUS_ADDRESS": self.daemon.address, "XMODIFIERS": "@im=ibus"})

    def test_preedit_commit_and_candidate_window(self):
        self.daemon.wait_log("focus_in")
        xdotool("type", "--delay", "150", "ni")
        # Each letter updates the composing text, positions after the emoji's two units.
        self.wait_update(state(THUMBS + "ni", 4, 4, 2, 4))
        # The marked rect arrives once the application has seen composing text: origin
        # (10, 5) moved by the transform's (20, 30), at pixel ratio 1, on the root window.
        x, y = window_origin(self.wid)
        self.daemon.wait_log("cursor_location", lambda r: (r["x"], r["y"], r["w"], r["h"])
                             == (x + 30, y + 35, 30, 20))
        xdotool("key", "space")
        self.wait_update(state(THUMBS + "\u4f60", 3, 3))
        self.assertEqual(self.updates(), [
            [1, state(THUMBS + "n", 3, 3, 2, 3)],
            [1, state(THUMBS + "ni", 4, 4, 2, 4)],
            [1, state(THUMBS + "\u4f60", 3, 3)],
        ])
        # The engine had the keys as evdev codes, X keycode - 8 (n is X keycode 57). The
        # presses it consumed went no further: the application heard only of their
        # releases, which the input method let through.
        keys = [(r["keyval"], r["keycode"]) for r in self.daemon.records()
                if r["event"] == "key" and not r["state"] & (1 << 30)]
        self.assertEqual(keys[:3], [(ord("n"), 49), (ord("i"), 23), (ord(" "), 57)])
        self.assert_raw_keys_sent(kinds=("keyup",))
        self.assertEqual([e for e in self.messages("flutter/keyevent")
                          if e["type"] == "keydown"], [])

        # Escape drops the preedit inside the input method: no route pop for the application.
        xdotool("type", "--delay", "150", "ok")
        self.wait_update(state(THUMBS + "\u4f60ok", 5, 5, 3, 5))
        xdotool("key", "Escape")
        self.wait_update(state(THUMBS + "\u4f60", 3, 3))
        # A commit of an astral cluster lands after it in UTF-16 units.
        xdotool("type", "--delay", "150", "ok ")
        self.wait_update(state(THUMBS + "\u4f60\U0001F44D\U0001F3FD", 7, 7))
        # A key the input method forwards is handled as typed: its BackSpace removes the
        # whole cluster.
        xdotool("key", "q")
        self.wait_update(state(THUMBS + "\u4f60", 3, 3), count=2)
        self.assertNotIn([1, state(THUMBS + "\u4f60q", 4, 4)], self.updates())
        self.assertEqual(self.messages("flutter/navigation"), [])
        self.finish()
        self.assertNotIn("no input method", self.host.stdout)


class WithoutInputMethod(Field):
    def test_host_edits_and_says_so(self):
        self.start_host({"IBUS_ADDRESS": None})
        xdotool("type", "--delay", "150", "ni ")
        self.wait_update(state(THUMBS + "ni ", 5, 5))
        # Each key press reports the state before its character is inserted, as always.
        self.assertEqual(self.updates(), [
            [1, state(THUMBS, 2, 2)], [1, state(THUMBS + "n", 3, 3)],
            [1, state(THUMBS + "n", 3, 3)], [1, state(THUMBS + "ni", 4, 4)],
            [1, state(THUMBS + "ni", 4, 4)], [1, state(THUMBS + "ni ", 5, 5)],
        ])
        self.assert_raw_keys_sent()
        self.finish()
        self.assertEqual(self.host.stdout.count(
            "ferrowind: no input method (no IBus daemon runs for this display): text input "
            "without composing text\n"), 1, self.host.stdout)


if __name__ == "__main__":
    unittest.main()
