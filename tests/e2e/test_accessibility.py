"""Screen readers, through a real accessibility bus: at-spi2-core's bus launcher and registry
in a private session bus, and a client of the library screen readers use (pyatspi, run by
atspi_client.py). The client finds the application's widgets with their roles, names and
places, presses the demo's button, hears announcements; semantics stay off while no reader
runs and follow the bus's screen reader switch."""

import json
import os
import subprocess
import time
import unittest

from harness import Host

CLIENT = os.path.join(os.path.dirname(__file__), "atspi_client.py")
# Debian's pyatspi is importable only by the system's interpreter.
SYSTEM_PYTHON = "/usr/bin/python3"
DEMO_TITLE = "Ferrowind demo"

# flags: isButton 8, hasEnabledState 64, isEnabled 128, isHeader 512, isTextField 16,
# isFocused 32, isFocusable 1 << 21; actions: tap 1, setSelection 1 << 11.
FORM = json.dumps([
    {"id": 0, "rect": [0, 0, 400, 300], "children": [1, 2, 3]},
    {"id": 1, "flags": 512, "label": "Settings", "rect": [0, 0, 200, 40],
     "transform": [1, 0, 20, 0, 1, 10, 0, 0, 1]},
    {"id": 2, "flags": 8 | 64 | 128, "actions": 1, "label": "Save", "hint": "Stores the form",
     "rect": [0, 0, 80, 30], "transform": [1, 0, 20, 0, 1, 60, 0, 0, 1]},
    {"id": 3, "flags": 16 | 32 | (1 << 21), "actions": 1 << 11, "label": "Name",
     "value": "Ada", "text_selection_base": 3, "text_selection_extent": 3,
     "rect": [0, 0, 80, 15], "transform": [2, 0, 100, 0, 2, 100, 0, 0, 1]},
], separators=(",", ":"))


# {"base": 1, "extent": 1} in the standard codec: a map of two entries, text keys, 32-bit
# integers.
SELECTION_AT_1 = ("0d02" + "0704" + b"base".hex() + "0301000000"
                  + "0706" + b"extent".hex() + "0301000000")


class SessionBus:
    """A private session bus for as long as the object is open (dbus-run-session ends the bus
    when its child, a `cat` waiting on our pipe, ends). The accessibility bus launcher is
    started by D-Bus activation on first use, as on a desktop."""

    def __init__(self):
        self.proc = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat'],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-run-session gave no bus address")

    def close(self):
        self.proc.stdout.close()
        self.proc.stdin.close()
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


BUS = None


def setUpModule():
    global BUS
    BUS = SessionBus()


def tearDownModule():
    BUS.close()


def client(*args, bus=None, timeout=60):
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=(bus or BUS).address)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    r = subprocess.run([SYSTEM_PYTHON, CLIENT] + [str(a) for a in args], env=env,
                       capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        raise AssertionError("atspi client %s failed:\n%s%s" % (args, r.stdout, r.stderr))
    return json.loads(r.stdout.splitlines()[-1])


def host_env(override, bus=None):
    env = {"DBUS_SESSION_BUS_ADDRESS": (bus or BUS).address, "AT_SPI_BUS_ADDRESS": None,
           "FERROWIND_ACCESSIBILITY": override}
    return env


def walk(tree):
    yield tree
    for child in tree["children"]:
        yield from walk(child)


def named(tree, name):
    return next(n for n in walk(tree) if n["name"] == name)


def window_origin(wid):
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True,
                         check=True).stdout
    fields = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


