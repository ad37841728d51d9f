"""What a current framework sends at start-up and around a text field, beyond the classic
channels: every message that awaits a reply gets one, the settings arrive before the first
frame, the per-layout text input calls are accepted quietly, and typing still works."""

import json
import os
import re
import subprocess
import unittest

from harness import Host

FULL_CONFIGURATION = json.dumps({
    "viewId": 0, "inputType": {"name": "TextInputType.text", "signed": None, "decimal": None},
    "readOnly": False, "obscureText": False, "autocorrect": True,
    "smartDashesType": "1", "smartQuotesType": "1", "enableSuggestions": True,
    "enableInteractiveSelection": True, "actionLabel": None,
    "inputAction": "TextInputAction.done", "textCapitalization": "TextCapitalization.none",
    "keyboardAppearance": "Brightness.light", "enableIMEPersonalizedLearning": True,
    "contentCommitMimeTypes": [], "enableDeltaModel": False,
}, separators=(",", ":"))
TRANSFORM = json.dumps([1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 10.0, 20.0, 0, 1.0])
EMPTY_STATE = json.dumps({
    "text": "", "selectionBase": 0, "selectionExtent": 0,
    "selectionAffinity": "TextAffinity.downstream", "selectionIsDirectional": False,
    "composingBase": -1, "composingExtent": -1,
}, separators=(",", ":"))

# Sends 1-2: start-up awaits. Sends 3-12: a text field gains focus and is laid out.
QUIET_CALLS = [
    ("TextInput.setEditableSizeAndTransform", '{"width":200.0,"height":24.0,"transform":%s}' % TRANSFORM),
    ("TextInput.setMarkedTextRect", '{"x":0.0,"y":0.0,"width":0.0,"height":0.0}'),
    ("TextInput.setCaretRect", '{"x":0.0,"y":0.0,"width":2.0,"height":18.0}'),
    ("TextInput.setStyle", '{"fontFamily":"Roboto","fontSize":14.0,"fontWeightIndex":3,'
                           '"textAlignIndex":4,"textDirectionIndex":1}'),
    ("TextInput.setSelectionRects", "[]"),
    ("TextInput.requestAutofill", ""),
    ("TextInput.finishAutofillContext", "false"),
]
# Sends that a framework makes on the platform channel at start-up and around a text field;
# the first asks whether a paste is possible (the test puts text on the clipboard first).
PLATFORM_CALLS = [
    ("Clipboard.hasStrings", '"text/plain"'),
    ("System.initializationComplete", ""),
    ("SystemChrome.setEnabledSystemUIMode", '"SystemUiMode.edgeToEdge"'),
    ("SystemChrome.setPreferredOrientations", '["DeviceOrientation.portraitUp"]'),
    ("SystemChrome.restoreSystemUIOverlays", ""),
]
SCENARIO = "\n".join(
    ["send flutter/keyboard stdmethod:getKeyboardState",
     "send flutter/restoration stdmethod:get",
     "await",
     "send flutter/textinput jsonmethod:TextInput.setClient [3,%s]" % FULL_CONFIGURATION]
    + ["send flutter/textinput jsonmethod:%s %s" % call for call in QUIET_CALLS]
    + ["send flutter/textinput jsonmethod:TextInput.setEditingState %s" % EMPTY_STATE]
    + [("send flutter/platform jsonmethod:%s %s" % call).rstrip() for call in PLATFORM_CALLS]
    + ["send flutter/mousecursor stdmethod:activateSystemCursor {\"device\":0,\"kind\":\"text\"}",
       "send flutter/mousecursor stdmethod:activateSystemCursor {\"device\":0,\"kind\":\"none\"}",
       # A scenario's application renders only on request until its last step, so this
       # frame is the first one; the settings must already be there.
       "await", "frame", ""])
SENDS = SCENARIO.count("\nsend ") + 1
HAS_STRINGS = SCENARIO[:SCENARIO.index("Clipboard.hasStrings")].count("\nsend ") + 1


class FrameworkTraffic(unittest.TestCase):
    def test_start_up_and_a_text_field(self):
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"to paste", check=True)
        with Host(scenario=SCENARIO) as host:
            host.wait_event("reply", lambda r: r["seq"] == SENDS)
            wid = host.window()
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            subprocess.run(["xdotool", "type", "hi"], check=True)

            def typed(_):
                return any(m["channel"] == "flutter/textinput"
                           and json.loads(m["text"])["args"][1]["text"] == "hi"
                           for m in host.events("message"))
            host.wait_event("message", typed)
            host.wait_event("frame")
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

            replies = {r["seq"]: r for r in host.events("reply")}
            self.assertEqual(sorted(replies), list(range(1, SENDS + 1)))
            self.assertEqual(replies[1]["hex"], "000d00")  # success, empty map: no key held
            self.assertEqual(replies[2]["hex"], "")  # nobody serves it: an empty reply
            for seq in range(3, SENDS - 1):
                expected = '[{"value":true}]' if seq == HAS_STRINGS else "[null]"
                self.assertEqual(replies[seq]["text"], expected, replies[seq])
            for seq in (SENDS - 1, SENDS):
                self.assertEqual(replies[seq]["hex"], "0000", replies[seq])  # success, null
            self.assertEqual(host.events("violation"), [])

            # Only the unserved channel is logged; the per-layout calls pass quietly.
            self.assertIn("ferrowind: no handler found for channel flutter/restoration\n",
                          host.stdout)
            for method, _ in QUIET_CALLS + PLATFORM_CALLS:
                self.assertNotIn(method, host.stdout)

            events = host.events()
            names = [e["event"] for e in events]
            settings = [i for i, e in enumerate(events)
                        if e["event"] == "message" and e["channel"] == "flutter/settings"]
            self.assertEqual(len(settings), 1)
            self.assertLess(settings[0], names.index("frame"))
            self.assertRegex(events[settings[0]]["text"],
                             r'^\{"textScaleFactor":1\.0,"alwaysUse24HourFormat":false,'
                             r'"platformBrightness":"light"\}$')  # en_US: 12-hour clock


