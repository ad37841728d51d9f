"""Xorg with the dummy video driver on a display of its own: two monitors side by side,
DUMMY0 at 144.05 Hz and DUMMY1 at 60.02 Hz to its right (modes GLFW rounds to 144 and 60),
and a window manager. Xorg needs root to start; `Unavailable` says why it cannot run.

    server = DummyServer()
    ... DISPLAY=server.display ...
    server.stop()
"""

import os
import shutil
import subprocess
import tempfile
import time

# Modelines whose exact rates are 144.05 Hz and 60.02 Hz: the same timings, two dot clocks.
MODE_144 = "1280x800_144"
MODE_60 = "1280x800_60"
XORG_CONFIG = """
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "%s" 240.45 1280 1368 1504 1728 800 803 809 966
  Modeline "%s" 100.19 1280 1368 1504 1728 800 803 809 966
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "%s"
    Virtual 2560 800
  EndSubSection
EndSection
""" % (MODE_144, MODE_60, MODE_144)

RATE_144 = 240.45e6 / (1728 * 966)
RATE_60 = 100.19e6 / (1728 * 966)




class Unavailable(Exception):
    """The dummy server cannot run here (not root, not installed, or it did not start)."""


class DummyServer:

    def __init__(self):
        if os.geteuid() != 0:
            raise Unavailable("Xorg's dummy driver needs root to start")
        if shutil.which("Xorg") is None or shutil.which("xrandr") is None:
            raise Unavailable("Xorg or xrandr is not installed")
        self.dir = tempfile.mkdtemp(prefix="ferrowind-xorg-")
        self.xorg = self.wm = None
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        config = os.path.join(self.dir, "xorg.conf")
        with open(config, "w") as f:
            f.write(XORG_CONFIG)
        read_fd, write_fd = os.pipe()
        self.xorg = subprocess.Popen(
            ["Xorg", "-displayfd", str(write_fd), "-config", config, "-noreset", "-nolisten",
             "tcp", "-logfile", os.path.join(self.dir, "xorg.log"), "-novtswitch"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd, "rb") as f:
            number = f.readline().strip()  # empty when the server ends first
        if not number:
            raise Unavailable("Xorg with the dummy driver did not start")
        self.display = ":" + number.decode()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("XAUTHORITY", None)
        self.xrandr("--addmode", "DUMMY1", MODE_60)
        self.xrandr("--output", "DUMMY1", "--mode", MODE_60, "--right-of", "DUMMY0")
        # A query makes the server probe its outputs again: only then does the second one count
        # as connected for clients that read the current configuration (GLFW).
        self.xrandr("--query")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while subprocess.run(["wmctrl", "-m"], env=self.env,
                             capture_output=True).returncode != 0:
            if time.monotonic() > deadline:
                raise Unavailable("no window manager came up on the dummy server")
            time.sleep(0.05)

    def xrandr(self, *args):
        subprocess.run(["xrandr"] + list(args), env=self.env, check=True, capture_output=True)

    def stop(self):
        for process in (self.wm, self.xorg):
            if process is None:
                continue
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.wm = self.xorg = None
        shutil.rmtree(self.dir, ignore_errors=True)
