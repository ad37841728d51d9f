"""The URL launcher of the generated url_launcher API through the real bundle: whether a URL
can be opened (the desktop's default applications, set up by the test in a private data
directory), and opening it through the desktop portal's OpenURI (a stand-in of the test's
own on a private session bus) or, for file: URLs and without a portal, the URL command."""

import json
import os
import tempfile
import unittest

from harness import Host
from plugin_calls import FakeCommands, pigeon_replies, pigeon_send
from portal_bus import PrivateSessionBus

API = "dev.flutter.pigeon.url_launcher_linux.UrlLauncherApi."
CAN, LAUNCH = API + "canLaunchUrl", API + "launchUrl"

DESKTOP_FILE = """[Desktop Entry]
Type=Application
Name=Browser
Exec=true %u
MimeType=x-scheme-handler/https;text/plain;
"""


def desktop_data(into):
    """XDG data directories in which one application opens https: links and text files."""
    home = os.path.join(into, "data")
    apps = os.path.join(home, "applications")
    os.makedirs(apps)
    with open(os.path.join(apps, "browser.desktop"), "w") as f:
        f.write(DESKTOP_FILE)
    with open(os.path.join(apps, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=browser.desktop\n"
                "text/plain=browser.desktop\n")
    empty = os.path.join(into, "none")
    os.makedirs(empty)
    return {"XDG_DATA_HOME": home, "XDG_DATA_DIRS": empty}


class UrlLauncherLinux(unittest.TestCase):

    def run_calls(self, calls, env):
        lines = []
        for channel, url in calls:
            lines += [pigeon_send(channel, [url]), "await"]
        host = Host(scenario="\n".join(lines) + "\n", env=env)
        host.start()
        self.addCleanup(host.stop)
        host.wait_event("reply", lambda r: len(pigeon_replies(host)) >= len(calls), timeout=60)
        wid = host.window()
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
        return pigeon_replies(host), wid

    def test_can_launch_and_launch_through_the_portal(self):
        tmp = tempfile.mkdtemp(prefix="ferrowind-urls-")
        text_file = os.path.join(tmp, "notes.txt")
        with open(text_file, "w") as f:
            f.write("notes\n")
        log, answers = os.path.join(tmp, "portal.jsonl"), os.path.join(tmp, "answers.json")
        with open(answers, "w") as f:
            json.dump([{"response": 0}, {"response": 2}], f)
        bus = PrivateSessionBus(env={"FAKE_PORTAL_OPEN_URI": "1", "FAKE_PORTAL_LOG": log,
                                     "FAKE_PORTAL_ANSWERS": answers})
        self.addCleanup(bus.close)
        commands = FakeCommands()
        env = commands.env(DBUS_SESSION_BUS_ADDRESS=bus.address, **desktop_data(tmp))
        calls = [
            ((CAN, "https://a.example/"), [True]),
            ((CAN, "nothandled://x"), [False]),
            ((CAN, "no scheme at all"), [False]),
            ((CAN, "file://" + text_file), [True]),
            ((LAUNCH, "https://b.example/x y"), [None]),
            ((LAUNCH, "https://refused.example/"), ["the desktop portal could not open the URI"]),
            # The portal refuses file: URIs: the URL command opens them.
            ((LAUNCH, "file://" + text_file), [None]),
        ]
        got, wid = self.run_calls([c for c, _ in calls], env)
        for n, (request, reply) in enumerate(calls, start=1):
            self.assertEqual(got[n], reply, request)
        with open(log) as f:
            made = [json.loads(line) for line in f]
        self.assertEqual([(m["interface"], m["method"], m["args"]) for m in made], [
            ("org.freedesktop.portal.OpenURI", "OpenURI", ["x11:%x" % wid, "https://b.example/x y"]),
            ("org.freedesktop.portal.OpenURI", "OpenURI", ["x11:%x" % wid, "https://refused.example/"]),
        ])
        self.assertEqual([c["args"] for c in commands.calls("xdg-open")], [["file://" + text_file]])

    def test_launch_without_a_portal(self):
        # No portal on the session bus: the URL command; and when that cannot be found, its
        # error comes back as the reply's text.
        bus = PrivateSessionBus()
        self.addCleanup(bus.close)
        commands = FakeCommands()
        got, _ = self.run_calls([(LAUNCH, "https://c.example/")],
                                commands.env(DBUS_SESSION_BUS_ADDRESS=bus.address))
        self.assertEqual(got[1], [None])
        self.assertEqual([c["args"] for c in commands.calls("xdg-open")], [["https://c.example/"]])

        missing = FakeCommands(on_path=False)
        got, _ = self.run_calls([(LAUNCH, "https://d.example/")], missing.env())
        self.assertEqual(len(got[1]), 1)
        self.assertIn("xdg-open", got[1][0])


if __name__ == "__main__":
    unittest.main()
