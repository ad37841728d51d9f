"""The window metrics the engine receives: size, pixel ratio from the monitor's physical size,
the one-time limit line, and the refresh after the window has come to rest from a move."""

import contextlib
import json
import os
import subprocess
import time
import unittest

from harness import Host

LIMIT_PREFIX = "ferrowind: calculated pixelRatio limited to a minimum of 1.0. metrics: "


@contextlib.contextmanager
def private_display(dpi, randr):
    """A bare Xvfb display (no window manager) of 1920x1080 at `dpi`; yields its name."""
    read_end, write_end = os.pipe()
    args = ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
            "-dpi", str(dpi), "-nolisten", "tcp", "-noreset", "+extension", "GLX"]
    if not randr:
        args += ["-extension", "RANDR"]
    proc = subprocess.Popen(args, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb gave no display number")
        yield ":" + number
    finally:
        proc.terminate()
        proc.wait(timeout=10)


def limit_lines(stdout):
    return [line for line in stdout.splitlines() if line.startswith(LIMIT_PREFIX)]


class PixelRatio(unittest.TestCase):

    def test_dense_display_sends_its_ratio(self):
        # Xvfb's RandR reports a 96-dpi physical size whatever -dpi says; without RandR the
        # core protocol's size follows -dpi: 1920 px at 240 dpi is 203 mm.
        with private_display(240, randr=False) as display, \
                Host(scenario="", env={"DISPLAY": display}) as host:
            metrics = host.wait_event("window_metrics")
            self.assertEqual((metrics["width"], metrics["height"]), (1366, 768))
            self.assertAlmostEqual(metrics["pixel_ratio"], 1920 / (203 / 25.4) / 160, places=9)
            self.assertGreater(metrics["pixel_ratio"], 1.0)
            self.assertEqual(limit_lines(host.stdout), [])

    def test_low_density_display_raised_to_one_and_reported_once(self):
        with Host(scenario="") as host:
            metrics = host.wait_event("window_metrics")
            self.assertEqual(metrics["pixel_ratio"], 1.0)
            host.wait_output(LIMIT_PREFIX)
            wid = host.window()
            # A move recomputes the ratio, below 1.0 again; it is not reported again.
            subprocess.run(["xdotool", "windowmove", str(wid), "40", "40"], check=True)
            host.wait_event("window_metrics", lambda r: len(host.events("window_metrics")) >= 2)
            lines = limit_lines(host.stdout)
            self.assertEqual(len(lines), 1, host.stdout)
            members = json.loads(lines[0][len(LIMIT_PREFIX):])
            self.assertEqual(list(members), ["dpi", "monitorWidthMm", "monitorWidthSc", "mscpi",
                                             "pixelRatio", "ppsc", "windowWidthPx",
                                             "windowWidthSc"])
            self.assertEqual(members["monitorWidthSc"], 1920)
            self.assertEqual((members["windowWidthPx"], members["windowWidthSc"]), (1366, 1366))
            self.assertEqual(members["ppsc"], 1)
            self.assertLess(members["pixelRatio"], 1.0)
            self.assertAlmostEqual(members["mscpi"],
                                   1920 / (members["monitorWidthMm"] / 25.4), places=9)
            self.assertAlmostEqual(members["pixelRatio"], members["dpi"] / 160, places=9)
            for r in host.events("window_metrics"):
                self.assertEqual(r["pixel_ratio"], 1.0)


class Displays(unittest.TestCase):
    """The monitors reach the engine before the first metrics, which name the window's."""

    def test_monitor_announced_before_the_metrics_that_name_it(self):
        with Host(scenario="") as host:
            host.wait_event("window_metrics")
            events = [e for e in host.events() if e["event"] in ("displays", "window_metrics")]
            self.assertEqual(events[0]["event"], "displays")
            announced = events[0]
            self.assertEqual(announced["update_type"], 0)
            self.assertEqual(len(announced["displays"]), 1)
            display = announced["displays"][0]
            # Xvfb's one RandR output: a real id, its own mode's size and rate.
            self.assertNotEqual(display["id"], 0)
            self.assertEqual((display["width"], display["height"]), (1920, 1080))
            self.assertGreater(display["refresh_rate"], 0)
            self.assertEqual(display["device_pixel_ratio"], 1.0)
            metrics = events[1]
            self.assertEqual(metrics["display_id"], display["id"])
            # One monitor that never changes: announced once.
            self.assertEqual(len(host.events("displays")), 1)
            self.assertEqual(host.events("violation"), [])
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)


class MoveRefresh(unittest.TestCase):

    def test_burst_of_moves_gives_one_refresh_after_the_last(self):
        with Host(scenario="") as host:
            host.wait_event("window_metrics")
            wid = str(host.window())
            subprocess.run(["xdotool", "windowmove", "--sync", wid, "10", "10"], check=True)
            host.wait_event("window_metrics", lambda r: len(host.events("window_metrics")) >= 2)
            time.sleep(0.5)  # let anything still on its way arrive before counting
            before = len(host.events("window_metrics"))

            started_ns = time.monotonic_ns()  # the engine clock is CLOCK_MONOTONIC too
            moves = []
            for i in range(1, 6):
                moves += ["windowmove", wid, str(10 + 20 * i), str(10 + 10 * i)]
            subprocess.run(["xdotool"] + moves, check=True)
            host.wait_event("window_metrics",
                            lambda r: len(host.events("window_metrics")) > before)
            time.sleep(0.5)
            after = host.events("window_metrics")[before:]
            self.assertEqual(len(after), 1, after)
            self.assertGreater(after[0]["t_ns"], started_ns)
            self.assertEqual((after[0]["width"], after[0]["height"], after[0]["pixel_ratio"]),
                             (1366, 768, 1.0))
            self.assertEqual(host.events("violation"), [])
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)


if __name__ == "__main__":
    unittest.main()
