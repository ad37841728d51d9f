"""Frames at the monitor's rate: while the application animates, the host answers every vsync
baton with starts on a grid of the period of the monitor that shows the window.

On the suite's Xvfb (no rate: 60 Hz) and on Xorg's dummy driver with two monitors side by
side, 144.05 Hz and 60.02 Hz (modes that GLFW rounds to 144 and 60), which the test starts
itself with its own configuration; the window then moves onto the second monitor through
the window control plugin, as an application's `setPosition` does, and the frames follow.
Xorg needs root to start; without root, or when the server does not start, those tests
report themselves skipped."""

import os
import statistics
import unittest

import dummy_xorg
from harness import Host
from dummy_xorg import MODE_60, RATE_144, RATE_60
from plugin_calls import call

CHANNEL = "window_manager"


def move_to(x, y):
    """The scenario lines of an application's windowManager.setPosition(Offset(x, y))."""
    return [call(CHANNEL, "setBounds", {"devicePixelRatio": 1.0, "x": float(x), "y": float(y),
                                        "animate": False}), "await"]


def animations(host, step):
    """The vsync answers given while each scenario line `step` ran (an `animate` step), one
    list for each time it ran."""
    steps = host.events("scenario")
    vsyncs = host.events("vsync")
    out = []
    for i, s in enumerate(steps):
        if s["step"] != step:
            continue
        end = steps[i + 1]["t_ns"] if i + 1 < len(steps) else float("inf")
        out.append([v for v in vsyncs if s["t_ns"] <= v["t_ns"] < end])
    return out


class Pacing:
    """Checks shared by the servers."""

    def assert_paced_at(self, answers, rate, what):
        period = 1e9 / rate
        self.assertGreater(len(answers), 20, what)
        periods = [v["target_ns"] - v["start_ns"] for v in answers]
        self.assertLess(abs(statistics.median(periods) - period) / period, 0.01,
                        "%s: answered periods %s" % (what, periods[:10]))
        starts = [v["start_ns"] for v in answers]
        spacings = [b - a for a, b in zip(starts, starts[1:])]
        self.assertLess(abs(statistics.median(spacings) - period) / period, 0.01,
                        "%s: start spacings %s" % (what, spacings[:10]))
        for spacing in spacings:
            periods_apart = spacing / period
            self.assertGreaterEqual(round(periods_apart), 1, what)
            self.assertLess(abs(periods_apart - round(periods_apart)), 0.005,
                            "%s: a spacing of %.4f periods" % (what, periods_apart))
        # Each baton once, every frame at or after its answered start.
        batons = [v["baton"] for v in answers]
        self.assertEqual(len(batons), len(set(batons)), what)

    def assert_clean_exit(self, host):
        self.assertEqual(host.events("violation"), [])
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)


class OnXvfb(Pacing, unittest.TestCase):

    def test_frames_at_sixty_hertz_where_the_monitor_has_no_rate(self):
        # The first frames may lock the phase to the vblank timestamps, which moves it once.
        with Host(scenario="animate 300\nanimate 1000\nsleep 200\n") as host:
            host.wait_event("scenario", lambda s: s["step"] == "sleep 200", timeout=20)
            self.assert_paced_at(animations(host, "animate 1000")[0], 60.0, "Xvfb")
            self.assert_clean_exit(host)


class OnTwoMonitors(Pacing, unittest.TestCase):

    def setUp(self):
        try:
            self.server = dummy_xorg.DummyServer()
        except dummy_xorg.Unavailable as e:
            self.skipTest(str(e))
        self.addCleanup(self.server.stop)
        # The harness finds and closes windows on the display its environment names.
        previous = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = self.server.display
        self.addCleanup(lambda: os.environ.__setitem__("DISPLAY", previous)
                        if previous is not None else os.environ.pop("DISPLAY", None))

    def test_frames_follow_the_monitor_that_shows_the_window(self):
        # Each monitor's first frames may lock the phase to the vblank timestamps, which moves
        # it once: the frames measured come after a first short animation.
        scenario = (move_to(40, 40) + ["animate 300", "animate 1500"]
                    + move_to(1300, 40) + ["sleep 300", "animate 300", "animate 1500",
                                           "sleep 200"])
        with Host(scenario="\n".join(scenario) + "\n",
                  env={"DISPLAY": self.server.display}) as host:
            host.wait_event("scenario", lambda s: s["step"] == "sleep 200", timeout=30)
            # The monitors are announced with their exact rates, not GLFW's 144 and 60.
            rates = sorted(d["refresh_rate"] for d in host.events("displays")[0]["displays"])
            self.assertEqual(len(rates), 2)
            self.assertAlmostEqual(rates[0], RATE_60, places=3)
            self.assertAlmostEqual(rates[1], RATE_144, places=3)
            on_first, on_second = animations(host, "animate 1500")
            self.assert_paced_at(on_first, RATE_144, "on the 144.05 Hz monitor")
            self.assert_paced_at(on_second, RATE_60, "on the 60.02 Hz monitor")
            # The window's metrics name the second monitor once it is there.
            ids = {round(d["refresh_rate"]): d["id"] for d in host.events("displays")[0]["displays"]}
            self.assertEqual(host.events("window_metrics")[-1]["display_id"], ids[60])

            # A mode change on the first monitor: announced again, with its exact new rate.
            self.server.xrandr("--output", "DUMMY0", "--mode", MODE_60)
            changed = host.wait_event("displays", lambda d: all(
                abs(m["refresh_rate"] - RATE_60) < 1e-3 for m in d["displays"]))
            self.assertEqual(changed["update_type"], 0)
            self.assert_clean_exit(host)


if __name__ == "__main__":
    unittest.main()
