"""The real screen reader: Orca in a private session bus with the real accessibility bus,
heard through its debug log (every phrase it speaks is a "SPEECH OUTPUT:" line there). It
names the window and the focused field when the host starts, echoes typed keys, keeps its
own command keys from the application, follows focus moves and announces the window again
when the user comes back to it.

Orca keeps its settings under a private home and configuration directories (it turns the
desktop's accessibility settings on). Its debug file is written through a pseudo-terminal,
for which Python buffers by line, so the test reads what Orca says as it says it."""

import fcntl
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import tty
import unittest

from harness import Host
from test_accessibility import FORM, SessionBus

DEMO_TITLE = "Ferrowind demo"
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'")
# Orca's "say all" on the desktop keyboard layout: a command key it consumes. X keycode 86,
# USB usage 0x70057.
SAY_ALL_KEYCODE = 86
# Debian's GTK bindings are importable only by the system's interpreter.
SYSTEM_PYTHON = "/usr/bin/python3"
# Another application's window, accessible through GTK's own bridge.
OTHER_WINDOW = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="elsewhere")
window.add(Gtk.Button(label="Somewhere else"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""
SAY_ALL_PHYSICAL = 0x70057


class Orca:
    """Orca running on `bus`, its home, configuration and data in a private directory."""

    def __init__(self, bus):
        self.home = tempfile.mkdtemp(prefix="ferrowind-orca-")
        runtime = os.path.join(self.home, "run")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, HOME=self.home, DBUS_SESSION_BUS_ADDRESS=bus.address,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_RUNTIME_DIR=runtime)
        self.env.pop("AT_SPI_BUS_ADDRESS", None)
        # The test holds the terminal open too: with no one holding it, reading it fails
        # until Orca opens it.
        master, slave = os.openpty()
        tty.setraw(slave)
        self._master, self._slave = master, slave
        self._lines = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.proc = subprocess.Popen(["orca", "--debug-file", os.ttyname(slave)], env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:  # every writer has closed the terminal
                return
            if not chunk:
                return
            pending += chunk
            *lines, pending = pending.split(b"\n")
            with self._lock:
                self._lines.extend(line.decode("utf-8", "replace") for line in lines)

    def log(self):
        with self._lock:
            return list(self._lines)

    def spoken(self):
        """Every phrase spoken so far, in order."""
        return [m.group(1).strip() for line in self.log() for m in [SPOKEN.search(line)] if m]

    def wait_log(self, what, predicate, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            found = predicate(self.log())
            if found:
                return found
            if self.proc.poll() is not None:
                raise AssertionError("Orca ended while waiting for %s" % what)
            if time.monotonic() > deadline:
                raise AssertionError("Orca never logged %s; it said %r" % (what, self.spoken()))
            time.sleep(0.05)

    def wait_spoken(self, phrases, after=0, timeout=30):
        """Waits until `phrases` have been spoken in this order (others may come between),
        from the `after`-th phrase on; returns the position after the last one."""
        def found(_):
            spoken = self.spoken()
            at = after
            for phrase in phrases:
                at = next((i + 1 for i in range(at, len(spoken)) if spoken[i] == phrase), None)
                if at is None:
                    return None
            return at
        return self.wait_log("the phrases %r" % (phrases,), found, timeout)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        os.close(self._slave)
        self._reader.join(timeout=5)
        os.close(self._master)
        shutil.rmtree(self.home, ignore_errors=True)


class OrcaHearsTheHost(unittest.TestCase):

    def setUp(self):
        # Orca refuses to start while another Orca of the same user runs anywhere on the
        # machine: runs of this test in other builds take turns.
        lock = open(os.path.join(tempfile.gettempdir(), "ferrowind-e2e-orca.lock"), "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX)
        self.bus = SessionBus()
        self.addCleanup(self.bus.close)
        self.orca = Orca(self.bus)
        self.addCleanup(self.orca.close)
        # Its listeners are registered with the accessibility registry from here on.
        self.orca.wait_log("its start", lambda log: any("ORCA: Starting ATSPI registry" in line
                                                        for line in log))

    def host(self, override=None, **kwargs):
        env = {"DBUS_SESSION_BUS_ADDRESS": self.bus.address, "AT_SPI_BUS_ADDRESS": None,
               "FERROWIND_ACCESSIBILITY": override}
        return Host(env=env, **kwargs)

    def test_the_window_the_field_and_the_keys(self):
        with self.host() as host:
            wid = host.window(DEMO_TITLE, timeout=30)
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            # At start: the window, then the focused field.
            at = self.orca.wait_spoken([DEMO_TITLE + " frame.", "Text field entry."])

            # Typed keys are echoed, and the application gets them.
            subprocess.run(["xdotool", "type", "--delay", "100", "hi"], check=True)
            at = self.orca.wait_spoken(["h", "i"], after=at)
            host.wait_event("keydata", lambda r: r["character"] == "i", timeout=20)

            # Orca's own command goes no further; the key after it reaches the application,
            # so the command's key has been decided by then.
            subprocess.run(["xdotool", "key", "KP_Add", "x"], check=True)
            host.wait_event("keydata", lambda r: r["character"] == "x", timeout=20)
            self.orca.wait_log("the command's key consumed", lambda log: any(
                "CONSUME ATSPI_KEY_PRESSED_EVENT" in line and "(%d)" % SAY_ALL_KEYCODE in line
                for line in log))
            self.assertEqual([r for r in host.events("keydata")
                              if r["physical"] == SAY_ALL_PHYSICAL], [])
            raw = [r["text"] for r in host.events("message")
                   if r["channel"] == "flutter/keyevent"]
            self.assertFalse(any('"scanCode":%d' % SAY_ALL_KEYCODE in t for t in raw), raw)
            # The field's text changed by typing reached Orca as typing.
            self.orca.wait_log("the typed text", lambda log: any(
                "object:text-changed:insert" in line for line in log))

            # Away to another accessible window (GTK's, which Orca announces) and back: the
            # window and its field again.
            # (The window manager may give it the focus as soon as it shows.)
            at = len(self.orca.spoken())
            other = subprocess.Popen([SYSTEM_PYTHON, "-c", OTHER_WINDOW], env=self.orca.env)
            self.addCleanup(other.wait)
            self.addCleanup(other.kill)
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                    "^elsewhere$"], capture_output=True, text=True, timeout=20)
            subprocess.run(["xdotool", "windowactivate", "--sync", found.stdout.split()[0]],
                           check=True)
            at = self.orca.wait_spoken(["elsewhere frame."], after=at)
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            self.orca.wait_spoken([DEMO_TITLE + " frame.", "Text field entry."], after=at)
            self.assertEqual(host.events("violation"), [])

    def test_the_first_focus_and_a_focus_move_are_announced(self):
        # As a current framework does, nothing has the focus at first. The first key message
        # the application hears focuses the field, the next one moves the focus on to the
        # button.
        unfocused = json.loads(FORM)
        unfocused[3]["flags"] &= ~32
        moved = [{"id": 2, "flags": 8 | 64 | 128 | 32 | (1 << 21), "actions": 1, "label": "Save",
                  "rect": [0, 0, 80, 30], "transform": [1, 0, 20, 0, 1, 60, 0, 0, 1]},
                 {"id": 3, "flags": 16 | (1 << 21), "actions": 1 << 11, "label": "Name",
                  "value": "Ada", "text_selection_base": 3, "text_selection_extent": 3,
                  "rect": [0, 0, 80, 15], "transform": [2, 0, 100, 0, 2, 100, 0, 0, 1]}]
        compact = lambda nodes: json.dumps(nodes, separators=(",", ":"))
        scenario = ("wait-message flutter/settings 10000\nsemantics %s\nframe\n"
                    "wait-message flutter/keyevent 60000\nsemantics %s\nframe\n"
                    "wait-message flutter/keyevent 60000\nsemantics %s\nframe\n"
                    % (compact(unfocused), FORM, compact(moved)))
        # Semantics on from the start, so that the scenario's first tree is taken.
        with self.host(override="on", scenario=scenario) as host:
            wid = host.window()
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            at = self.orca.wait_spoken(["Loading.. frame."])

            def waiting_for_a_key(n):
                # The scenario counts the messages from the step's start: a key sent before
                # it would not count.
                return host.wait_event("scenario", lambda r: r["step"].startswith(
                    "wait-message flutter/keyevent") and len([
                        e for e in host.events("scenario")
                        if e["step"].startswith("wait-message flutter/keyevent")]) >= n,
                    timeout=30)
            # A key's press and its release are one message each.
            waiting_for_a_key(1)
            self.addCleanup(subprocess.run, ["xdotool", "keyup", "Shift_L"])
            subprocess.run(["xdotool", "keydown", "Shift_L"], check=True)
            at = self.orca.wait_spoken(["Name entry."], after=at)
            waiting_for_a_key(2)
            subprocess.run(["xdotool", "keyup", "Shift_L"], check=True)
            self.orca.wait_spoken(["Save push button."], after=at)
            self.assertEqual(host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
