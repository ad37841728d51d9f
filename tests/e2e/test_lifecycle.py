"""The lifecycle states as current frameworks read them: resumed once the window is shown,
inactive and resumed as the keyboard focus leaves and comes back, paused while minimised,
detached when the window closes, each change once; and the view focus events beside them."""

import subprocess
import unittest

from harness import Host

LIFECYCLE = "flutter/lifecycle"


def activate(wid):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)


class Lifecycle(unittest.TestCase):

    def states(self, host):
        return [m["text"] for m in host.events("message") if m["channel"] == LIFECYCLE]

    def after(self, host, action, state):
        """Does `action`, then waits for `state` among the states sent since."""
        seen = len(self.states(host))
        action()
        host.wait_event("message", lambda m: state in self.states(host)[seen:], timeout=20)

    def test_focus_minimise_and_close(self):
        with Host(scenario="") as host:
            wid = host.window()
            host.wait_event("message", lambda m: m["channel"] == LIFECYCLE)
            self.assertEqual(self.states(host)[0], "AppLifecycleState.resumed")
            activate(wid)

            # Another window takes the focus (the window manager may give it at once), then
            # the user comes back.
            def elsewhere():
                other = subprocess.Popen(["xmessage", "-title", "elsewhere", "elsewhere"])
                self.addCleanup(other.kill)
                found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                        "^elsewhere$"], capture_output=True, text=True,
                                       timeout=20)
                activate(found.stdout.split()[0])
            self.after(host, elsewhere, "AppLifecycleState.inactive")
            self.after(host, lambda: activate(wid), "AppLifecycleState.resumed")

            self.after(host, lambda: subprocess.run(
                ["xdotool", "windowminimize", "--sync", str(wid)], check=True),
                "AppLifecycleState.paused")
            self.after(host, lambda: activate(wid), "AppLifecycleState.resumed")

            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            states = self.states(host)
            self.assertEqual(states[-1], "AppLifecycleState.detached")
            self.assertEqual(states.count("AppLifecycleState.detached"), 1)
            for earlier, later in zip(states, states[1:]):
                self.assertNotEqual(earlier, later, states)
            # Detached reaches the application before the engine shuts down.
            names = [e["event"] for e in host.events()]
            last_lifecycle = max(i for i, e in enumerate(host.events())
                                 if e["event"] == "message" and e["channel"] == LIFECYCLE)
            self.assertLess(last_lifecycle, names.index("shutdown"))
            # The engine takes view focus events too: lost once, regained, never repeated.
            focus = [e["state"] for e in host.events("view_focus")]
            self.assertIn(0, focus)
            self.assertIn(1, focus)
            for earlier, later in zip(focus, focus[1:]):
                self.assertNotEqual(earlier, later, focus)
            self.assertEqual(host.events("violation"), [])


class FocusLeavingTheView(unittest.TestCase):

    def test_focus_moved_out_of_the_view_comes_back_from_the_same_side(self):
        # The framework asks to move the focus out (Tab past the last widget, Shift+Tab
        # before the first) now and then, whenever the window happens to have the focus.
        steps = "sleep 200\nfocus-out forward\nsleep 200\nfocus-out backward\n"
        with Host(scenario=steps * 40) as host:
            self.assertTrue(host.wait_event("run")["view_focus_change_request_callback"])
            wid = host.window()
            activate(wid)
            requests = lambda: host.events("view_focus_change_request")
            for direction in (1, 2):
                # The view is the window's only one: it is focused again, from that side.
                answer = host.wait_event("view_focus", lambda e, d=direction: e["direction"] == d,
                                         timeout=20)
                self.assertEqual((answer["view_id"], answer["state"]), (0, 1))
                self.assertTrue(any(r["direction"] == direction and r["t_ns"] < answer["t_ns"]
                                    for r in requests()))
            # The keyboard focus stays with the window.
            active = subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                    text=True, check=True).stdout.strip()
            self.assertEqual(int(active), wid)
            self.assertEqual(host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