class ScreenReaderClient(unittest.TestCase):

    def test_the_tree_has_roles_names_states_and_places(self):
        # The host turns semantics on before it sends the settings, so the tree that follows
        # them is taken.
        scenario = "wait-message flutter/settings 10000\nsemantics %s\nframe\n" % FORM
        with Host(scenario=scenario, env=host_env("on")) as host:
            wid = host.window()
            host.wait_event("frame")
            app = client("tree", host.proc.pid)
            self.assertEqual(app["role"], "application")
            frame = app["children"][0]
            self.assertEqual(frame["role"], "frame")
            root = frame["children"][0]
            self.assertEqual([c["name"] for c in root["children"]], ["Settings", "Save", "Name"])

            heading, button, field = root["children"]
            self.assertEqual(heading["role"], "heading")
            self.assertEqual(button["role"], "push button")
            self.assertEqual(button["description"], "Stores the form")
            self.assertEqual(button["actions"], ["click"])
            self.assertIn("enabled", button["states"])
            self.assertIn("focusable", field["states"])
            self.assertEqual(field["role"], "entry")
            self.assertIn("focused", field["states"])
            self.assertIn("editable", field["states"])
            self.assertEqual(field["text"], "Ada")
            self.assertEqual(field["caret"], 3)
            self.assertEqual(field["actions"], [])  # setSelection is not a listed action

            # Places: the rect through its transform, plus where the window is.
            x, y, width, height = window_origin(wid)
            self.assertEqual(root["extents"], [x, y, 400, 300])
            self.assertEqual(heading["extents"], [x + 20, y + 10, 200, 40])
            self.assertEqual(button["extents"], [x + 20, y + 60, 80, 30])
            self.assertEqual(field["extents"], [x + 100, y + 100, 160, 30])
            self.assertEqual(frame["extents"], [x, y, width, height])

            # Grabbing the focus of a node without a focus action tells the application the
            # reader's focus moved there; an action the node does not offer is never sent.
            client("focus", host.proc.pid, "Save")
            action = host.wait_event("semantics_action", timeout=20)
            self.assertEqual((action["id"], action["action"]), (2, 1 << 15))
            # Moving the caret sends setSelection with {"base": 1, "extent": 1}.
            client("caret", host.proc.pid, "Name", 1)
            action = host.wait_event("semantics_action", lambda r: r["action"] == 1 << 11,
                                     timeout=20)
            self.assertEqual(action["id"], 3)
            self.assertEqual(action["hex"], SELECTION_AT_1)
            self.assertEqual(host.events("violation"), [])

    def test_heading_level_tooltip_and_identifier_reach_the_objects(self):
        # An engine with per-view semantics actions sends whole updates, which carry them.
        nodes = json.dumps([
            {"id": 0, "rect": [0, 0, 400, 300], "children": [1, 2]},
            {"id": 1, "label": "Account", "heading_level": 2, "identifier": "account-title",
             "rect": [0, 0, 200, 40]},
            {"id": 2, "flags": 8 | 64 | 128, "actions": 1, "label": "Sign out",
             "tooltip": "Ends the session on this computer", "rect": [0, 50, 80, 30]},
        ], separators=(",", ":"))
        scenario = "wait-message flutter/settings 10000\nsemantics %s\nframe\n" % nodes
        with Host(scenario=scenario, env=host_env("on")) as host:
            host.window()
            host.wait_event("frame")
            self.assertEqual(host.wait_event("run")["semantics_callbacks"], "update2")
            update = host.wait_event("semantics_update")
            self.assertEqual(update["nodes"][1]["heading_level"], 2)
            root = client("tree", host.proc.pid)["children"][0]["children"][0]
            heading, button = root["children"]
            self.assertEqual(heading["role"], "heading")
            self.assertEqual(heading["attributes"].get("level"), "2")
            self.assertEqual(heading["accessible_id"], "account-title")
            self.assertEqual(button["name"], "Sign out")
            self.assertEqual(button["description"], "Ends the session on this computer")
            self.assertNotIn("level", button["attributes"])
            # Actions go to the engine per view, for the implicit one.
            client("do", host.proc.pid, "Sign out", "click")
            action = host.wait_event("semantics_action", timeout=20)
            self.assertEqual((action["id"], action["action"], action["view_id"]), (2, 1, 0))
            self.assertEqual(host.events("violation"), [])

    def test_pressing_the_demo_button_counts_a_click(self):
        with Host(env=host_env("on")) as host:
            host.window(DEMO_TITLE, timeout=30)
            self.assertEqual(client("do", host.proc.pid, "Clicks: 0", "click"), {"done": True})
            action = host.wait_event("semantics_action", timeout=20)
            self.assertEqual(action["action"], 1)
            # The demo counted it and says so in the button's new name.
            deadline = time.monotonic() + 20
            while True:
                names = [n["name"] for n in walk(client("tree", host.proc.pid))]
                if "Clicks: 1" in names or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            self.assertIn("Clicks: 1", names)
            app = client("tree", host.proc.pid)
            button = next(n for n in walk(app) if n["name"] == "Clicks: 1")
            self.assertEqual(button["role"], "push button")
            # The frame carries the title the application gave its window.
            self.assertEqual(app["children"][0]["name"], DEMO_TITLE)
            self.assertEqual(host.events("violation"), [])
            # The application leaves the bus and the host ends as usual.
            host.close(DEMO_TITLE)
            self.assertEqual(host.wait(), 0)
            self.assertIn("ferrowind: closing application", host.stdout)

    def test_changes_reach_a_listener(self):
        form = json.loads(FORM)
        field = dict(form[3], value="Adam", text_selection_base=4, text_selection_extent=4)
        focused = dict(form[2], flags=form[2]["flags"] | 32)
        added = [dict(form[0], children=[1, 2, 3, 4]), focused, field,
                 {"id": 4, "label": "Saved", "rect": [0, 0, 50, 10]}]
        back = [form[0], form[2], form[3]]
        flip = "semantics %s\nsleep 300\nsemantics %s\nsleep 300\n" % (
            json.dumps(added, separators=(",", ":")), json.dumps(back, separators=(",", ":")))
        scenario = ("wait-message flutter/settings 10000\nsemantics %s\nsleep 1500\n" % FORM
                    + flip * 40)
        with Host(scenario=scenario, env=host_env("on")) as host:
            host.window()
            heard = client("events", host.proc.pid, 8, "object:children-changed",
                           "object:text-changed", "object:text-caret-moved",
                           "object:state-changed:focused")["heard"]
            kinds = {h["type"] for h in heard}
            for kind in ("object:children-changed:add", "object:children-changed:remove",
                         "object:text-changed:insert", "object:text-changed:delete",
                         "object:text-caret-moved", "object:state-changed:focused"):
                self.assertIn(kind, kinds)
            inserted = [h["detail"] for h in heard if h["type"] == "object:text-changed:insert"]
            self.assertIn("m", inserted)
            self.assertEqual(host.events("violation"), [])

    def test_the_frame_follows_the_window_focus(self):
        with Host(env=host_env("on")) as host:
            wid = host.window(DEMO_TITLE, timeout=30)
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            deadline = time.monotonic() + 20
            while True:
                frame = client("tree", host.proc.pid)["children"][0]
                if "active" in frame["states"] or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            self.assertIn("active", frame["states"])
            # With semantics on, the engine hears of accessible navigation.
            host.wait_event("accessibility_features", lambda e: e["features"] & 1)
            env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=BUS.address)
            env.pop("AT_SPI_BUS_ADDRESS", None)
            listener = subprocess.Popen(
                [SYSTEM_PYTHON, CLIENT, "events", str(host.proc.pid), "10", "window:activate",
                 "window:deactivate"],
                env=env, stdout=subprocess.PIPE, text=True)
            self.addCleanup(listener.kill)
            self.assertIn("listening", listener.stdout.readline())
            # Another window takes the focus, then the user comes back.
            other = subprocess.Popen(["xmessage", "-title", "elsewhere", "elsewhere"])
            self.addCleanup(other.kill)
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                    "^elsewhere$"], capture_output=True, text=True, timeout=20)
            subprocess.run(["xdotool", "windowactivate", "--sync", found.stdout.split()[0]],
                           check=True)
            time.sleep(0.5)
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            heard = json.loads(listener.communicate(timeout=30)[0].splitlines()[-1])["heard"]
            # The bridge starts listening with the first reader that does, and tells it the
            # window that was active already.
            self.assertEqual([h["type"] for h in heard],
                             ["window:activate", "window:deactivate", "window:activate"])

    def test_an_announcement_reaches_a_listener(self):
        announce = ('send flutter/accessibility stdmessage:{"type":"announce",'
                    '"data":{"message":"Saved","textDirection":1}}\nsleep 250\n')
        with Host(scenario="sleep 1000\n" + announce * 60, env=host_env("on")) as host:
            host.window()
            heard = client("listen", host.proc.pid, 8)["heard"]
            self.assertTrue(any("Saved" in h["detail"] for h in heard), heard)
            # The reply stays the encoded null.
            reply = host.wait_event("reply", lambda r: r["channel"] == "flutter/accessibility")
            self.assertEqual(reply["hex"], "00")


