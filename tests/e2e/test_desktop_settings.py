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


class AccessibilityFeatures(unittest.TestCase):
    """The portal's contrast and reduced motion reach the engine as its accessibility
    features, the whole set each time it changes; keys the portal lacks count as off."""

    def test_contrast_and_reduced_motion_follow_the_portal(self):
        high_contrast, no_animations, reduced_motion = 32, 4, 16
        bus = PrivateSessionBus(scheme=1)
        try:
            env = {"DBUS_SESSION_BUS_ADDRESS": bus.address, "GTK_THEME": None}
            with Host(scenario="", env=env) as host:
                def features():
                    return [e["features"] for e in host.events("accessibility_features")]
                host.wait_event("message", lambda m: brightness(host) == ["light", "dark"])
                bus.change(1, "contrast")
                host.wait_event("accessibility_features", lambda e: features() == [high_contrast])
                bus.change(1, "reduced-motion")
                motion = no_animations | reduced_motion
                host.wait_event("accessibility_features",
                                lambda e: features()[1:] == [high_contrast | motion])
                bus.change(0, "contrast")
                host.wait_event("accessibility_features", lambda e: features()[2:] == [motion])
                host.close()
                self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
                # Neither the settings' first answer nor the colour scheme sent any.
                self.assertEqual(features(), [high_contrast, high_contrast | motion, motion])
                self.assertEqual(host.events("violation"), [])
        finally:
            bus.close()


if __name__ == "__main__":
    unittest.main()
