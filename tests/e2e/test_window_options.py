"""Each branch of main-window creation, read from outside with xprop and xwininfo: an
undecorated window, a maximised one, size limits with a placed always-on-top window, and an
invalid window mode."""

import os
import shutil
import subprocess
import tempfile
import unittest

import harness
from harness import Host, copy_bundle
from plugin_calls import call, replies

HOSTS = os.environ.get("FERROWIND_E2E_HOSTS", "")


def xwininfo(wid):
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True,
                         check=True).stdout
    return dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)


class WindowOptions(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="ferrowind-e2e-bundle-")
        cls.bundle = copy_bundle(cls.tmp)
        shutil.copy(os.path.join(HOSTS, "e2e_window_options_host"), cls.bundle)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_host(self, name, scenario=""):
        host = Host(scenario=scenario, bundle=self.bundle,
                    executable=os.path.join(self.bundle, "e2e_window_options_host"),
                    env={"FERROWIND_E2E_WINDOW": name})
        host.start()
        self.addCleanup(host.stop)
        return host

    def close(self, host):
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_undecorated_window_asks_for_no_decorations(self):
        host = self.run_host("undecorated")
        wid = host.window()
        # Motif hints: flags 0x2 (decorations given), decorations 0 (none).
        self.assertRegex(harness.xprop(wid, "_MOTIF_WM_HINTS"), r"= 0x2, 0x0,")
        self.close(host)

    def test_maximized_window_fills_the_screen(self):
        host = self.run_host("maximized")
        wid = host.window()
        harness._poll("maximised state", lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in
                      harness.xprop(wid, "_NET_WM_STATE"), 10)
        state = harness.xprop(wid, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", state)
        width, _ = harness.window_geometry(wid)
        self.assertGreater(width, 640)
        self.close(host)

    def test_limits_location_and_always_on_top(self):
        host = self.run_host("limits-placed-on-top")
        wid = host.window()
        # The limits are set just after the window appears.
        hints = harness._poll("size limits", lambda: (lambda h: h if "minimum size" in h
                              else None)(harness.xprop(wid, "WM_NORMAL_HINTS")), 10)
        self.assertIn("program specified minimum size: 300 by 200", hints)
        self.assertIn("program specified maximum size: 1000 by 900", hints)
        self.assertIn("_NET_WM_STATE_ABOVE", harness.xprop(wid, "_NET_WM_STATE"))
        info = xwininfo(wid)
        self.assertEqual((int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])),
                         (150, 90))
        self.close(host)

    def test_started_hidden_until_the_application_shows_it(self):
        wm = "window_manager"
        ratio = {"devicePixelRatio": 1.0}
        scenario = "\n".join([
            # Neither the first frame nor the wait for one shows a window started hidden.
            "frame", "sleep 2500",
            call(wm, "ensureInitialized"), "await",
            call(wm, "waitUntilReadyToShow"), "await",
            call(wm, "setBounds", dict(ratio, x=200.0, y=150.0, width=400.0, height=300.0,
                                       animate=False)), "await",
            # Whether the X server has the window mapped.
            call(wm, "isVisible"), "await",
            call(wm, "show", {"inactive": False}), "await",
            call(wm, "isVisible"), "await",
        ]) + "\n"
        host = self.run_host("start-hidden", scenario)
        host.wait_event("reply", lambda r: r["seq"] == 6, timeout=20)
        self.assertEqual([replies(host)[n] for n in (4, 6)], [("ok", False), ("ok", True)])
        # The lifecycle hears of the window when the application shows it, not before.
        hidden_until = host.wait_event("reply", lambda r: r["seq"] == 4)["t_ns"]
        lifecycle = host.wait_event("message", lambda m: m["channel"] == "flutter/lifecycle")
        self.assertGreater(lifecycle["t_ns"], hidden_until)
        wid = host.window()
        self.assertEqual(harness.window_geometry(wid), (400, 300))
        # The application's identity is the window's class.
        self.assertIn('"org.example.HiddenApp", "org.example.HiddenApp"',
                      harness.xprop(wid, "WM_CLASS"))
        self.close(host)

    def test_invalid_window_mode_stops_start_up(self):
        host = self.run_host("invalid-mode")
        self.assertEqual(host.wait(), 1)
        self.assertEqual(host.stdout, "invalid window mode flutter.windowMode\n")
        self.assertEqual(host.events("run"), [])


if __name__ == "__main__":
    unittest.main()
