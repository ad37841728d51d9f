"""The demo application (no scenario) under real input: it names its window, receives typed
text through the text field it attached, and keeps its click counter in the preferences, so a
second run starts with the stored count."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import Host

TITLE = "Ferrowind demo"
PREFERENCES = "plugins.flutter.io/shared_preferences"
TYPED = "Hi there"
# The count as the demo stores it: the key "flutter.clicks" and a 32-bit integer 1, in the
# standard codec.
STORED_ONE = "070e" + b"flutter.clicks".hex() + "0301000000"
SUCCESS_TRUE = "0001"


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def wait_title(wid, title, timeout=30):
    """Waits until the window's name is `title`; the name it had last."""
    deadline = time.monotonic() + timeout
    while True:
        name = subprocess.run(["xdotool", "getwindowname", str(wid)], capture_output=True,
                              text=True).stdout.rstrip("\n")
        if name == title or time.monotonic() > deadline:
            return name
        time.sleep(0.05)


class DemoApplication(unittest.TestCase):

    def setUp(self):
        home = tempfile.mkdtemp(prefix="ferrowind-demo-home-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        # A private preferences store for both runs.
        self.env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}

    def run_demo(self, typed, clicks):
        """One run: waits for the stored values, types and clicks; the transcript's records."""
        with Host(env=self.env) as host:
            wid = host.window(TITLE, timeout=30)
            self.assertEqual(wait_title(wid, TITLE), TITLE)
            host.wait_event("reply", lambda r: r["channel"] == PREFERENCES, timeout=30)
            xdotool("windowactivate", "--sync", wid)
            if typed:
                xdotool("type", "--delay", 50, typed)
                host.wait_event("message", lambda r: r["channel"] == "flutter/textinput"
                                and '"text":"%s"' % typed in r.get("text", ""), timeout=30)
            for n in range(1, clicks + 1):
                xdotool("mousemove", "--window", wid, 600, 500, "click", 1)
                host.wait_event("reply", lambda r: len(self.stored(host.events())) >= n,
                                timeout=30)
            host.close(TITLE)
            self.assertEqual(host.wait(timeout=60), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])
            return host.events()

    @staticmethod
    def replies(events, channel):
        return [r for r in events if r["event"] == "reply" and r["channel"] == channel]

    def stored(self, events):
        """The replies to "setInt": the store answers true; "getAll" answers a map."""
        return [r for r in self.replies(events, PREFERENCES) if r["hex"] == SUCCESS_TRUE]

    def test_title_text_and_a_click_that_survives_a_restart(self):
        first = self.run_demo(TYPED, clicks=1)
        # The title request was answered (the title itself was checked in run_demo).
        self.assertEqual([r["text"] for r in self.replies(first, "flutter/platform")], ["[null]"])
        # The editing state round trip: the field's state set, then the host's updates.
        self.assertEqual([r["text"] for r in self.replies(first, "flutter/textinput")],
                         ["[null]", "[null]"])
        updates = [r["text"] for r in first if r["event"] == "message"
                   and r["channel"] == "flutter/textinput"]
        self.assertIn("TextInputClient.updateEditingState", updates[-1])
        self.assertIn('"text":"%s","selectionBase":%d,"selectionExtent":%d'
                      % (TYPED, len(TYPED), len(TYPED)), updates[-1])
        # A fresh store: "getAll" finds no count, and the click is stored with "setInt".
        get_all = self.replies(first, PREFERENCES)[0]
        self.assertNotIn(STORED_ONE, get_all["hex"])
        self.assertEqual(len(self.stored(first)), 1)

        second = self.run_demo("", clicks=0)
        self.assertIn(STORED_ONE, self.replies(second, PREFERENCES)[0]["hex"])


if __name__ == "__main__":
    unittest.main()
