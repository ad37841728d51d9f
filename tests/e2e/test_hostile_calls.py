"""Calls a buggy or hostile application sends, through the real bundle: each followed by a
good call. Every call is answered, the host keeps running, the stand-in sees no violation
(and a sanitizer build reports nothing)."""

import os
import tempfile
import unittest

import harness
from plugin_calls import Custom, _Reader, call, pigeon_send, reply_value

WINDOW = "window_manager"
CHOOSER = "dev.flutter.pigeon.file_selector_linux.FileSelectorApi.showFileChooser"
URLS = "plugins.flutter.io/url_launcher"
RATIO = {"devicePixelRatio": 1.0}
GOOD = (call(WINDOW, "isPreventClose"), ("ok", False))


def chooser(label):
    return [Custom(129, 0), Custom(131, [[], None, None, label, None, None])]


def raw(channel, data):
    return "send %s hex:%s" % (channel, data.hex())


class HostileCalls(unittest.TestCase):

    def test_every_hostile_call_is_answered_and_the_host_goes_on(self):
        empty = tempfile.mkdtemp(prefix="ferrowind-hostile-")
        self.addCleanup(os.rmdir, empty)
        # (scenario line, the reply it must get). The window's limits come first and stay, so
        # that the window manager keeps the window small whatever size is asked for, and the
        # frames drawn meanwhile stay cheap (the largest window has its own test).
        hostile = [
            (call(WINDOW, "setMaximumSize", dict(RATIO, width=800.0, height=600.0)), ("ok", True)),
            # Sizes and positions past what X holds (one would end the host with BadValue).
            (call(WINDOW, "setBounds", dict(RATIO, x=1e300, y=-1e300, width=65536.0,
                                            height=1e300)), ("ok", True)),
            (call(WINDOW, "setMinimumSize", dict(RATIO, width=1e300, height=65536.0)),
             ("ok", True)),
            (call(WINDOW, "setMinimumSize", dict(RATIO, width=0.0, height=0.0)), ("ok", True)),
            # Files that never end or are no file.
            (call(WINDOW, "setIcon", {"iconPath": "/dev/zero"}),
             ("error", "invalid-argument", "the icon /dev/zero is not a regular file", None)),
            (call(WINDOW, "setIcon", {"iconPath": empty}),
             ("error", "invalid-argument", "the icon %s is not a regular file" % empty, None)),
            # Method calls that do not decode: the empty answer ("not implemented").
            ("send %s hex:ff" % WINDOW, ("empty",)),
            ("send %s hex:" % WINDOW, ("empty",)),
            ("send %s hex:0300000000" % WINDOW, ("empty",)),
            ("send %s hex:0703616263%s00" % (WINDOW, "0c01" * 600), ("empty",)),
            # A handler that throws on arguments of the wrong shape: its error.
            (call(URLS, "launch", {"url": 5, "useWebView": False}),
             ("error", "error", "argument \"url\" is int32, not string", None)),
        ]
        pigeon = [
            # Custom type bytes nested far past the limit (the stack's end, before).
            (raw(CHOOSER, b"\x0c\x01" + b"\x81" * 20000 + b"\x00"),
             ["bad-request", "values nested deeper than 512", None]),
            # Texts that are not UTF-8 would reach GLib's text variants.
            (pigeon_send(CHOOSER, chooser(b"caf\xe9")),
             ["invalid-argument", "options field 3 (the accept label) is not UTF-8", None]),
        ]
        lines, expected = [], {}
        for line, reply in hostile:
            lines += [line, GOOD[0]]
            expected[len(lines) - 1] = reply
            expected[len(lines)] = GOOD[1]
        pigeon_at = {}
        for line, reply in pigeon:
            lines += [line, GOOD[0]]
            pigeon_at[len(lines) - 1] = reply
            expected[len(lines)] = GOOD[1]
        bounds_at = len(lines) + 1
        lines.append(call(WINDOW, "getBounds", RATIO))

        with harness.Host(scenario="\n".join(lines) + "\n") as host:
            host.wait_event("reply", lambda r: len(host.events("reply")) >= len(lines),
                            timeout=120)
            got = {r["seq"]: r for r in host.events("reply")}
            self.assertEqual(sorted(got), list(range(1, len(lines) + 1)))
            for seq, reply in expected.items():
                self.assertEqual(reply_value(got[seq]), reply, lines[seq - 1][:120])
            for seq, reply in pigeon_at.items():
                self.assertEqual(_Reader(bytes.fromhex(got[seq]["hex"])).value(), reply,
                                 lines[seq - 1][:120])
            # The bounds asked for are reported as X could take them.
            _, bounds = reply_value(got[bounds_at])
            self.assertLessEqual(bounds["width"], 32767.0)
            self.assertLessEqual(bounds["height"], 32767.0)
            self.assertGreaterEqual(bounds["width"], 1.0)

            self.assertIsNone(host.proc.poll(), "the host ended")
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])
            self.assertNotIn("X Window System error", host.stderr)
            self.assertNotIn("CRITICAL", host.stdout + host.stderr)

    def test_a_window_grown_to_the_largest_is_drawn_and_the_host_goes_on(self):
        # No maximum, and a minimum past everything: the window manager grows the window as
        # far as the host lets it. At X's largest size presenting its frame aborted the host.
        huge = dict(RATIO, width=1e300, height=1e300)
        lines = [
            call(WINDOW, "setMinimumSize", huge),
            call(WINDOW, "setBounds", dict(huge, x=0.0, y=0.0)),
            call(WINDOW, "getBounds", RATIO),
            # Its "move" and "resize" events, which come with the grown size's metrics: the
            # frame and the good call come once the window is grown (on a loaded machine a
            # later "resize" may come; each wait ends after 3 s at most).
        ] + ["wait-message %s 3000" % WINDOW] * 4 + [
            "frame",
            GOOD[0],
        ]
        with harness.Host(scenario="\n".join(lines) + "\n") as host:
            # Every frame of the grown window is 1 GiB in the software renderer: few are drawn.
            host.wait_event("frame", lambda f: f["width"] > 10000, timeout=60)
            host.wait_event("reply", lambda r: len(host.events("reply")) >= 4, timeout=60)
            got = [reply_value(r) for r in host.events("reply")]
            self.assertEqual(got[:2], [("ok", True), ("ok", True)])
            _, bounds = got[2]
            # Held within what the GL draws (16384 with Mesa), answered as it was applied.
            self.assertEqual((bounds["width"], bounds["height"]), (16384.0, 16384.0))
            self.assertEqual(got[3], GOOD[1])
            frames = host.events("frame")
            self.assertEqual(max((f["width"], f["height"]) for f in frames), (16384, 16384))

            self.assertIsNone(host.proc.poll(), "the host ended")
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])
            self.assertNotIn("X Window System error", host.stderr)

if __name__ == "__main__":
    unittest.main()
