"""Runs the real bundle in a window of the current X display and watches what a user and the
engine see: standard output, the exit status, the window (title, size, icon) and the stand-in
engine's transcript.

The tests run inside scripts/with-display, which provides a private display and a window
manager; FERROWIND_BUNDLE names the bundle directory.

    with Host(scenario="send flutter/x text:hi\\nawait\\n") as host:
        host.wait_event("reply")
        wid = host.window()
        host.close()
        assert host.wait() == 0
"""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

BUNDLE = os.environ.get("FERROWIND_BUNDLE", "")
TITLE = "Loading.."

# Environment variables that would make a run depend on the machine it runs on.
_LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
_STANDIN_VARIABLES = ("STANDIN_ENGINE_SCENARIO", "STANDIN_ENGINE_TRANSCRIPT",
                      "STANDIN_ENGINE_RUN_RESULT", "STANDIN_ENGINE_AOT")
# The first line of each sanitizer's report (address, leak, thread, undefined behaviour).
_SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                      "WARNING: ThreadSanitizer", ": runtime error: ")


def _poll(what, predicate, timeout):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(0.05)


def copy_bundle(into):
    """A private copy of the bundle in the directory `into` (for runs that change files)."""
    target = os.path.join(into, "bundle")
    shutil.copytree(BUNDLE, target, symlinks=True)
    return target


def clipboard_owner(text):
    """Another program (xclip, in the foreground) owning the X clipboard with `text`, once it
    serves it; the caller ends it (kill, wait) to leave the clipboard without an owner."""
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    owner.stdin.write(text.encode())
    owner.stdin.close()

    def serving():
        out = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                             timeout=10).stdout
        return out == text.encode() or None
    try:
        _poll("xclip owning the clipboard", serving, 10)
    except BaseException:
        owner.kill()
        owner.wait()
        raise
    return owner


def private_host(testcase, name, **kwargs):
    """A Host that runs the test host executable `name` (built beside the e2e tests) from a
    private copy of the bundle, which is removed when `testcase` ends."""
    tmp = tempfile.mkdtemp(prefix="ferrowind-e2e-bundle-")
    testcase.addCleanup(shutil.rmtree, tmp, True)
    bundle = copy_bundle(tmp)
    shutil.copy(os.path.join(os.environ.get("FERROWIND_E2E_HOSTS", ""), name), bundle)
    return Host(bundle=bundle, executable=os.path.join(bundle, name), **kwargs)


def older_engine_bundle(testcase, host_name=None):
    """A private copy of the bundle whose engine library is the stand-in as an older release
    builds it (no key data, AOT data, render-thread tasks, next-frame callback or per-view
    semantics actions), removed when `testcase` ends; with `host_name`, that test host
    executable (built beside the e2e tests) is put beside it. Returns the bundle and the
    executable to run."""
    tmp = tempfile.mkdtemp(prefix="ferrowind-e2e-older-")
    testcase.addCleanup(shutil.rmtree, tmp, True)
    bundle = copy_bundle(tmp)
    shutil.copy(os.environ["FERROWIND_OLDER_ENGINE"], os.path.join(bundle, "libFlutterEmbedder.so"))
    name = host_name or "ferrowind"
    if host_name is not None:
        shutil.copy(os.path.join(os.environ.get("FERROWIND_E2E_HOSTS", ""), host_name), bundle)
    return bundle, os.path.join(bundle, name)


