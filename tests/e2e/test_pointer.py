"""Mouse input as the engine receives it, driven by real X input through xdotool."""

import subprocess
import unittest

from harness import Host

ADD, REMOVE, HOVER, DOWN, MOVE, UP = 4, 5, 6, 2, 3, 1


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def window_origin(wid):
    """Screen position of the window's drawing area."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(wid)],
                         capture_output=True, text=True, check=True).stdout
    fields = dict(line.split("=", 1) for line in out.split())
    return int(fields["X"]), int(fields["Y"])


class PointerInput(unittest.TestCase):
    """One run of the host; each step waits for the events its input produces."""

    def setUp(self):
        self.host = Host(scenario="")
        self.host.start()
        self.addCleanup(self.host.stop)
        self.host.wait_event("window_metrics")
        self.wid = self.host.window()
        xdotool("windowactivate", "--sync", self.wid)

    def pointer_events(self):
        return self.host.events("pointer")

    def wait_pointer_count(self, count, timeout=10):
        self.host.wait_event("pointer", lambda r: len(self.pointer_events()) >= count,
                             timeout=timeout)

    def act(self, *xdotool_args, expect):
        """Runs one xdotool command and returns the `expect` pointer events that follow it."""
        before = len(self.pointer_events())
        xdotool(*xdotool_args)
        self.wait_pointer_count(before + expect)
        return self.pointer_events()[before:]

    @staticmethod
    def phases_and_buttons(events):
        return [(e["phase"], e["buttons"]) for e in events]

    def test_enter_click_drag_scroll_and_leave(self):
        # Entering (or first moving, when the window appeared under the pointer) adds the
        # pointer and then hovers at the same place.
        xdotool("mousemove", "--window", self.wid, 100, 50)
        self.wait_pointer_count(2)
        first = self.pointer_events()[:2]
        self.assertEqual([e["phase"] for e in first], [ADD, HOVER])
        self.assertEqual((first[0]["x"], first[0]["y"]), (first[1]["x"], first[1]["y"]))
        self.host.wait_event("pointer", lambda r: (r["x"], r["y"]) == (100, 50))
        self.assertEqual({e["phase"] for e in self.pointer_events()[2:]} - {HOVER}, set())

        moved = self.act("mousemove", "--window", self.wid, 120, 60, expect=1)
        self.assertEqual([(e["phase"], e["x"], e["y"]) for e in moved], [(HOVER, 120, 60)])

        click = self.act("click", 1, expect=3)
        self.assertEqual(self.phases_and_buttons(click), [(DOWN, 1), (MOVE, 1), (UP, 0)])
        self.assertEqual({(e["x"], e["y"]) for e in click}, {(120, 60)})

        both = self.act("mousedown", 1, "mousedown", 3, "mouseup", 1, "mouseup", 3, expect=6)
        self.assertEqual(self.phases_and_buttons(both),
                         [(DOWN, 1), (MOVE, 3), (MOVE, 3), (MOVE, 2), (MOVE, 2), (UP, 0)])

        # Wheel down: one notch becomes a scroll signal of +100 in the current (hover) phase.
        wheel = self.act("click", 5, expect=1)
        self.assertEqual([(e["phase"], e["signal_kind"], e["scroll_delta_x"],
                           e["scroll_delta_y"], e["buttons"]) for e in wheel],
                         [(HOVER, 1, 0, 100, 0)])

        # During a drag the wheel carries the move phase and the buttons held.
        self.act("mousedown", 1, expect=1)
        drag_wheel = self.act("click", 4, expect=1)
        self.assertEqual([(e["phase"], e["signal_kind"], e["scroll_delta_y"], e["buttons"])
                          for e in drag_wheel], [(MOVE, 1, -100, 1)])
        self.act("mouseup", 1, expect=2)

        # Leaving with no button held: hover, then remove, at the place where the pointer left.
        x, y = window_origin(self.wid)
        before = len(self.pointer_events())
        xdotool("mousemove", x + 1366 + 100, y + 768 + 100)
        self.host.wait_event("pointer", lambda r: r["phase"] == REMOVE)
        left = self.pointer_events()[before:]
        self.assertEqual([e["phase"] for e in left][-2:], [HOVER, REMOVE])
        self.assertEqual((left[-2]["x"], left[-2]["y"]), (left[-1]["x"], left[-1]["y"]))

        # Coming back adds it again.
        xdotool("mousemove", "--window", self.wid, 10, 10)
        self.host.wait_event("pointer", lambda r: r["phase"] == ADD and
                             sum(e["phase"] == ADD for e in self.pointer_events()) == 2)
        self.assertEqual(self.host.events("violation"), [])
        self.host.close()
        self.assertEqual(self.host.wait(), 0, self.host.stdout + self.host.stderr)


if __name__ == "__main__":
    unittest.main()
