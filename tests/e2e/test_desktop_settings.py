"""The application's appearance settings follow the desktop: with a portal on the session bus
(a stand-in, fake_portal.py, on a private bus) its colour scheme reaches the application at
start and again each time it changes."""

import json
import unittest

from harness import Host
from portal_bus import PrivateSessionBus


def brightness(host):
    return [json.loads(m["text"])["platformBrightness"] for m in host.events("message")
            if m["channel"] == "flutter/settings"]


class DesktopSettings(unittest.TestCase):

    def test_colour_scheme_follows_the_portal(self):
        bus = PrivateSessionBus(scheme=1)
        try:
            env = {"DBUS_SESSION_BUS_ADDRESS": bus.address, "GTK_THEME": None}
            with Host(scenario="", env=env) as host:
                # The environment's settings first, then the portal's dark preference.
                host.wait_event("message", lambda m: brightness(host) == ["light", "dark"])
                bus.change(2)
                host.wait_event("message", lambda m: brightness(host)[2:] == ["light"])
                bus.change(1)
                host.wait_event("message", lambda m: brightness(host)[3:] == ["dark"])
                host.close()
                self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
                self.assertEqual(brightness(host), ["light", "dark", "light", "dark"])
        finally:
            bus.close()


if __name__ == "__main__":
    unittest.main()
