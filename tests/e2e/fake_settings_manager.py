"""A settings manager for screen 0 that writes whatever bytes its test gives it, so that a
malformed _XSETTINGS_SETTINGS property can reach the host. Run with /usr/bin/python3 (it needs
python3-xlib). It takes the _XSETTINGS_S0 selection, announces itself with a MANAGER message
on the root window as managers do, prints "ready", then for every line on standard input
(the property's bytes in hexadecimal) replaces the property and prints "set". It ends, and its
window with it, when standard input closes.
"""

import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event


def main():
    d = display.Display()
    screen = d.screen()
    root = screen.root
    window = root.create_window(0, 0, 1, 1, 0, screen.root_depth, X.InputOutput,
                                X.CopyFromParent)
    selection = d.intern_atom("_XSETTINGS_S0")
    settings = d.intern_atom("_XSETTINGS_SETTINGS")
    window.set_selection_owner(selection, X.CurrentTime)
    d.sync()
    if d.get_selection_owner(selection) != window:
        print("not the owner", flush=True)
        return 1
    message = event.ClientMessage(window=root, client_type=d.intern_atom("MANAGER"),
                                  data=(32, [X.CurrentTime, selection, window.id, 0, 0]))
    root.send_event(message, event_mask=X.StructureNotifyMask)
    d.sync()
    print("ready", flush=True)
    for line in sys.stdin:
        window.change_property(settings, settings, 8, bytes.fromhex(line.strip()))
        d.sync()
        print("set", flush=True)
    window.destroy()
    d.sync()
    return 0


if __name__ == "__main__":
    sys.exit(main())
