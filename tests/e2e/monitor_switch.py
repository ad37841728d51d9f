"""Takes the X server's first monitor away and brings it back, as unplugging and plugging a
screen does: its RandR CRTC is switched off, then on again with its earlier mode and
outputs. Prints "off" and "on" after each step, each once the server has it; waits for a line
on standard input before switching on.

Debian's python3-xlib is importable only by the system's interpreter: run it with
/usr/bin/python3.
"""

import sys

from Xlib import X, display
from Xlib.ext import randr


def main():
    d = display.Display()
    root = d.screen().root
    resources = randr.get_screen_resources(root)
    crtc = resources.crtcs[0]
    info = randr.get_crtc_info(d, crtc, resources.config_timestamp)
    randr.set_crtc_config(d, crtc, resources.config_timestamp, 0, 0, 0, randr.Rotate_0, [])
    d.sync()
    print("off", flush=True)
    sys.stdin.readline()
    resources = randr.get_screen_resources(root)
    randr.set_crtc_config(d, crtc, resources.config_timestamp, info.x, info.y, info.mode,
                          info.rotation, info.outputs)
    d.sync()
    print("on", flush=True)


if __name__ == "__main__":
    main()