class SemanticsOnDemand(unittest.TestCase):

    def test_no_assistive_technology_no_semantics(self):
        # A session bus on which no reader ever started the accessibility bus, and no bus.
        quiet = SessionBus()
        self.addCleanup(quiet.close)
        for env in (host_env(None, quiet), {"DBUS_SESSION_BUS_ADDRESS": None}):
            with self.subTest(bus=env["DBUS_SESSION_BUS_ADDRESS"]):
                with Host(env=env) as host:
                    host.window(DEMO_TITLE, timeout=30)
                    host.wait_event("frame")
                    time.sleep(2)
                    self.assertEqual(host.events("semantics_enabled"), [])

    def test_the_screen_reader_switch_turns_semantics_on_and_off(self):
        client("status", "IsEnabled", "false")
        client("status", "ScreenReaderEnabled", "false")
        with Host(env=host_env(None)) as host:
            host.window(DEMO_TITLE, timeout=30)
            host.wait_event("frame")
            client("status", "ScreenReaderEnabled", "true")
            host.wait_event("semantics_enabled", lambda r: r["enabled"], timeout=20)
            # The demo's tree is on the bus now.
            named(client("tree", host.proc.pid), "Clicks: 0")
            # The bus launcher turns IsEnabled on with the screen reader and leaves it on; a
            # reader that goes away for good takes both down.
            client("status", "ScreenReaderEnabled", "false")
            client("status", "IsEnabled", "false")
            host.wait_event("semantics_enabled", lambda r: not r["enabled"], timeout=20)
            # Accessibility on without a screen reader (a magnifier, a switch device) wants
            # the tree too.
            client("status", "IsEnabled", "true")
            host.wait_event("semantics_enabled", lambda r: r["enabled"]
                            and r["t_ns"] > host.events("semantics_enabled")[1]["t_ns"],
                            timeout=20)
            self.assertEqual([r["enabled"] for r in host.events("semantics_enabled")],
                             [True, False, True])
            self.assertEqual(host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
