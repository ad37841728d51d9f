"""The desktop's scale as the application receives it: the pixel ratio from Xft.dpi in the root
window's resources or from a running settings manager (xsettingsd), a window whose physical
size is its logical size times that, the same logical size kept when the scale changes while
the host runs, and wheel notches in physical pixels."""

import os
import re
import signal
import struct
import subprocess
import tempfile
import time
import unittest

import harness
from harness import private_host
from plugin_calls import call, wait_replies

# The window options host's window: 640 by 480 logical pixels.
LOGICAL = (640, 480)
HOVER = 6


def set_resources(text):
    # -nocpp: the text is taken as it is, with no preprocessor run over it.
    subprocess.run(["xrdb", "-nocpp", "-load", "-"], input=text, text=True, check=True)


def remove_resources():
    subprocess.run(["xrdb", "-remove"], check=True)


# python3-xlib is installed for the system's Python.
_OWNER = """
from Xlib import display
d = display.Display()
owner = d.get_selection_owner(d.intern_atom("_XSETTINGS_S0"))
print(owner if isinstance(owner, int) else owner.id)
"""


def settings_owner():
    """The window id of the settings manager of screen 0; 0 when none runs."""
    out = subprocess.run(["/usr/bin/python3", "-c", _OWNER], capture_output=True, text=True,
                         check=True).stdout
    return int(out)


def xsettings_integers(values):
    """A settings property holding integer settings, least significant byte first."""
    body = b""
    for name, value in values.items():
        n = name.encode()
        body += struct.pack("<BxH", 0, len(n)) + n + b"\0" * (-len(n) % 4)
        body += struct.pack("<Ii", 0, value)
    return struct.pack("<B3xII", 0, 1, len(values)) + body


class FakeManager:
    """tests/e2e/fake_settings_manager.py: a manager that writes the bytes it is given."""

    def __init__(self, testcase):
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__),
                                              "fake_settings_manager.py")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        testcase.addCleanup(self.stop)
        testcase.assertEqual(self.proc.stdout.readline().strip(), "ready")

    def set(self, data):
        self.proc.stdin.write(data.hex() + "\n")
        self.proc.stdin.flush()
        assert self.proc.stdout.readline().strip() == "set"

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        self.proc.stdout.close()


