"""The URL launcher plugin through the real bundle: what the application gets back, what the
started command receives, and that the host collects every command it started."""

import os
import time
import unittest

from harness import Host
from plugin_calls import FakeCommands, call, replies, wait_replies

CHANNEL = "plugins.flutter.io/url_launcher"
AWKWARD_URL = "https://a.example/x y?q=\"1\";rm -rf ~;'2' $(id) `id`"
WEBVIEW_LINE = "ferrowind-desktop/plugins/url_launcher: WebView aren't supported on desktop.\n"


def host_zombies(pid):
    """Children of `pid` that have ended but were not collected."""
    zombies = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        if fields[0] == "Z" and int(fields[1]) == pid:
            zombies.append(int(entry))
    return zombies


class UrlLauncher(unittest.TestCase):

    # (call, expected reply); each call is awaited before the next is sent.
    CALLS = [
        (("canLaunch", {"url": ""}), ("ok", False)),
        (("canLaunch", {"url": "not a url at all"}), ("ok", True)),
        (("launch", {"url": ""}), ("error", "error", "url is empty", None)),
        (("launch", {"url": AWKWARD_URL, "useWebView": False}), ("ok", None)),
        (("launch", {"url": "-x", "useWebView": False}), ("ok", None)),
        (("launch", {"url": "https://b.example/", "useWebView": True}), ("ok", None)),
        (("closeWebView", None), ("ok", None)),
    ] + [(("launch", {"url": "https://ten.example/%d" % i, "useWebView": False}), ("ok", None))
         for i in range(10)]

    # Arguments of the wrong shape: logged by the channel, answered with the fault as an
    # error, the host goes on.
    BROKEN = [
        (("launch", {"url": 5, "useWebView": False}), "argument \"url\" is int32, not string"),
        (("canLaunch", "https://not.a.map/"), "arguments are string, not map"),
        (("launch", {"url": "https://c.example/"}), "argument \"useWebView\" is missing"),
    ]

    def test_methods_commands_and_reaping(self):
        commands = FakeCommands()
        lines = []
        for (method, value), _ in self.CALLS:
            lines += [call(CHANNEL, method, value), "await"]
        for (method, value), _ in self.BROKEN:
            lines.append(call(CHANNEL, method, value))
        lines.append(call(CHANNEL, "canLaunch", {"url": "after the broken calls"}))
        with Host(scenario="\n".join(lines) + "\n", env=commands.env()) as host:
            got = wait_replies(host, len(self.CALLS))
            for n, (request, expected) in enumerate(self.CALLS, start=1):
                self.assertEqual(got[n], expected, request)

            last = len(self.CALLS) + len(self.BROKEN) + 1
            got = wait_replies(host, last)
            self.assertEqual(got[last], ("ok", True))
            for n, (_, description) in enumerate(self.BROKEN, start=len(self.CALLS) + 1):
                self.assertEqual(got[n], ("error", "error", description, None))
            for (method, _), description in self.BROKEN:
                host.wait_output("ferrowind: recovered from panic while handling call for method "
                                 "'%s' on channel '%s': %s\n" % (method, CHANNEL, description))
            # Each is followed by its stack trace on standard error (written in one piece once
            # it is complete); the host is closed only after the last one.
            self.wait_for(lambda: host.stderr.count("0# ") >= len(self.BROKEN))
            self.assertEqual(set(replies(host)), set(range(1, last + 1)))

            # The reply does not wait for the command, so records may come later and in any
            # order.
            expected = [[AWKWARD_URL], ["-x"], ["https://b.example/"]] + [
                ["https://ten.example/%d" % i] for i in range(10)]
            self.wait_for(lambda: len(commands.calls("xdg-open")) >= len(expected))
            self.assertEqual(sorted(c["args"] for c in commands.calls("xdg-open")), sorted(expected))
            self.assertEqual(host.stdout.count(WEBVIEW_LINE), 1)

            # Every started command has ended; none is left for the host to collect.
            self.wait_for(lambda: len(commands.calls("xdg-open", phase="end")) == len(expected))
            self.wait_for(lambda: host_zombies(host.proc.pid) == [])

            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])

    def test_reply_does_not_wait_for_the_command(self):
        commands = FakeCommands()
        release = os.path.join(commands.dir, "release")
        with open(commands.answers, "w") as f:
            f.write('{"xdg-open": [{"wait_for": "%s"}]}' % release)
        scenario = call(CHANNEL, "launch", {"url": "https://slow.example/", "useWebView": False})
        with Host(scenario=scenario + "\n", env=commands.env()) as host:
            self.assertEqual(wait_replies(host, 1)[1], ("ok", None))
            self.wait_for(lambda: commands.calls("xdg-open"))
            self.assertEqual(commands.calls("xdg-open", phase="end"), [])  # still running

            open(release, "w").close()
            self.wait_for(lambda: commands.calls("xdg-open", phase="end"))
            self.wait_for(lambda: host_zombies(host.proc.pid) == [])
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def wait_for(self, predicate, timeout=30):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                self.fail("condition not met within %d s" % timeout)
            time.sleep(0.05)


if __name__ == "__main__":
    unittest.main()
