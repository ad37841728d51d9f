"""The platform, navigation and accessibility channels as the application uses them, through
the real bundle: the X clipboard shared with another program (xclip), the window title, the
pop request, the accepted requests, and bad arguments that must leave the host serving."""

import json
import subprocess
import time
import unittest

import harness
from harness import Host


def platform_call(method, args=None):
    line = "send flutter/platform jsonmethod:" + method
    return line if args is None else line + " " + args


def xclip_put(text):
    """Makes xclip the owner of the clipboard, holding `text` (it serves it in the background
    until another program takes the clipboard)."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), check=True)


def xclip_get():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                          check=True, timeout=10).stdout.decode()


def window_title(wid):
    return harness.xprop(wid, "_NET_WM_NAME")


class Replies:
    """The replies of one run by send number; envelopes of JSON method calls decoded."""

    def __init__(self, host):
        self.host = host

    def wait(self, seq, timeout=15):
        return self.host.wait_event("reply", lambda r: r["seq"] == seq, timeout=timeout)

    def envelope(self, seq):
        return json.loads(self.wait(seq)["text"])


def minimise(wid):
    subprocess.run(["xdotool", "windowminimize", "--sync", str(wid)], check=True)


def restore(wid):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)


class PlatformChannel(unittest.TestCase):
    """One run with an initial route: the clipboard both ways, two titles (each followed by
    the route's push), minimising and restoring the window, the requests without effect, and
    the two other channels. The scenario waits for a lifecycle message where the test must
    look at the window before it goes on, and the test minimises or restores the window to
    let it go on."""

    FIRST = "First title"
    SECOND = "Second title \u2713"
    WAIT_FOR_TEST = "wait-message flutter/lifecycle 30000"
    SCENARIO = "\n".join([
        # The window appears with the first frame, and the lifecycle says so.
        "frame",
        "wait-message flutter/lifecycle 10000",
        platform_call("Clipboard.getData", '"text/plain"'),                        # 1
        "await",
        platform_call("Clipboard.setData", '{"text":"x"}'),                        # 2
        "await",
        platform_call("Clipboard.getData", '"text/plain"'),                        # 3
        "await",
        platform_call("Clipboard.setData", '{"text":"from the app \u2713","extra":[1]}'),  # 4
        platform_call("Clipboard.getData", '"image/png"'),                         # 5
        platform_call("SystemChrome.setApplicationSwitcherDescription",
                      '{"label":"%s","primaryColor":4282549748}' % FIRST),        # 6
        "await",
        WAIT_FOR_TEST,
        platform_call("SystemChrome.setApplicationSwitcherDescription",
                      '{"label":"%s","primaryColor":null}' % SECOND),              # 7
        "await",
        WAIT_FOR_TEST,
        platform_call("SystemNavigator.pop"),                                      # 8
        platform_call("HapticFeedback.vibrate", '"HapticFeedbackType.lightImpact"'),  # 9
        platform_call("SystemSound.play", '"SystemSoundType.click"'),              # 10
        platform_call("SystemChrome.setSystemUIOverlayStyle", '{"statusBarColor":1}'),  # 11
        platform_call("SystemChrome.setEnabledSystemUIOverlays", "[]"),            # 12
        'send flutter/accessibility stdmessage:{"type":"announce","data":{"message":"hi"}}',  # 13
        'send flutter/navigation jsonmethod:pushRoute "/elsewhere"',               # 14
        "await",
    ]) + "\n"

    def host_messages(self, host, channel):
        return [json.loads(m["text"]) if channel == "flutter/navigation" else m["text"]
                for m in host.events("message") if m["channel"] == channel]

    def wait_for_scenario_wait(self, host, nth):
        host.wait_event("scenario", lambda r: sum(
            e["step"] == self.WAIT_FOR_TEST for e in host.events("scenario")) >= nth)

    def test_platform_navigation_lifecycle_and_accessibility(self):
        xclip_put("from xclip \u00e9")
        with Host(scenario=self.SCENARIO, env={"FERROWIND_ROUTE": "/settings"}) as host:
            replies = Replies(host)
            # Another program's text is what the application reads; then the application's
            # own text reads back, and is what other programs read.
            self.assertEqual(replies.envelope(1), [{"text": "from xclip \u00e9"}])
            self.assertEqual(replies.envelope(2), [None])
            self.assertEqual(replies.envelope(3), [{"text": "x"}])
            self.assertEqual(replies.envelope(4), [None])
            self.assertEqual(xclip_get(), "from the app \u2713")

            self.assertEqual(replies.envelope(5), [
                "error",
                "obtaining mime type image/png from clipboard is not yet supported in ferrowind",
                None])

            # Each title request sets the title; the first one pushes the initial route.
            self.assertEqual(replies.envelope(6), [None])
            wid = host.window(self.FIRST)
            push = {"method": "pushRoute", "args": "/settings"}
            self.assertEqual(self.host_messages(host, "flutter/navigation"), [push])
            # The shown window is resumed from the start.
            self.assertEqual(self.host_messages(host, "flutter/lifecycle")[0],
                             "AppLifecycleState.resumed")
            self.wait_for_scenario_wait(host, 1)
            minimise(wid)
            host.wait_event("message", lambda r: r["channel"] == "flutter/lifecycle")

            self.assertEqual(replies.envelope(7), [None])
            self.assertIn('_NET_WM_NAME(UTF8_STRING) = "%s"' % self.SECOND, window_title(wid))
            # Once: a later title does not push the route again.
            self.assertEqual(self.host_messages(host, "flutter/navigation"), [push])
            self.wait_for_scenario_wait(host, 2)
            restore(wid)

            # The pop request does nothing by default: the window stays open.
            self.assertEqual(replies.envelope(8), [None])
            for seq in (9, 10, 11):
                self.assertEqual(replies.envelope(seq), [None], seq)
            self.assertEqual(replies.wait(12)["hex"], "")
            host.wait_output("ferrowind: no method handler registered for method "
                             "'SystemChrome.setEnabledSystemUIOverlays' on channel "
                             "'flutter/platform'\n")

            self.assertEqual(replies.wait(13)["hex"], "00")
            self.assertEqual(replies.wait(14)["hex"], "")
            host.wait_output("ferrowind: no method handler registered for method 'pushRoute' "
                             "on channel 'flutter/navigation'\n")

            self.assertEqual(host.window(self.SECOND), wid)
            states = self.host_messages(host, "flutter/lifecycle")
            self.assertIn("AppLifecycleState.paused", states)
            self.assertEqual(states[-1], "AppLifecycleState.resumed")
            self.assertEqual(self.host_messages(host, "flutter/navigation"), [push])
            self.assertEqual(host.events("violation"), [])
            host.close(self.SECOND)
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            # Closing detaches the application, once.
            self.assertEqual(self.host_messages(host, "flutter/lifecycle")[len(states):],
                             ["AppLifecycleState.detached"])


class PostedMessages(unittest.TestCase):
    """A message the application does not wait for still carries a handle, and the host
    answers it once: with the handler's answer, or empty where no handler is."""

    def test_each_post_gets_its_one_answer(self):
        scenario = "\n".join([
            "post flutter/platform jsonmethod:SystemSound.play \"SystemSoundType.click\"",
            "post e2e/nobody hex:01",
        ]) + "\n"
        with Host(scenario=scenario) as host:
            host.wait_event("post_reply", lambda r: len(host.events("post_reply")) == 2)
            answers = {r["post"]: r for r in host.events("post_reply")}
            self.assertEqual(json.loads(answers[1]["text"]), [None])
            self.assertEqual(answers[2]["hex"], "")
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(len(host.events("post_reply")), 2)
            self.assertEqual(host.events("violation"), [])


class ClipboardEdges(unittest.TestCase):
    """An empty clipboard, and text that the clipboard cannot hold: "Clipboard.hasStrings"
    says false when nobody offers text or the text is empty, and a copy holding U+0000 is
    refused whole, leaving the clipboard as it was."""

    SCENARIO = "\n".join([
        platform_call("Clipboard.hasStrings", '"text/plain"'),         # 1: nobody offers text
        "await",
        platform_call("Clipboard.setData", '{"text":"kept"}'),          # 2
        "await",
        platform_call("Clipboard.setData", '{"text":"cut\\u0000short"}'),  # 3
        "await",
        platform_call("Clipboard.getData", '"text/plain"'),            # 4
        platform_call("Clipboard.hasStrings", '"text/plain"'),         # 5
        "await",
        platform_call("Clipboard.setData", '{"text":""}'),              # 6
        "await",
        platform_call("Clipboard.hasStrings", '"text/plain"'),         # 7: empty text
        "await",
    ]) + "\n"

    def test_empty_clipboard_and_text_holding_nul(self):
        # Nobody owns the clipboard once the program that took it last has gone.
        owner = harness.clipboard_owner("going")
        owner.kill()
        owner.wait()

        with Host(scenario=self.SCENARIO) as host:
            replies = Replies(host)
            self.assertEqual(replies.envelope(1), [{"value": False}])
            self.assertEqual(replies.envelope(2), [None])
            self.assertEqual(replies.envelope(3),
                             ["error", "clipboard text contains U+0000", None])
            self.assertEqual(replies.envelope(4), [{"text": "kept"}])
            self.assertEqual(replies.envelope(5), [{"value": True}])
            self.assertEqual(replies.envelope(6), [None])
            self.assertEqual(replies.envelope(7), [{"value": False}])
            self.assertEqual(host.events("violation"), [])
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)


