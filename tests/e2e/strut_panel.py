"""A desktop panel: a dock window along the top of the screen that reserves its rows
(_NET_WM_STRUT_PARTIAL), so that the window manager takes them out of the work area. Prints
"ready" once mapped and stays until its standard input closes.

Debian's python3-xlib is importable only by the system's interpreter: run it with
/usr/bin/python3.

    /usr/bin/python3 strut_panel.py HEIGHT
"""

import sys

from Xlib import display


def main():
    height = int(sys.argv[1])
    d = display.Display()
    screen = d.screen()
    width = screen.width_in_pixels
    w = screen.root.create_window(0, 0, width, height, 0, screen.root_depth)
    atom = d.intern_atom
    w.change_property(atom("_NET_WM_WINDOW_TYPE"), atom("ATOM"), 32,
                      [atom("_NET_WM_WINDOW_TYPE_DOCK")])
    w.change_property(atom("_NET_WM_STRUT_PARTIAL"), atom("CARDINAL"), 32,
                      [0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0])
    w.map()
    d.sync()
    print("ready", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