class Host:
    """One run of the host executable with a scenario and a transcript of its own."""

    def __init__(self, scenario=None, env=None, bundle=None, executable=None, locale="en_US.UTF-8",
                 args=()):
        self.tmp = tempfile.mkdtemp(prefix="ferrowind-e2e-")
        self.args = list(args)
        self.bundle = bundle or BUNDLE
        self.executable = executable or os.path.join(self.bundle, "ferrowind")
        self.transcript_path = os.path.join(self.tmp, "transcript.jsonl")
        environment = dict(os.environ)
        for name in _LOCALE_VARIABLES + _STANDIN_VARIABLES:
            environment.pop(name, None)
        if locale is not None:
            environment["LANG"] = locale
        environment["STANDIN_ENGINE_TRANSCRIPT"] = self.transcript_path
        # The preferences store lives in the user's configuration directory and is locked
        # while a host runs: every run gets a private one unless the test passes its own.
        environment["XDG_CONFIG_HOME"] = os.path.join(self.tmp, "config")
        if scenario is not None:
            path = os.path.join(self.tmp, "scenario.txt")
            with open(path, "w") as f:
                f.write(scenario)
            environment["STANDIN_ENGINE_SCENARIO"] = path
        # Mesa's software driver keeps its allocations in globals and is unloaded before the
        # leak checker runs, which then reports them without a usable stack; only driver
        # memory is involved, so the check is left to the unit tests of an address-sanitizer
        # build.
        environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        # Mesa, GLib, GIO, IBus and ATK are not built with the race detector, so the locks
        # between their threads are invisible to it; the C library calls they make are
        # ignored (our own code's accesses stay checked), as scripts/run-tests explains.
        environment["TSAN_OPTIONS"] = (environment.get("TSAN_OPTIONS", "")
                                       + ":ignore_noninstrumented_modules=1")
        environment.update(env or {})
        # A variable given as None is removed.
        environment = {name: value for name, value in environment.items() if value is not None}
        self.env = environment
        self.proc = None
        self._out = []
        self._err = []
        self._readers = []

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self):
        self.started_ns = time.monotonic_ns()
        self.proc = subprocess.Popen([self.executable] + self.args, cwd=self.tmp, env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        for stream, sink in ((self.proc.stdout, self._out), (self.proc.stderr, self._err)):
            t = threading.Thread(target=self._drain, args=(stream, sink), daemon=True)
            t.start()
            self._readers.append(t)
        return self

    @staticmethod
    def _drain(stream, sink):
        for chunk in iter(lambda: stream.read1(65536), b""):
            sink.append(chunk)

    def stop(self):
        """Kills the host if it still runs (a failed test must not leave it behind). A
        sanitizer's report fails the test, even when the test never looked at the exit
        status."""
        if self.proc is not None and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)
        if self.proc is not None:
            for t in self._readers:
                t.join(timeout=5)
            self._close_pipes()
            report = next((m for m in _SANITIZER_REPORTS if m in self.stderr), None)
            if report is not None:
                raise AssertionError("the host's stderr has a sanitizer report (%s):\n%s"
                                     % (report, self.stderr))

    def wait(self, timeout=20):
        """The exit status, once the host has ended and its output has been read."""
        status = self.proc.wait(timeout=timeout)
        for t in self._readers:
            t.join(timeout=5)
        self._close_pipes()
        return status

    def _close_pipes(self):
        for stream in (self.proc.stdout, self.proc.stderr):
            if stream is not None and not any(t.is_alive() for t in self._readers):
                stream.close()

    @property
    def stdout(self):
        return b"".join(self._out).decode("utf-8", "replace")

    @property
    def stderr(self):
        return b"".join(self._err).decode("utf-8", "replace")

    def events(self, name=None):
        """The transcript's records so far, optionally only those of one event."""
        try:
            with open(self.transcript_path) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        records = []
        for line in lines:
            try:
                records.append(json.loads(line))
            except ValueError:
                break  # a line still being written
        if name is not None:
            records = [r for r in records if r.get("event") == name]
        return records

    def wait_event(self, name, predicate=lambda r: True, timeout=10):
        """The first record of event `name` that satisfies `predicate`."""
        def find():
            if self.proc.poll() is not None and not any(
                    predicate(r) for r in self.events(name)):
                raise AssertionError("host ended (status %s) before a %s event; stdout:\n%s"
                                     % (self.proc.returncode, name, self.stdout))
            return next((r for r in self.events(name) if predicate(r)), None)
        return _poll("transcript event " + name, find, timeout)

    def wait_output(self, text, timeout=10):
        return _poll("output %r" % text, lambda: text in self.stdout, timeout)

    def window(self, title=TITLE, timeout=10):
        """The X window id of the host's visible window titled `title`."""
        def find():
            # --all: without it xdotool matches either criterion, and any title would do.
            r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible",
                                "--pid", str(self.proc.pid),
                                "--name", "^%s$" % title.replace(".", "\\.")],
                               capture_output=True, text=True)
            ids = r.stdout.split()
            return int(ids[0]) if ids else None
        return _poll("window %r" % title, find, timeout)

    def close(self, title=TITLE):
        """Asks the window manager to close the window, as a user clicking its close button."""
        wid = self.window(title)
        subprocess.run(["wmctrl", "-i", "-c", hex(wid)], check=True)


def xprop(wid, *props):
    return subprocess.run(["xprop", "-id", str(wid)] + list(props),
                          capture_output=True, text=True, check=True).stdout


def window_geometry(wid):
    """(width, height) of the window's drawing area."""
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True,
                         check=True).stdout
    fields = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return int(fields["Width"]), int(fields["Height"])