class BadArguments(unittest.TestCase):
    """Arguments the handlers cannot decode are answered with error envelopes, a message that
    is not a method call at all is dropped with a log line, and the host goes on serving."""

    HUGE_LABEL = "".join(chr(ord("a") + i % 26) for i in range(1 << 20))
    # A title call whose label holds the byte FF, which is not UTF-8.
    INVALID_UTF8 = (b'{"method":"SystemChrome.setApplicationSwitcherDescription",'
                    b'"args":{"label":"bad \xff label"}}').hex()

    CASES = [
        # (method, arguments as the scenario writes them, error message)
        ("Clipboard.setData", '"just text"',
         "failed to decode json arguments for handleClipboardSetData: "
         "expected a JSON object, found string"),
        ("Clipboard.setData", "null",
         "failed to decode json arguments for handleClipboardSetData: "
         "expected a JSON object, found null"),
        ("Clipboard.setData", '{"text":5}',
         'failed to decode json arguments for handleClipboardSetData: '
         'member "text": expected a JSON string, found number'),
        ("Clipboard.getData", '{"format":"text/plain"}',
         "failed to decode json arguments for handleClipboardGetData: "
         "expected a JSON string, found object"),
        ("SystemChrome.setApplicationSwitcherDescription", '{"label":["a"]}',
         'failed to decode arguments: member "label": expected a JSON string, found array'),
        ("SystemChrome.setApplicationSwitcherDescription", '{"label":"a","primaryColor":"red"}',
         'failed to decode arguments: member "primaryColor": '
         'expected a signed 64-bit integer, found string'),
        ("SystemChrome.setApplicationSwitcherDescription", '{"label":"a","primaryColor":1.5}',
         'failed to decode arguments: member "primaryColor": '
         'expected a signed 64-bit integer, found number'),
        ("SystemChrome.setApplicationSwitcherDescription",
         '{"label":"a","primaryColor":9223372036854775808}',
         'failed to decode arguments: member "primaryColor": '
         'expected a signed 64-bit integer, found number'),
        # A call without an "args" member: the reader's own words follow the context.
        ("SystemChrome.setApplicationSwitcherDescription", None, "failed to decode arguments: "),
    ]

    @staticmethod
    def call_line(method, args):
        if args is None:
            return "send flutter/platform hex:" + json.dumps({"method": method}).encode().hex()
        return platform_call(method, args)

    def test_bad_arguments_then_serving_goes_on(self):
        lines = [self.call_line(method, args) for method, args, _ in self.CASES]
        lines += [
            "post flutter/platform text:not a method call",
            "post flutter/platform hex:" + self.INVALID_UTF8,
            platform_call("SystemChrome.setApplicationSwitcherDescription",
                          '{"label":"%s"}' % self.HUGE_LABEL),
            "await",
            platform_call("SystemChrome.setApplicationSwitcherDescription",
                          '{"label":"Still serving"}'),
            "await",
        ]
        with Host(scenario="\n".join(lines) + "\n") as host:
            replies = Replies(host)
            for seq, (method, args, message) in enumerate(self.CASES, start=1):
                envelope = replies.envelope(seq)
                self.assertEqual(len(envelope), 3, (method, args, envelope))
                code, text, details = envelope
                self.assertEqual(code, "error", (method, args))
                if message.endswith(": "):  # the JSON reader's own words follow
                    self.assertTrue(text.startswith(message), (method, args, text))
                else:
                    self.assertEqual(text, message, (method, args))
                self.assertIsNone(details)
                host.wait_output("ferrowind: handler for method '%s' on channel "
                                 "'flutter/platform' returned an error: %s" % (method, text))

            host.wait_output("ferrowind: handling message on channel flutter/platform failed: "
                             "failed to decode incoming message: ")
            n = len(self.CASES)
            self.assertEqual(replies.envelope(n + 1), [None])  # the huge label
            self.assertEqual(replies.envelope(n + 2), [None])
            wid = host.window("Still serving")
            # Without FERROWIND_ROUTE the title requests push no route.
            self.assertEqual([m for m in host.events("message")
                              if m["channel"] == "flutter/navigation"], [])
            self.assertEqual(host.events("violation"), [])
            host.close("Still serving")
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.stdout.count("failed to decode incoming message"), 2,
                             host.stdout)
            self.assertTrue(wid)


class CloseWhileHandlersWait(unittest.TestCase):
    """The window closes while title and clipboard requests keep coming: handlers still waiting
    for the main thread are released, and the host ends at once and cleanly."""

    SCENARIO = "\n".join(
        [platform_call("SystemChrome.setApplicationSwitcherDescription",
                       '{"label":"Busy %d"}' % i) if i % 2 else
         platform_call("Clipboard.getData", '"text/plain"') for i in range(400)]) + "\n"

    def test_close_during_a_burst_of_requests(self):
        with Host(scenario=self.SCENARIO, env={"FERROWIND_ROUTE": "/busy"}) as host:
            # Generous bounds: under a sanitizer build on a loaded machine the loop's first
            # turn alone can run the whole burst for seconds. They bound a hang, not speed.
            host.wait_event("reply", lambda r: r["seq"] >= 20, timeout=60)
            wid = host.window("Busy [0-9]+", timeout=60)
            subprocess.run(["wmctrl", "-i", "-c", hex(wid)], check=True)
            self.assertEqual(host.wait(timeout=60), 0, host.stdout + host.stderr)
            self.assertIn("ferrowind: closing application\n", host.stdout)
            self.assertEqual(host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
