"""The file chooser of the generated file_selector API through the real bundle, with the
requests written by hand in the generated message layout: through the desktop portal's
FileChooser when one runs (a stand-in of the test's own on a private session bus, answering
with chosen files), and through zenity (the stand-in command) when none does or when the
portal is too old for the request."""

import json
import os
import tempfile
import unittest

from harness import Host
from plugin_calls import Custom, FakeCommands, pigeon_replies, pigeon_send
from portal_bus import PrivateSessionBus

CHANNEL = "dev.flutter.pigeon.file_selector_linux.FileSelectorApi.showFileChooser"
OPEN, DIRECTORY, SAVE = 0, 1, 2
IMAGES = Custom(130, ["Images", ["*.png", "*.jpg"], ["image/png"]])


def request(action, groups=(), folder=None, name=None, label=None, multiple=None, create=None):
    return [Custom(129, action),
            Custom(131, [list(groups), folder, name, label, multiple, create])]


def wait_all(host, count, timeout=60):
    host.wait_event("reply", lambda r: len(pigeon_replies(host)) >= count, timeout=timeout)
    return pigeon_replies(host)


class FileSelector(unittest.TestCase):

    def run_requests(self, requests, env):
        lines = []
        for r in requests:
            lines += [pigeon_send(CHANNEL, r), "await"]
        host = Host(scenario="\n".join(lines) + "\n", env=env)
        host.start()
        self.addCleanup(host.stop)
        got = wait_all(host, len(requests))
        wid = host.window()
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
        return got, wid

    def test_portal_chooser(self):
        # (request, the portal's answer, the call it gets: method, title, options; the reply)
        cases = [
            (request(OPEN, multiple=False), {"response": 0, "uris": ["file:///tmp/a%20b.txt"]},
             ("OpenFile", "Open File", {"accept_label": "_Open", "modal": True,
                                        "multiple": False}),
             [["/tmp/a b.txt"]]),
            (request(OPEN, [IMAGES], folder="/srv/pictures", label="Pick", multiple=True),
             {"response": 0, "uris": ["file:///srv/pictures/1.png", "file:///srv/pictures/2.jpg"]},
             ("OpenFile", "Open File",
              {"accept_label": "Pick", "modal": True, "multiple": True,
               "filters": [["Images", [[0, "*.png"], [0, "*.jpg"], [1, "image/png"]]]],
               "current_filter": ["Images", [[0, "*.png"], [0, "*.jpg"], [1, "image/png"]]],
               "current_folder": "/srv/pictures"}),
             [["/srv/pictures/1.png", "/srv/pictures/2.jpg"]]),
            (request(DIRECTORY, multiple=False), {"response": 0, "uris": ["file:///srv"]},
             ("OpenFile", "Choose Directory", {"accept_label": "_Open", "modal": True,
                                               "multiple": False, "directory": True}),
             [["/srv"]]),
            (request(SAVE, folder="/tmp", name="notes.txt"),
             {"response": 0, "uris": ["file:///tmp/notes.txt"]},
             ("SaveFile", "Save File", {"accept_label": "_Save", "modal": True,
                                        "current_name": "notes.txt", "current_folder": "/tmp"}),
             [["/tmp/notes.txt"]]),
            # Cancelled, and ended otherwise: nothing chosen.
            (request(OPEN), {"response": 1}, ("OpenFile", "Open File", None), [[]]),
            (request(OPEN), {"response": 2}, ("OpenFile", "Open File", None), [[]]),
        ]
        tmp = tempfile.mkdtemp(prefix="ferrowind-portal-")
        log, answers = os.path.join(tmp, "calls.jsonl"), os.path.join(tmp, "answers.json")
        with open(answers, "w") as f:
            json.dump([answer for _, answer, _, _ in cases], f)
        bus = PrivateSessionBus(env={"FAKE_PORTAL_FILE_CHOOSER_VERSION": "4",
                                     "FAKE_PORTAL_LOG": log, "FAKE_PORTAL_ANSWERS": answers})
        self.addCleanup(bus.close)
        commands = FakeCommands()
        got, wid = self.run_requests(
            [r for r, _, _, _ in cases] + [[Custom(129, OPEN)]],
            commands.env(DBUS_SESSION_BUS_ADDRESS=bus.address))
        with open(log) as f:
            calls = [json.loads(line) for line in f]
        self.assertEqual(len(calls), len(cases))
        for n, ((_, _, (method, title, options), reply), made) in enumerate(zip(cases, calls), 1):
            self.assertEqual(made["interface"], "org.freedesktop.portal.FileChooser")
            self.assertEqual((made["method"], made["args"]), (method, ["x11:%x" % wid, title]))
            self.assertTrue(made["options"].pop("handle_token").startswith("ferrowind"))
            if options is not None:
                self.assertEqual(made["options"], options, n)
            self.assertEqual(got[n], reply, n)
        # A request of the wrong shape is refused as the package words it; no dialog.
        self.assertEqual(got[len(cases) + 1],
                         ["Bad Arguments", "Unable to create dialog from arguments", None])
        self.assertEqual(commands.calls("zenity"), [])

    def test_zenity_without_a_portal_chooser(self):
        # (request, zenity's answer, the arguments it gets after the title, the reply)
        cases = [
            (request(OPEN, [IMAGES], multiple=False), {"stdout": "/srv/a.png\n"},
             ["--file-filter=Images | *.png *.jpg"], [["/srv/a.png"]]),
            (request(OPEN, multiple=True), {"stdout": "/srv/a///srv/b c\n"},
             ["--multiple", "--separator=//"], [["/srv/a", "/srv/b c"]]),
            (request(DIRECTORY, folder="/srv"), {"stdout": "/srv/d\n"},
             ["--directory", "--filename=/srv/"], [["/srv/d"]]),
            (request(SAVE, folder="/tmp", name="notes.txt"), {"stdout": "/tmp/notes.txt\n"},
             ["--save", "--filename=/tmp/notes.txt"], [["/tmp/notes.txt"]]),
            (request(OPEN), {"status": 1}, [], [[]]),  # cancelled
        ]
        titles = {OPEN: "Open File", DIRECTORY: "Choose Directory", SAVE: "Save File"}
        # A portal runs, but without a file chooser.
        bus = PrivateSessionBus()
        self.addCleanup(bus.close)
        commands = FakeCommands({"zenity": [answer for _, answer, _, _ in cases]})
        got, wid = self.run_requests([r for r, _, _, _ in cases],
                                     commands.env(DBUS_SESSION_BUS_ADDRESS=bus.address))
        calls = commands.calls("zenity")
        self.assertEqual(len(calls), len(cases))
        for n, ((r, _, args, reply), made) in enumerate(zip(cases, calls), 1):
            self.assertEqual(made["args"], ["--file-selection",
                                            "--title=" + titles[r[0].value],
                                            "--attach=%d" % wid] + args, n)
            self.assertEqual(got[n], reply, n)

    def test_directory_with_an_old_portal_goes_to_zenity(self):
        tmp = tempfile.mkdtemp(prefix="ferrowind-portal-")
        log = os.path.join(tmp, "calls.jsonl")
        bus = PrivateSessionBus(env={"FAKE_PORTAL_FILE_CHOOSER_VERSION": "2",
                                     "FAKE_PORTAL_LOG": log})
        self.addCleanup(bus.close)
        commands = FakeCommands({"zenity": [{"stdout": "/srv\n"}]})
        got, _ = self.run_requests([request(DIRECTORY)],
                                   commands.env(DBUS_SESSION_BUS_ADDRESS=bus.address))
        self.assertEqual(got[1], [["/srv"]])
        self.assertIn("--directory", commands.calls("zenity")[0]["args"])
        self.assertFalse(os.path.exists(log))


if __name__ == "__main__":
    unittest.main()