def cursor_call(kind):
    return ('send flutter/mousecursor stdmethod:activateSystemCursor {"device":0,"kind":"%s"}'
            % kind)


def cursor_image():
    """(width, height, opaque pixels, checksum) of the pointer image the X server shows."""
    probe = os.path.join(os.environ.get("FERROWIND_E2E_HOSTS", ""), "e2e_cursor_probe")
    out = subprocess.run([probe], capture_output=True, text=True, check=True).stdout.split()
    return int(out[0]), int(out[1]), int(out[2]), out[3]


class CursorSeenByX(unittest.TestCase):
    """The pointer over the window takes the shapes the application asks for. Before each
    request the scenario waits for a key event, so the test can look at the pointer first."""

    NEXT = "wait-message flutter/keyevent 30000"
    SCENARIO = "\n".join([NEXT, cursor_call("text"), "await",
                          NEXT, cursor_call("basic"), "await",
                          NEXT, cursor_call("none"), "await", ""])

    def test_shapes_follow_the_requests(self):
        with Host(scenario=self.SCENARIO) as host:
            wid = host.window()
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            subprocess.run(["xdotool", "mousemove", "--window", str(wid), "40", "40"],
                           check=True)
            host.wait_event("pointer")
            before = cursor_image()

            def request(seq, key_action, changed):
                """Lets the scenario send request `seq`, then the pointer image once
                `changed` holds for it (the X server shows the change a moment after the
                reply, once the host's connection is flushed)."""
                subprocess.run(["xdotool", key_action, "shift"], check=True)
                host.wait_event("reply", lambda r: r["seq"] == seq)
                image = None
                for _ in range(100):
                    image = cursor_image()
                    if changed(image):
                        break
                    subprocess.run(["sleep", "0.05"])
                return image

            text = request(1, "keydown", lambda image: image != before)
            basic = request(2, "keyup", lambda image: image != text)
            hidden = request(3, "keydown", lambda image: image[2] == 0)
            subprocess.run(["xdotool", "keyup", "shift"], check=True)

            self.assertNotEqual(text, before)
            self.assertGreater(text[2], 0, text)
            self.assertNotEqual(basic, text)
            self.assertGreater(basic[2], 0, basic)
            self.assertEqual(hidden[2], 0, hidden)
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])


class ThemeCursors(unittest.TestCase):
    """Kinds without a GLFW standard shape come from the user's cursor theme: each shows an
    image of its own, none of them the arrow a missing cursor would fall back to."""

    KINDS = ["basic", "wait", "help", "grab", "resizeUpLeftDownRight", "zoomIn"]
    # Before each request the scenario waits for a key event.
    SCENARIO = "".join("wait-message flutter/keyevent 30000\n%s\nawait\n" % cursor_call(kind)
                       for kind in KINDS)

    def test_each_kind_has_its_own_image(self):
        with Host(scenario=self.SCENARIO, env={"XCURSOR_THEME": "Adwaita"}) as host:
            wid = host.window()
            subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
            subprocess.run(["xdotool", "mousemove", "--window", str(wid), "40", "40"],
                           check=True)
            host.wait_event("pointer")
            images = [cursor_image()]
            for seq, _ in enumerate(self.KINDS, start=1):
                # Each key event lets the scenario send the next request.
                subprocess.run(["xdotool", "keydown" if seq % 2 else "keyup", "shift"],
                               check=True)
                host.wait_event("reply", lambda r: r["seq"] == seq)
                image = images[-1]
                for _ in range(100):
                    image = cursor_image()
                    if image != images[-1]:
                        break
                    subprocess.run(["sleep", "0.05"])
                images.append(image)
            subprocess.run(["xdotool", "keyup", "shift"], check=True)

            shown = dict(zip(self.KINDS, images[1:]))
            for kind, image in shown.items():
                self.assertGreater(image[2], 0, kind)
            self.assertEqual(len(set(shown.values())), len(self.KINDS), shown)
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)


if __name__ == "__main__":
    unittest.main()
