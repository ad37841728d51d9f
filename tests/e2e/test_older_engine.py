"""The real host against the engine library of an older release, which lacks the calls the
host only looks up: it must fall back to what such an engine takes (the legacy semantics
callbacks, the AOT library as a switch, the window shown at start, texture names deleted
after the next present, raw key messages alone) and break none of the engine's rules."""

import json
import os
import subprocess
import time
import unittest

import harness
from harness import Host
from test_accessibility import SessionBus, client, host_env, walk
from test_textures import UNREGISTER_DURING_ANIMATION, check_no_deleted_name_painted

BUS = None


def setUpModule():
    global BUS
    BUS = SessionBus()


def tearDownModule():
    BUS.close()


class OlderEngine(unittest.TestCase):

    def host(self, host_name=None, **kwargs):
        bundle, executable = harness.older_engine_bundle(self, host_name)
        return Host(bundle=bundle, executable=executable, **kwargs)

    def test_window_shown_at_start_and_only_what_the_engine_has_is_used(self):
        with self.host(scenario="sleep 1500\nframe\n") as host:
            run = host.wait_event("run")
            self.assertEqual(run["semantics_callbacks"], "legacy")
            self.assertFalse(run["aot_data"])
            self.assertEqual(run["result"], 0)
            # No next-frame callback to wait for: the window comes before the first frame.
            wid = host.window()
            resumed = host.wait_event("message", lambda m: m["channel"] == "flutter/lifecycle")
            self.assertEqual(resumed["text"], "AppLifecycleState.resumed")
            frame = host.wait_event("frame")
            self.assertLess(resumed["t_ns"], frame["t_ns"])
            # Without displays announced, metrics name none.
            metrics = host.events("window_metrics")
            self.assertTrue(metrics)
            self.assertEqual({m.get("display_id", 0) for m in metrics}, {0})
            self.assertEqual(host.events("displays"), [])

            # Keys go as raw messages alone.
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            subprocess.run(["xdotool", "key", "a"], check=True)
            key = host.wait_event("message", lambda m: m["channel"] == "flutter/keyevent")
            self.assertIn('"type":"keydown"', key["text"].replace(" ", ""))
            self.assertEqual(host.events("keydata"), [])

            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])

    def test_ahead_of_time_library_as_a_switch(self):
        bundle, executable = harness.older_engine_bundle(self)
        library = os.path.join(bundle, "libapp.so")
        with self.subTest("missing"), Host(scenario="", bundle=bundle, executable=executable,
                                           env={"STANDIN_ENGINE_AOT": "1"}) as host:
            self.assertEqual(host.wait(), 1)
            self.assertTrue(host.stdout.startswith(
                "Failed to find AOT snapshot file in " + library + ": stat "), host.stdout)

        with open(library, "wb") as f:
            f.write(b"\x7fELF")
        with self.subTest("present"), Host(scenario="", bundle=bundle, executable=executable,
                                           env={"STANDIN_ENGINE_AOT": "1"}) as host:
            run = host.wait_event("run")
            self.assertEqual(run["argv"], ["ferrowind", "--disable-dart-asserts",
                                           "--disable-observatory",
                                           "--aot-shared-library-name=" + library])
            self.assertFalse(run["aot_data"])
            self.assertEqual(run["result"], 0)
            host.close()
            self.assertEqual(host.wait(), 0, host.stderr)
            self.assertEqual(host.events("aot_data_collected"), [])
            self.assertEqual(host.events("violation"), [])

    def test_semantics_through_the_legacy_callbacks_reach_a_screen_reader(self):
        # The release's nodes end before the tooltip and the heading level: what the record
        # holds past its size must not reach the reader.
        nodes = json.dumps([
            {"id": 0, "rect": [0, 0, 400, 300], "children": [1, 2, 3]},
            {"id": 1, "flags": 512, "label": "Settings", "rect": [0, 0, 200, 40]},
            {"id": 2, "flags": 8 | 64 | 128, "actions": 1, "label": "Save",
             "hint": "Stores the form", "rect": [0, 50, 80, 30]},
            {"id": 3, "flags": 8 | 64 | 128, "actions": 1, "label": "Open",
             "rect": [0, 90, 80, 30]},
        ], separators=(",", ":"))
        scenario = "wait-message flutter/settings 10000\nsemantics %s\nframe\n" % nodes
        with self.host(scenario=scenario, env=host_env("on", bus=BUS)) as host:
            host.window()
            host.wait_event("frame")
            self.assertEqual(host.wait_event("run")["semantics_callbacks"], "legacy")
            deadline = time.monotonic() + 20
            while True:
                names = [n["name"] for n in walk(client("tree", host.proc.pid, bus=BUS))]
                if "Save" in names or time.monotonic() > deadline:
                    break
                time.sleep(0.2)
            root = client("tree", host.proc.pid, bus=BUS)["children"][0]["children"][0]
            self.assertEqual([(c["name"], c["role"]) for c in root["children"]],
                             [("Settings", "heading"), ("Save", "push button"),
                              ("Open", "push button")])
            heading, save, open_button = root["children"]
            self.assertNotIn("level", heading["attributes"])
            self.assertEqual(save["description"], "Stores the form")
            self.assertEqual(open_button["description"], "")
            # The action goes through the older call, which knows no views.
            self.assertEqual(client("do", host.proc.pid, "Save", "click", bus=BUS),
                             {"done": True})
            action = host.wait_event("semantics_action", timeout=20)
            self.assertEqual((action["id"], action["action"]), (2, 1))
            self.assertNotIn("view_id", action)
            self.assertEqual(host.events("violation"), [])

    def test_texture_unregistered_during_an_animation_is_never_painted_deleted(self):
        with self.host("e2e_texture_host", scenario=UNREGISTER_DURING_ANIMATION) as host:
            check_no_deleted_name_painted(self, host)


if __name__ == "__main__":
    unittest.main()
