"""Keys decided by the application first, with real X input: the same keys typed into a
field under the stand-in's three framework behaviours. A current framework applies its
editing shortcuts itself and answers them handled, a legacy one leaves every key to the host,
one that handles everything leaves nothing; in each case the editing states the host sends
show every key applied once, and Escape's route pop and Enter's action come only for keys
left alone. The keys that follow a shortcut each type a marker, so that an edit made twice
(once by the application, once by the host) would show in the next state."""

import json
import subprocess
import unittest

from harness import Host

# Key presses and releases before the application switches to leaving every key alone:
# BackSpace, 1, Left, 2, Ctrl+A (four events), 3, Escape, Return.
RAW_EVENTS = 18

SCENARIO = """\
framework-keys {mode}
send flutter/textinput jsonmethod:TextInput.setClient [1,{{"inputType":{{"name":"TextInputType.text"}},"inputAction":"TextInputAction.done"}}]
send flutter/textinput jsonmethod:TextInput.setEditingState {{"text":"ab cd","selectionBase":5,"selectionExtent":5}}
""" + "wait-message flutter/keyevent 60000\n" * RAW_EVENTS + "framework-keys legacy\n"

# The states the host sends, each change once: the application and the host between them
# apply each key once, whoever applies it.
EDITED = [("ab c", 4, 4), ("ab c1", 5, 5), ("ab c1", 4, 4), ("ab c21", 5, 5),
          ("ab c21", 0, 6), ("3", 1, 1), ("39", 2, 2)]


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


class FrameworkKeys(unittest.TestCase):
    def run_keys(self, mode):
        host = Host(scenario=SCENARIO.format(mode=mode),
                    env={"FERROWIND_KEY_BINDINGS": "linux"})
        host.start()
        self.addCleanup(host.stop)
        host.wait_event("window_metrics")
        xdotool("windowactivate", "--sync", host.window())
        host.wait_event("reply", lambda r: r["seq"] == 2)

        def messages(channel):
            return [json.loads(m["text"]) for m in host.events("message")
                    if m["channel"] == channel]

        def states():
            out = []
            for m in messages("flutter/textinput"):
                if m["method"] == "TextInputClient.updateEditingState":
                    s = m["args"][1]
                    state = (s["text"], s["selectionBase"], s["selectionExtent"])
                    if not out or out[-1] != state:
                        out.append(state)
            return out

        def keys(*steps, then=None):
            for step in steps:
                xdotool("key", "--delay", "60", step)
            # A current framework edits its own copy of the field from what the host last
            # told it: the next key waits until the host has told it.
            if then is not None:
                host.wait_event("message", lambda r: then in states())

        leaves_keys = mode != "handle-all"
        keys("BackSpace", "1", then=("ab c1", 5, 5) if leaves_keys else None)
        keys("Left", "2", then=("ab c21", 5, 5) if leaves_keys else None)
        keys("ctrl+a", "3", then=("3", 1, 1) if leaves_keys else None)
        keys("Escape", "Return")
        host.wait_event("scenario", lambda r: r["step"] == "framework-keys legacy")
        keys("9", then=("39", 2, 2) if leaves_keys else ("ab cd9", 6, 6))

        navigation = messages("flutter/navigation")
        actions = [m["args"] for m in messages("flutter/textinput")
                   if m["method"] == "TextInputClient.performAction"]
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
        self.assertEqual(host.events("violation"), [])
        return states(), navigation, actions

    def test_keys_under_each_framework(self):
        pop = [{"method": "popRoute", "args": None}]
        done = [[1, "TextInputAction.done"]]
        for mode, want in [
                ("current", (EDITED, pop, done)),
                ("legacy", (EDITED, pop, done)),
                # Not even the marker keys type: nothing reaches the field until the switch.
                ("handle-all", ([("ab cd", 5, 5), ("ab cd9", 6, 6)], [], []))]:
            with self.subTest(mode=mode):
                self.assertEqual(self.run_keys(mode), want)


if __name__ == "__main__":
    unittest.main()
