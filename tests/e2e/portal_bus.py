"""A private session bus (a dbus-daemon of its own) with the stand-in portal (fake_portal.py)
on it, for the tests of what the host asks the desktop portal."""

import os
import subprocess


class PrivateSessionBus:
    """`env` goes to the stand-in portal (FAKE_PORTAL_* settings, see fake_portal.py)."""

    def __init__(self, scheme=0, env=None):
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()
        portal_env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        portal_env.update(env or {})
        self.portal = subprocess.Popen(
            # python3-gi is a Debian package: the portal runs under the system's interpreter.
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "fake_portal.py"),
             str(scheme)], env=portal_env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            text=True)
        assert self.portal.stdout.readline().strip() == "ready"

    def change(self, scheme, key=None):
        """The colour scheme, or with `key` another appearance setting, becomes `scheme`."""
        self.portal.stdin.write(("%s %d\n" % (key, scheme)) if key else "%d\n" % scheme)
        self.portal.stdin.flush()
        assert self.portal.stdout.readline().strip() == "changed"

    def close(self):
        for proc in (self.portal, self.daemon):
            proc.kill()
            proc.wait(timeout=10)
            for stream in (proc.stdin, proc.stdout):
                if stream is not None:
                    stream.close()
