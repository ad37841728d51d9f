"""Closing the window while asynchronous handlers still run: they reply and send after the
run has ended, and the host must neither touch freed memory nor hang (the address-sanitizer
build turns such a fault into a report and a failed exit)."""

import unittest

from harness import private_host

CALLS = 20


class HandlersOutliveRun(unittest.TestCase):

    def test_close_with_twenty_asynchronous_calls_in_flight(self):
        scenario = "".join("send e2e/slow stdmethod:slow %d\n" % n for n in range(CALLS))
        with private_host(self, "e2e_async_host", scenario=scenario) as host:
            host.wait_output("e2e: handler started\n" * CALLS)
            host.close()
            status = host.wait()
            self.assertEqual(status, 0, host.stdout + host.stderr)
            self.assertIn("ferrowind: closing application\n", host.stdout)
            self.assertEqual(host.stdout.count(
                "e2e: late send refused: failed to send methodcall: failed to send message\n"),
                CALLS, host.stdout)
            self.assertIn("e2e: %d of %d handlers finished after the run\n" % (CALLS, CALLS),
                          host.stdout)
            self.assertNotIn("Sanitizer", host.stderr)
            # Each call got one empty answer before the engine shut down; the handlers' own
            # replies came after it and none reached the engine or broke a rule.
            self.assertEqual(host.events("violation"), [])
            self.assertEqual(sorted(r["seq"] for r in host.events("reply")),
                             list(range(1, CALLS + 1)))
            self.assertEqual({r["hex"] for r in host.events("reply")}, {""})

    def test_text_input_hooks_still_running_after_the_exit_destructors(self):
        shows = 3
        scenario = "send flutter/textinput jsonmethod:TextInput.show\n" * shows
        with private_host(self, "e2e_textinput_exit_host", scenario=scenario) as host:
            host.wait_output("e2e: keyboard hook started\n" * shows)
            host.close()
            status = host.wait()
            self.assertEqual(status, 0, host.stdout + host.stderr)
            self.assertIn('e2e: %d of %d keyboard hooks read "the keyboard hook\'s own text, '
                          'kept in its closure" after exit\n' % (shows, shows), host.stdout)
            self.assertNotIn("Sanitizer", host.stderr)
            self.assertEqual(host.events("violation"), [])


if __name__ == "__main__":
    unittest.main()