class SettingsManager:
    """xsettingsd with a configuration of our own, which `write` replaces and reloads."""

    def __init__(self, testcase, config):
        self.dir = tempfile.mkdtemp(prefix="ferrowind-xsettings-")
        self.path = os.path.join(self.dir, "xsettingsd.conf")
        self._write(config)
        self.proc = subprocess.Popen(["xsettingsd", "-c", self.path],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        testcase.addCleanup(self.stop)
        harness._poll("the settings manager's selection", lambda: settings_owner() != 0, 10)

    def _write(self, config):
        with open(self.path, "w") as f:
            f.write(config)

    def write(self, config):
        self._write(config)
        self.proc.send_signal(signal.SIGHUP)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        harness._poll("the selection's release", lambda: settings_owner() == 0, 10)


def size_limits(wid):
    """The window's minimum and maximum size from its normal hints, in screen coordinates."""
    hints = harness.xprop(wid, "WM_NORMAL_HINTS")
    sizes = {}
    for kind in ("minimum", "maximum"):
        match = re.search(r"program specified %s size: (\d+) by (\d+)" % kind, hints)
        sizes[kind] = (int(match[1]), int(match[2])) if match else None
    return sizes["minimum"], sizes["maximum"]


class DesktopScale(unittest.TestCase):

    def setUp(self):
        remove_resources()
        self.addCleanup(remove_resources)

    def start(self, window="", scenario=""):
        host = private_host(self, "e2e_window_options_host",
                            scenario=scenario, env={"FERROWIND_E2E_WINDOW": window})
        host.start()
        self.addCleanup(host.stop)
        return host

    def metrics_with(self, host, ratio, size, since=0):
        """The first window metrics of `ratio` and `size` from the `since`th on."""
        def found():
            return next((r for r in host.events("window_metrics")[since:]
                         if r["pixel_ratio"] == ratio and (r["width"], r["height"]) == size),
                        None)
        return harness._poll("window metrics %s at %s" % (size, ratio), found, 10)

    def assert_window_size(self, host, size):
        wid = host.window()
        harness._poll("window size %s" % (size,),
                      lambda: harness.window_geometry(wid) == size, 10)

    def wheel_notch(self, host):
        """The scroll signal of one notch down over the window."""
        wid = host.window()
        subprocess.run(["xdotool", "mousemove", "--window", str(wid), "50", "40"], check=True)
        host.wait_event("pointer")
        before = len(host.events("pointer"))
        subprocess.run(["xdotool", "click", "5"], check=True)

        def notch():
            return next((r for r in host.events("pointer")[before:] if r["signal_kind"] == 1),
                        None)
        return harness._poll("a scroll signal", notch, 10)

    def test_resources_scale_at_start_and_while_running(self):
        set_resources("Xft.dpi:\t144\n")
        host = self.start()
        first = host.wait_event("window_metrics")
        self.assertEqual((first["pixel_ratio"], first["width"], first["height"]),
                         (1.5, 960, 720))
        announced = host.events("displays")
        self.assertEqual([d["device_pixel_ratio"] for d in announced[0]["displays"]], [1.5])
        self.assert_window_size(host, (960, 720))

        # A notch scrolls 100 logical pixels: 150 physical ones at 1.5.
        notch = self.wheel_notch(host)
        self.assertEqual((notch["phase"], notch["scroll_delta_x"], notch["scroll_delta_y"]),
                         (HOVER, 0, 150))

        set_resources("Xft.dpi:\t192\n")
        self.metrics_with(host, 2.0, (1280, 960))
        self.assert_window_size(host, (1280, 960))
        again = host.wait_event("displays", lambda r: r["displays"][0]["device_pixel_ratio"] == 2.0)
        self.assertEqual(again["update_type"], 0)
        # Every metrics sent since the change carries the new ratio.
        ratios = [r["pixel_ratio"] for r in host.events("window_metrics")]
        self.assertEqual(ratios[ratios.index(2.0):], [2.0] * (len(ratios) - ratios.index(2.0)))
        self.assertEqual(self.wheel_notch(host)["scroll_delta_y"], 200)

        self.assertEqual(host.events("violation"), [])
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_settings_manager_wins_over_resources_and_is_followed(self):
        set_resources("Xft.dpi:\t96\n")
        manager = SettingsManager(self, "Xft/DPI 147456\n")
        host = self.start()
        first = host.wait_event("window_metrics")
        self.assertEqual((first["pixel_ratio"], first["width"], first["height"]),
                         (1.5, 960, 720))

        # As a desktop at 200 % writes it: the factor, and the resolution without it.
        manager.write("Gdk/WindowScalingFactor 2\nGdk/UnscaledDPI 98304\nXft/DPI 196608\n")
        self.metrics_with(host, 2.0, (1280, 960))
        self.assert_window_size(host, (1280, 960))

        # Without a manager the resources hold again.
        since = len(host.events("window_metrics"))
        manager.stop()
        self.metrics_with(host, 1.0, LOGICAL, since)
        self.assert_window_size(host, LOGICAL)
        self.assertEqual(host.events("violation"), [])
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_a_manager_that_starts_late_and_writes_bad_bytes(self):
        set_resources("Xft.dpi:\t144\n")
        host = self.start()
        self.metrics_with(host, 1.5, (960, 720))
        manager = FakeManager(self)
        # One setting announced, none there: the manager states nothing, the resources hold.
        manager.set(struct.pack("<B3xII", 0, 1, 1))
        host.wait_output("ferrowind: malformed XSETTINGS data: setting 0 runs past the end at "
                         "byte 12: the XSETTINGS manager's settings ignored\n")
        manager.set(xsettings_integers({"Xft/DPI": 196608}))
        self.metrics_with(host, 2.0, (1280, 960))
        since = len(host.events("window_metrics"))
        manager.stop()
        self.metrics_with(host, 1.5, (960, 720), since)
        self.assert_window_size(host, (960, 720))
        self.assertEqual(host.events("violation"), [])
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def assert_limits_and_size(self, host, limits, size):
        """The window's normal hints hold `limits` and the window has `size`, both in screen
        coordinates, once the change has arrived."""
        wid = host.window()
        harness._poll("size limits %s" % (limits,), lambda: size_limits(wid) == limits, 10)
        self.assert_window_size(host, size)

    def test_size_limits_follow_the_scale(self):
        """The start's limits, then window control's, are logical pixels: each change of the
        scale applies them again before the window is resized to keep its logical size, so
        that neither a maximum (a larger scale) nor a minimum (a smaller one) holds the
        window back."""
        cases = [
            # (window control's minimum and maximum or None, the limits in logical pixels)
            (None, ((600, 450), (700, 500))),
            (((620, 460), (660, 490)), ((620, 460), (660, 490))),
        ]
        for control, logical in cases:
            with self.subTest(control=control):
                set_resources("Xft.dpi:\t144\n")
                scenario = ""
                if control:
                    ratio = {"devicePixelRatio": 1.5}
                    (min_w, min_h), (max_w, max_h) = control
                    scenario = "\n".join([
                        call("window_manager", "setMinimumSize",
                             dict(ratio, width=float(min_w), height=float(min_h))), "await",
                        call("window_manager", "setMaximumSize",
                             dict(ratio, width=float(max_w), height=float(max_h))), "await",
                    ]) + "\n"
                host = self.start("limits-window-control", scenario)
                if control:
                    wait_replies(host, 2)

                def screen(scale):
                    return tuple((round(w * scale), round(h * scale)) for w, h in logical)
                for dpi, scale in ((144, 1.5), (192, 2.0), (96, 1.0)):
                    set_resources("Xft.dpi:\t%d\n" % dpi)
                    self.assert_limits_and_size(
                        host, screen(scale), (round(LOGICAL[0] * scale), round(LOGICAL[1] * scale)))
                    self.metrics_with(host, scale, (round(LOGICAL[0] * scale),
                                                    round(LOGICAL[1] * scale)))
                self.assertEqual(host.events("violation"), [])
                host.close()
                self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_maximized_window_keeps_its_size(self):
        set_resources("Xft.dpi:\t96\n")
        host = self.start("maximized")
        wid = host.window()
        harness._poll("maximised state", lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in
                      harness.xprop(wid, "_NET_WM_STATE"), 10)
        size = harness.window_geometry(wid)
        self.metrics_with(host, 1.0, size)
        # The window manager decides a maximised window's size: only the ratio changes.
        set_resources("Xft.dpi:\t192\n")
        self.metrics_with(host, 2.0, size)
        time.sleep(0.5)
        self.assertEqual(harness.window_geometry(wid), size)
        self.assertIn("_NET_WM_STATE_MAXIMIZED_HORZ", harness.xprop(wid, "_NET_WM_STATE"))
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_forced_ratio_wins(self):
        set_resources("Xft.dpi:\t144\n")
        host = self.start("forced-ratio")
        first = host.wait_event("window_metrics")
        # The window still has the desktop's size; only the ratio is the application's own.
        self.assertEqual((first["pixel_ratio"], first["width"], first["height"]),
                         (1.25, 960, 720))
        self.assertEqual(host.events("displays")[0]["displays"][0]["device_pixel_ratio"], 1.25)

        set_resources("Xft.dpi:\t192\n")
        time.sleep(0.5)  # the change reaches the host, which must leave the window alone
        wid = host.window()
        count = len(host.events("window_metrics"))
        subprocess.run(["xdotool", "windowmove", "--sync", str(wid), "30", "30"], check=True)
        moved = host.wait_event("window_metrics",
                                lambda r: len(host.events("window_metrics")) > count)
        self.assertEqual((moved["pixel_ratio"], moved["width"], moved["height"]),
                         (1.25, 960, 720))
        self.assertEqual(len(host.events("displays")), 1)
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_no_desktop_scale_leaves_the_ratio_to_the_monitor(self):
        # A manager that states no scale, and resources without Xft.dpi.
        set_resources("Xft.antialias:\t1\n")
        SettingsManager(self, "Net/ThemeName \"Adwaita\"\n")
        host = self.start()
        first = host.wait_event("window_metrics")
        # Xvfb's monitor is below 160 dpi: the computed ratio is raised to 1.0.
        self.assertEqual((first["pixel_ratio"], first["width"], first["height"]),
                         (1.0, 640, 480))
        self.assertEqual(self.wheel_notch(host)["scroll_delta_y"], 100)
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)


if __name__ == "__main__":
    unittest.main()
