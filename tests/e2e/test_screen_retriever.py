"""The screens plugin ("screen_retriever") through the real bundle: the cursor's place, the
displays with the work area the window manager keeps free of a panel, and the event
channel's subscription, each answered with the kinds the Dart side casts to; and the events
of a monitor going and coming back."""

import os
import subprocess
import unittest

import harness
from harness import Host
from plugin_calls import call, reply_value, wait_replies

CHANNEL = "dev.leanflutter.plugins/screen_retriever"
EVENTS = "dev.leanflutter.plugins/screen_retriever_event"
RATIO = {"devicePixelRatio": 1.0}
HERE = os.path.dirname(os.path.abspath(__file__))
PANEL = 30  # height of the panel the test puts at the top of the screen


def panel():
    """A panel reserving the top PANEL rows of the screen (strut_panel.py), running until the
    returned process's standard input is closed."""
    proc = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "strut_panel.py"), str(PANEL)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    if proc.stdout.readline().strip() != "ready":
        raise AssertionError("the panel did not start (is python3-xlib installed?)")
    return proc


def stop(proc):
    proc.stdin.close()
    proc.wait(timeout=10)
    proc.stdout.close()


def root_work_area():
    out = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], capture_output=True,
                         text=True).stdout
    return out.split("=")[1].split(",")[:4] if "=" in out else []


class ScreenRetriever(unittest.TestCase):

    def test_cursor_displays_and_event_subscription(self):
        self.addCleanup(stop, panel())
        harness._poll("work area without the panel",
                      lambda: [int(v) for v in root_work_area()] == [0, PANEL, 1920, 1080 - PANEL],
                      10)
        subprocess.run(["xdotool", "mousemove", "300", "200"], check=True)
        display = {
            "id": "", "name": "screen", "size": {"width": 1920.0, "height": 1080.0},
            "visiblePosition": {"dx": 0.0, "dy": float(PANEL)},
            "visibleSize": {"width": 1920.0, "height": float(1080 - PANEL)},
            "scaleFactor": 1.0,
        }
        calls = [
            (CHANNEL, "getCursorScreenPoint", RATIO, ("ok", {"dx": 300.0, "dy": 200.0})),
            (CHANNEL, "getPrimaryDisplay", RATIO, ("ok", display)),
            (CHANNEL, "getAllDisplays", RATIO, ("ok", {"displays": [display]})),
            # Dart subscribes again each time its listeners come back, and never cancels.
            (EVENTS, "listen", None, ("ok", None)),
            (EVENTS, "listen", None, ("ok", None)),
            (EVENTS, "cancel", None, ("ok", None)),
        ]
        lines = []
        for channel, method, args, _ in calls:
            lines += [call(channel, method, args), "await"]
        with Host(scenario="\n".join(lines) + "\n") as host:
            got = wait_replies(host, len(calls))
            for n, (channel, method, args, expected) in enumerate(calls, start=1):
                reply = got[n]
                if method.endswith("Display") or method == "getAllDisplays":
                    # The output's name is the X server's; the rest is fixed.
                    shown = reply[1] if method == "getPrimaryDisplay" else reply[1]["displays"][0]
                    self.assertIsInstance(shown["name"], str)
                    shown["name"] = "screen"
                self.assertEqual(reply, expected, method)
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_monitor_going_and_coming_back(self):
        with Host(scenario=call(EVENTS, "listen") + "\nawait\n") as host:
            wait_replies(host, 1)
            host.window()
            switch = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "monitor_switch.py")],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            self.addCleanup(switch.wait, 10)
            self.addCleanup(switch.stdout.close)
            self.assertEqual(switch.stdout.readline().strip(), "off")
            host.wait_event("message", lambda m: m["channel"] == EVENTS)
            switch.stdin.write("\n")
            switch.stdin.close()
            self.assertEqual(switch.stdout.readline().strip(), "on")
            host.wait_event("message", lambda m: len(self.events(host)) == 2)
            self.assertEqual(self.events(host), [("ok", {"type": "display-removed"}),
                                                 ("ok", {"type": "display-added"})])
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    @staticmethod
    def events(host):
        # Each event is a success envelope, as the event channel's protocol has it.
        return [reply_value(m) for m in host.events("message") if m["channel"] == EVENTS]


if __name__ == "__main__":
    unittest.main()
