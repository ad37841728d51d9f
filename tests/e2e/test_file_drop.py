"""Files dropped on the window by another program reach the application on "desktop_drop":
"updated" with the drop point in logical pixels, then "performOperation" with the paths. The
other program is a real XDND source on the same display (xdnd_source.py)."""

import os
import subprocess
import unittest

from harness import Host
from plugin_calls import method_call

# python3-xlib is a Debian package: the source runs under the system's interpreter.
SOURCE = ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                           "xdnd_source.py")]

NOT_UTF8_LINE = "ferrowind: dropped path is not valid UTF-8, left out\n"


def drop_uris(wid, x, y, uri_list):
    """Another program drags `uri_list` to (x, y) in the window and drops it there."""
    r = subprocess.run(SOURCE + [str(wid), str(x), str(y)], input=uri_list,
                       capture_output=True, timeout=30)
    if r.returncode != 0:
        raise AssertionError("the drag source failed (is python3-xlib installed?):\n"
                             + r.stderr.decode(errors="replace"))


def drop_calls(host):
    return [method_call(m) for m in host.events("message") if m["channel"] == "desktop_drop"]


class FileDrop(unittest.TestCase):
    SCENARIO = ("send desktop_drop stdmethod:updateDroppableStatus true\nawait\n"
                "wait-message desktop_drop 60000\n")

    def test_drops_reach_the_application(self):
        with Host(scenario=self.SCENARIO) as host:
            # The application's status call is answered with null.
            self.assertEqual(host.wait_event("reply", lambda r: r["seq"] == 1)["hex"], "0000")
            wid = host.window()

            # Percent escapes are decoded; %FF makes a path that is not UTF-8; a web link is
            # not a file.
            drop_uris(wid, 30, 40,
                      b"file:///tmp/first%20file.txt\r\n"
                      b"file:///tmp/bad%FFname\r\n"
                      b"https://example.invalid/page\r\n"
                      b"file:///tmp/caf%C3%A9/\r\n")
            host.wait_event("message", lambda m: m["channel"] == "desktop_drop"
                            and method_call(m)[0] == "performOperation")
            self.assertEqual(drop_calls(host), [
                ("updated", [30.0, 40.0]),
                ("performOperation", ["/tmp/first file.txt", "/tmp/caf\u00e9/"]),
            ])
            host.wait_output(NOT_UTF8_LINE)

            # A drop of nothing usable sends nothing.
            drop_uris(wid, 50, 60, b"file:///tmp/only%FFbad\r\n")
            host.wait_output(NOT_UTF8_LINE * 2)
            self.assertEqual(len(drop_calls(host)), 2)

            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
