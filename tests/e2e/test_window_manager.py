"""The window control plugin ("window_manager") through the real bundle: the answers the
application gets, the window's real state read from the X server and the window manager,
the events sent back, close interception and the pointer after a window manager drag."""

import os
import subprocess
import time
import unittest

import harness
from harness import Host
from plugin_calls import call, method_call, replies, reply_value, wait_replies

CHANNEL = "window_manager"
RATIO = {"devicePixelRatio": 1.0}
PHASE_UP, PHASE_DOWN = 1, 2


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=True,
                          capture_output=True, text=True).stdout


def frame_origin(wid):
    """The top-left corner of the window manager's frame around `wid`, on the root window."""
    info = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True,
                          check=True).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    extents = harness.xprop(wid, "_NET_FRAME_EXTENTS").split("=")[1]
    left, _, top, _ = (int(v) for v in extents.split(","))
    return (int(fields["Absolute upper-left X"]) - left, int(fields["Absolute upper-left Y"]) - top)


# The application draws its first frame and waits until the window is on screen, which the
# lifecycle tells it.
FIRST_FRAME_SHOWN = ["frame", "wait-message flutter/lifecycle 10000"]


def wm_replies(host):
    """The decoded replies to the calls on the window control channel, by send number."""
    return {r["seq"]: reply_value(r) for r in host.events("reply") if r["channel"] == CHANNEL}


def events(host):
    return [method_call(r)[1]["eventName"] for r in host.events("message")
            if r["channel"] == CHANNEL]


