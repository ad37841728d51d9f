"""Closing the window when the application may veto it: once the application has said it is
ready, the window manager's close request is put to it with "System.requestAppExit", and only
an answer other than "cancel" closes the window; the application can also ask to exit itself.
Without the ready message nothing is asked and closing works as it always did."""

import json
import unittest

from harness import Host

READY = "send flutter/platform jsonmethod:System.initializationComplete\nawait\n"
EXIT_REQUEST = {"method": "System.requestAppExit", "args": {"type": "cancelable"}}


def exit_requests(host):
    return [m for m in host.events("message") if m["channel"] == "flutter/platform"
            and json.loads(m["text"]) == EXIT_REQUEST]


def set_title(label):
    return ('send flutter/platform jsonmethod:SystemChrome.setApplicationSwitcherDescription '
            '{"label":"%s"}\nawait\n' % label)


class Closing(unittest.TestCase):

    def test_cancel_keeps_the_window_then_exit_closes_it(self):
        # The first question is answered "cancel"; once it has gone, the answer becomes "exit",
        # and the title changes to show that the application is still being served.
        scenario = (READY
                    + 'reply flutter/platform text:[{"response":"cancel"}]\n'
                    + "wait-message flutter/platform 60000\n"
                    + 'reply flutter/platform text:[{"response":"exit"}]\n'
                    + set_title("Still open"))
        with Host(scenario=scenario) as host:
            host.wait_event("reply", lambda r: r["seq"] == 1)
            host.close()
            host.wait_event("message", lambda m: m["channel"] == "flutter/platform")
            host.window("Still open")
            self.assertIsNone(host.proc.poll())
            self.assertEqual(len(exit_requests(host)), 1)
            self.assertNotIn("closing application", host.stdout)

            host.close("Still open")
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(len(exit_requests(host)), 2)
            self.assertTrue(host.stdout.endswith("ferrowind: closing application\n"), host.stdout)
            self.assertEqual(host.events("violation"), [])

    CLOSE_AT_ONCE = [
        # (case, scenario, questions the application is asked)
        ("not ready: never asked", set_title("Ready"), 0),
        ("no handler: an empty reply", READY + set_title("Ready"), 1),
        ("an error envelope",
         READY + 'reply flutter/platform text:["error","no exit here",null]\n' + set_title("Ready"),
         1),
        ("an answer that cannot be read",
         READY + 'reply flutter/platform text:[{"response":7}]\n' + set_title("Ready"), 1),
    ]

    def test_replies_that_close_at_once(self):
        for case, scenario, questions in self.CLOSE_AT_ONCE:
            with self.subTest(case), Host(scenario=scenario) as host:
                host.window("Ready")
                host.close("Ready")
                self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
                self.assertEqual(len(exit_requests(host)), questions)
                self.assertIn("ferrowind: closing application\n", host.stdout)
                self.assertEqual(host.events("violation"), [])

    def test_the_application_asks_to_exit(self):
        scenario = (READY
                    + 'reply flutter/platform text:[{"response":"cancel"}]\n'
                    + 'send flutter/platform jsonmethod:System.exitApplication '
                      '{"type":"cancelable","exitCode":7}\n'
                    + "await\n"
                    + set_title("Cancelled")
                    + 'send flutter/platform jsonmethod:System.exitApplication {"type":"bogus"}\n'
                    + "await\n"
                    + 'send flutter/platform jsonmethod:System.exitApplication '
                      '{"type":"required","exitCode":3}\n')
        with Host(scenario=scenario) as host:
            self.assertEqual(json.loads(host.wait_event("reply", lambda r: r["seq"] == 2)["text"]),
                             [{"response": "cancel"}])
            # Still serving after the cancel: the title request is answered.
            self.assertEqual(json.loads(host.wait_event("reply", lambda r: r["seq"] == 3)["text"]),
                             [None])
            self.assertEqual(
                json.loads(host.wait_event("reply", lambda r: r["seq"] == 4)["text"])[:2],
                ["error", 'failed to decode arguments: member "type": '
                          'expected "required" or "cancelable", found "bogus"'])
            # A required exit is not put to the application; its exit code, not the
            # cancelled request's, is the process's status.
            self.assertEqual(host.wait(), 3, host.stdout + host.stderr)
            self.assertEqual(len(exit_requests(host)), 1)
            self.assertIn("ferrowind: closing application\n", host.stdout)


if __name__ == "__main__":
    unittest.main()
