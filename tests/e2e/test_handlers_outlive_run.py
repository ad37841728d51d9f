"""Closing the window while asynchronous handlers still run: they reply and send after the
run has ended, and the host must neither touch freed memory nor hang (the address-sanitizer
build turns such a fault into a report and a failed exit)."""

import os
import shutil
import tempfile
import unittest

from harness import Host, copy_bundle

HOSTS = os.environ.get("FERROWIND_E2E_HOSTS", "")
CALLS = 20


class HandlersOutliveRun(unittest.TestCase):

    def test_close_with_twenty_asynchronous_calls_in_flight(self):
        tmp = tempfile.mkdtemp(prefix="ferrowind-e2e-bundle-")
        self.addCleanup(shutil.rmtree, tmp, True)
        bundle = copy_bundle(tmp)
        shutil.copy(os.path.join(HOSTS, "e2e_async_host"), bundle)
        scenario = "".join("send e2e/slow stdmethod:slow %d\n" % n for n in range(CALLS))

        with Host(scenario=scenario, bundle=bundle,
                  executable=os.path.join(bundle, "e2e_async_host")) as host:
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
            # No reply reached the engine after its shutdown, and none broke a rule.
            self.assertEqual(host.events("violation"), [])
            self.assertEqual(host.events("reply"), [])

    def test_text_input_hooks_still_running_after_the_exit_destructors(self):
        tmp = tempfile.mkdtemp(prefix="ferrowind-e2e-bundle-")
        self.addCleanup(shutil.rmtree, tmp, True)
        bundle = copy_bundle(tmp)
        shutil.copy(os.path.join(HOSTS, "e2e_textinput_exit_host"), bundle)
        shows = 3
        scenario = "send flutter/textinput jsonmethod:TextInput.show\n" * shows

        with Host(scenario=scenario, bundle=bundle,
                  executable=os.path.join(bundle, "e2e_textinput_exit_host")) as host:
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
