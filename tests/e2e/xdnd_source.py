"""Another program dragging files onto a window and dropping them, over the X drag-and-drop
protocol (XDND): it offers text/uri-list, moves over the target to a point, drops, and serves
the selection the target asks for. It plays only the source's side of the protocol with
client messages, so it needs no pointer grab and no real mouse.

Debian's python3-xlib is importable only by the system's interpreter, which need not be the
one running the tests: the tests run this file with /usr/bin/python3.

    /usr/bin/python3 xdnd_source.py WINDOW_ID X Y < uri-list
"""

import sys
import time

from Xlib import X, display
from Xlib.protocol import event

XDND_VERSION = 5


def _client_message(disp, target, source, message_type, data):
    ev = event.ClientMessage(window=target, client_type=disp.intern_atom(message_type),
                             data=(32, data + [0] * (5 - len(data))))
    target.send_event(ev, event_mask=X.NoEventMask)
    disp.flush()


def drop_uris(target_id, x, y, uri_list, timeout=10):
    """Drags `uri_list` (bytes, CRLF-separated URIs) to (x, y) in the window `target_id`
    and drops it there; returns once the target has finished the drop."""
    disp = display.Display()
    root = disp.screen().root
    source = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, X.InputOnly)
    target = disp.create_resource_object("window", target_id)
    selection = disp.intern_atom("XdndSelection")
    uri_type = disp.intern_atom("text/uri-list")
    source.set_selection_owner(selection, X.CurrentTime)
    origin = root.translate_coords(target, 0, 0)
    root_x, root_y = origin.x + x, origin.y + y
    deadline = time.monotonic() + timeout

    def send(name, data):
        _client_message(disp, target, source, name, [source.id] + data)

    def wait_for(predicate):
        while time.monotonic() < deadline:
            while disp.pending_events():
                ev = disp.next_event()
                if ev.type == X.SelectionRequest:
                    serve(ev)
                elif predicate(ev):
                    return ev
            time.sleep(0.01)
        raise TimeoutError("the drop target did not answer")

    def serve(request):
        if request.target == uri_type:
            request.requestor.change_property(request.property, uri_type, 8, uri_list)
            prop = request.property
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=prop)
        request.requestor.send_event(notify)
        disp.flush()

    def is_message(name):
        atom = disp.intern_atom(name)
        return lambda ev: ev.type == X.ClientMessage and ev.client_type == atom

    # Enter with at most three types, given inline.
    send("XdndEnter", [XDND_VERSION << 24, uri_type])
    send("XdndPosition", [0, (root_x << 16) | root_y, X.CurrentTime,
                          disp.intern_atom("XdndActionCopy")])
    status = wait_for(is_message("XdndStatus"))
    if not status.data[1][1] & 1:
        raise AssertionError("the target refused the drop")
    send("XdndDrop", [0, X.CurrentTime])
    wait_for(is_message("XdndFinished"))
    source.destroy()
    disp.close()


if __name__ == "__main__":
    drop_uris(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.stdin.buffer.read())
