"""Every hand-over to the main thread wakes the host's main loop by itself: the loop has no
periodic turn, so work handed over while no window event comes must still be done. Each
scenario first lets the host come to rest (the stand-in idles in a `sleep`), so that nothing
but the hand-over under test can end the loop's wait; a hand-over that forgot to wake the
loop leaves its work undone, and the stand-in's `await` then records a `reply-timeout`
violation."""

import os
import subprocess
import tempfile
import time
import unittest

import harness
from harness import Host

AT_REST = "frame\nsleep 500\n"


class HandOvers(unittest.TestCase):

    def assert_clean_exit(self, host, title=harness.TITLE):
        self.assertEqual(host.events("violation"), [])
        host.close(title)
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_reply_is_delivered(self):
        # The reply job is posted to the messenger's queue, from the main thread by a
        # synchronous handler, from a handler's own thread by an asynchronous one.
        cases = [
            ("synchronous handler",
             "send flutter/platform jsonmethod:SystemChrome.setSystemUIOverlayStyle {}",
             "5b6e756c6c5d"),  # [null]
            ("asynchronous handler",
             'send plugins.flutter.io/url_launcher stdmethod:canLaunch {"url":"https://x.org"}',
             "0001"),  # success, true
        ]
        for name, send, answer in cases:
            with self.subTest(name), Host(scenario=AT_REST + send + "\nawait\n") as host:
                self.assertEqual(host.wait_event("reply")["hex"], answer)
                self.assert_clean_exit(host)

    def test_platform_job_runs(self):
        # The title is set by a job the platform handler hands to the main thread.
        scenario = AT_REST + ("send flutter/platform jsonmethod:"
                              "SystemChrome.setApplicationSwitcherDescription "
                              '{"label":"At rest","primaryColor":4278190080}\nawait\n')
        with Host(scenario=scenario) as host:
            self.assertEqual(host.wait_event("reply")["text"], "[null]")
            host.window("At rest")
            self.assert_clean_exit(host, "At rest")

    def test_debounced_refresh_after_a_move(self):
        # The move's own events arrive at once; the refresh comes from the debouncer's timer
        # thread after the window has stopped, when no event is left to wake the loop. The
        # reply first shows that the loop has turned since start-up, so that no refresh
        # handed over earlier is still waiting to be counted as this one.
        scenario = AT_REST + ("send flutter/platform jsonmethod:"
                              "SystemChrome.setSystemUIOverlayStyle {}\nawait\n")
        with Host(scenario=scenario) as host:
            host.wait_event("reply")
            before = len(host.events("window_metrics"))
            wid = str(host.window())
            subprocess.run(["xdotool", "windowmove", "--sync", wid, "30", "20"], check=True)
            refresh = host.wait_event(
                "window_metrics", lambda r: len(host.events("window_metrics")) > before)
            self.assertEqual((refresh["width"], refresh["height"]), (1366, 768))
            self.assert_clean_exit(host)

    def test_texture_jobs_from_a_handler_thread(self):
        # Registering a texture and marking a frame both hand an engine call to the main
        # thread and wait for it before the handler replies.
        scenario = AT_REST + "send e2e/texture stdmethod:register\nawait\ntexture 1 2 2\n"
        with harness.private_host(self, "e2e_texture_host", scenario=scenario) as host:
            self.assertEqual(host.wait_event("reply")["hex"], "00040100000000000000")
            texture = host.wait_event("texture")
            self.assertEqual((texture["id"], texture["result"]), (1, True))
            self.assert_clean_exit(host)


class WakeupCounter(unittest.TestCase):

    def setUp(self):
        fd, self.path = tempfile.mkstemp(prefix="ferrowind-wakeups-")
        os.close(fd)
        self.addCleanup(lambda: os.path.exists(self.path) and os.remove(self.path))

    def count_text(self):
        with open(self.path) as f:
            return f.read()

    def count(self):
        return int(self.count_text() or 0)

    def counting_host(self):
        return Host(scenario="frame\n", env={"FERROWIND_COUNT_WAKEUPS": self.path})

    def close_cleanly(self, host):
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)

    def test_count_is_kept_in_the_named_file(self):
        with self.counting_host() as host:
            host.wait_event("frame")

            def counted():
                # The engine records the frame from its own thread, which can be before the
                # main loop has returned from the wait that the frame's work ended.
                text = self.count_text()
                return text if text and int(text) > 0 else None
            line = harness._poll("a counted wake-up", counted, 10)
            self.assertRegex(line, r"^[0-9]{20}\n$")
            self.close_cleanly(host)
        self.assertGreaterEqual(self.count(), int(line))

    def test_host_at_rest_does_not_wake(self):
        # Nothing has work once the frame is drawn: no engine task, no hand-over, and GLib,
        # whose context the main loop iterates, has no source. A periodic turn or a GLib
        # watcher that keeps waking would show as a growing count.
        with self.counting_host() as host:
            host.wait_event("frame")

            def settled():
                # Start-up work (window-manager events, the debounced refresh) has ended once
                # the count has kept still for a second.
                before = self.count()
                time.sleep(1.0)
                return (before,) if self.count() == before else None
            (at_rest,) = harness._poll("a host at rest", settled, 30)
            time.sleep(2.0)
            self.assertEqual(self.count(), at_rest)
            self.close_cleanly(host)

    def test_unusable_file_is_reported_and_the_host_runs_on(self):
        path = "/nonexistent-ferrowind-dir/wakeups"
        scenario = "send flutter/platform jsonmethod:SystemChrome.setSystemUIOverlayStyle {}\nawait\n"
        with Host(scenario=scenario, env={"FERROWIND_COUNT_WAKEUPS": path}) as host:
            host.wait_output("ferrowind: FERROWIND_COUNT_WAKEUPS: cannot open " + path
                             + ": No such file or directory\n")
            self.assertEqual(host.wait_event("reply")["text"], "[null]")
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)


if __name__ == "__main__":
    unittest.main()