class WindowManager(unittest.TestCase):

    # (method, arguments, expected reply), each awaited before the next. Kinds matter: the
    # Dart side casts bounds and opacity to double and the title bar height to int.
    CALLS = [
        ("ensureInitialized", None, ("ok", True)),
        ("waitUntilReadyToShow", None, ("ok", True)),
        ("setBounds", dict(RATIO, x=100.0, y=80.0, width=500.0, height=400.0, animate=False),
         ("ok", True)),
        ("getBounds", RATIO, ("ok", {"x": 100.0, "y": 80.0, "width": 500.0, "height": 400.0})),
        ("setMinimumSize", dict(RATIO, width=300.0, height=200.0), ("ok", True)),
        ("setMaximumSize", dict(RATIO, width=-1.0, height=-1.0), ("ok", True)),
        ("isResizable", None, ("ok", True)),
        ("setAlwaysOnTop", {"isAlwaysOnTop": True}, ("ok", True)),
        ("isAlwaysOnTop", None, ("ok", True)),
        ("setSkipTaskbar", {"isSkipTaskbar": True}, ("ok", True)),
        ("isSkipTaskbar", None, ("ok", True)),
        ("setOpacity", {"opacity": 0.5}, ("ok", True)),
        ("getOpacity", None, ("ok", 0.5)),
        ("setTitle", {"title": "Controlled"}, ("ok", True)),
        ("getTitle", None, ("ok", "Controlled")),
        ("setMinimizable", {"isMinimizable": False}, ("ok", None)),
        ("isMaximizable", None, ("ok", False)),
        ("setMaximizable", {"isMaximizable": True}, ("ok", None)),
        ("isMinimizable", None, ("ok", True)),
        ("setClosable", {"isClosable": False}, ("ok", True)),
        ("isClosable", None, ("ok", False)),
        ("isDockable", None, ("ok", False)),
        ("isDocked", None, ("ok", None)),
        ("blur", None, ("ok", True)),
        ("popUpWindowMenu", {}, ("ok", 1.0)),
        ("grabKeyboard", None, ("ok", True)),
        ("grabKeyboard", None, ("error", "GDK_GRAB_FAILED", "The keyboard is grabbed already.",
                                None)),
        ("ungrabKeyboard", None, ("ok", True)),
        ("isVisible", None, ("ok", True)),
        ("isPreventClose", None, ("ok", False)),
        # A file that cannot be read or decoded is a false, not an error.
        ("setIcon", {"iconPath": os.path.join(harness.BUNDLE, "assets", "icon.png")}, ("ok", True)),
        ("setIcon", {"iconPath": "/nonexistent/icon.png"}, ("ok", False)),
        ("setIcon", {"iconPath": os.path.join(harness.BUNDLE, "icudtl.dat")}, ("ok", False)),
        # Not implemented on Linux: the Dart side gets a missing-plugin exception.
        ("getId", None, ("empty",)),
        ("setHasShadow", {"hasShadow": True}, ("empty",)),
    ]

    def test_methods_answer_and_the_window_follows(self):
        # The window appears with the application's first frame; keyboard grabs need it on
        # screen.
        lines = list(FIRST_FRAME_SHOWN)
        for method, args, _ in self.CALLS:
            lines += [call(CHANNEL, method, args), "await"]
        with Host(scenario="\n".join(lines) + "\n") as host:
            got = wait_replies(host, len(self.CALLS))
            for n, (method, args, expected) in enumerate(self.CALLS, start=1):
                self.assertEqual(got[n], expected, (method, args))

            wid = host.window("Controlled")
            self.assertEqual(harness.window_geometry(wid), (500, 400))
            harness._poll("frame at 100, 80", lambda: frame_origin(wid) == (100, 80), 10)
            state = harness.xprop(wid, "_NET_WM_STATE")
            self.assertIn("_NET_WM_STATE_ABOVE", state)
            self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", state)
            # Motif hints: decorations and functions given; all functions but close; all
            # decorations.
            self.assertRegex(harness.xprop(wid, "_MOTIF_WM_HINTS"), r"= 0x3, 0x21, 0x1,")
            self.assertRegex(harness.xprop(wid, "_NET_WM_WINDOW_OPACITY"), r"= 2147483647")
            self.assertIn("_NET_WM_WINDOW_TYPE_NORMAL", harness.xprop(wid, "_NET_WM_WINDOW_TYPE"))
            self.assertIn("resize", events(host))
            self.assertIn("move", events(host))
            self.assertEqual(host.events("violation"), [])
            # The close button is gone from the frame, yet the window manager's close request
            # still closes the window.
            host.close("Controlled")
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_state_changes_are_sent_as_events_whoever_makes_them(self):
        # Hidden once it is on screen, which it is from its first frame on.
        scenario = "\n".join(FIRST_FRAME_SHOWN + [
            call(CHANNEL, "ensureInitialized"), "await",
            call(CHANNEL, "hide"), "await",
            call(CHANNEL, "isVisible"), "await",
            call(CHANNEL, "show", {"inactive": False}), "await",
            call(CHANNEL, "maximize", {"vertically": False}), "await",
            # The test presses a key once the window is maximised: a state the window manager
            # left at once would be gone before the window's state is read.
            "wait-message flutter/keyevent 30000",
            call(CHANNEL, "unmaximize"), "await",
            call(CHANNEL, "setFullScreen", {"isFullScreen": True}), "await",
            call(CHANNEL, "setTitleBarStyle", {"titleBarStyle": "hidden",
                                               "windowButtonVisibility": True}), "await",
            call(CHANNEL, "getTitleBarHeight"), "await",
        ]) + "\n"
        with Host(scenario=scenario) as host:
            harness._poll("maximize", lambda: "maximize" in events(host), 20)
            wid = host.window()
            xdotool("windowactivate", "--sync", wid)
            xdotool("key", "a")
            host.wait_event("message", lambda r: r["channel"] == CHANNEL and
                            "enter-full-screen" in events(host), timeout=20)
            self.assertIn("_NET_WM_STATE_FULLSCREEN", harness.xprop(wid, "_NET_WM_STATE"))
            host.wait_event("reply", lambda r: r["seq"] == 9)
            self.assertEqual([replies(host)[n] for n in (3, 9)], [("ok", False), ("ok", 0)])
            # Motif hints: decorations given, none.
            self.assertRegex(harness.xprop(wid, "_MOTIF_WM_HINTS"), r"= 0x2, 0x0, 0x0,")
            # The user leaves full screen and minimises through the window manager.
            subprocess.run(["wmctrl", "-i", "-r", hex(wid), "-b", "remove,fullscreen"], check=True)
            harness._poll("leave-full-screen", lambda: "leave-full-screen" in events(host), 10)
            xdotool("windowminimize", wid)
            harness._poll("minimize", lambda: "minimize" in events(host), 10)
            names = [e for e in events(host) if e not in ("move", "resize", "focus", "blur")]
            self.assertEqual(names[:7], ["hide", "show", "maximize", "unmaximize",
                                         "enter-full-screen", "leave-full-screen", "minimize"])

    def test_close_is_decided_by_the_prevent_close_flag(self):
        scenario = "\n".join([
            # The application is ready to be asked, yet window control decides alone.
            "send flutter/platform jsonmethod:System.initializationComplete",
            call(CHANNEL, "setPreventClose", {"isPreventClose": True}), "await",
            # The test presses a key once the window has stayed open.
            "wait-message flutter/keyevent 30000",
            call(CHANNEL, "isPreventClose"), "await",
            call(CHANNEL, "destroy"), "await",
        ]) + "\n"
        with Host(scenario=scenario) as host:
            wid = host.window()
            host.wait_event("reply", lambda r: r["seq"] == 2)
            host.close()
            harness._poll("close event", lambda: "close" in events(host), 10)
            self.assertEqual(host.window(), wid)  # still there
            xdotool("windowactivate", "--sync", wid)
            xdotool("key", "a")
            host.wait_event("reply", lambda r: r["seq"] == 3, timeout=30)
            self.assertEqual(wm_replies(host)[3], ("ok", True))
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            # Two close events: the window manager's request (kept open), then destroy.
            self.assertEqual([e for e in events(host) if e == "close"], ["close", "close"])
            self.assertNotIn("System.requestAppExit",
                             "".join(r.get("text", "") for r in host.events("message")))

    def test_pointer_is_released_after_a_window_manager_drag(self):
        scenario = "\n".join([
            call(CHANNEL, "ensureInitialized"), "await",
            # The test presses a key while it holds the button down.
            "wait-message flutter/keyevent 30000",
            call(CHANNEL, "startDragging"), "await",
        ]) + "\n"
        with Host(scenario=scenario) as host:
            wid = host.window()
            host.wait_event("reply", lambda r: r["seq"] == 1)
            xdotool("mousemove", "--window", wid, 200, 150)
            host.wait_event("pointer", lambda r: True)
            xdotool("mousedown", 1)
            host.wait_event("pointer", lambda r: r["phase"] == PHASE_DOWN)
            xdotool("key", "a")
            host.wait_event("reply", lambda r: r["seq"] == 2, timeout=30)
            start = frame_origin(wid)
            # The window manager moves the window with the pointer and takes the release.
            for step in range(1, 6):
                xdotool("mousemove_relative", "--", 20, 10)
                time.sleep(0.05)
            xdotool("mouseup", 1)
            harness._poll("window moved", lambda: frame_origin(wid) != start, 10)
            xdotool("mousemove_relative", "--", 1, 1)
            up = host.wait_event("pointer", lambda r: r["phase"] == PHASE_UP, timeout=10)
            self.assertEqual(up["buttons"], 0)
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
