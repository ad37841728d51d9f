"""A screen reader's side of the accessibility bus, for the accessibility tests: it uses the
same client library screen readers use (pyatspi) and prints what it finds as JSON.

Debian's python3-pyatspi is importable only by the system's interpreter, so the tests run
this file with /usr/bin/python3 in the test's private session bus.

    atspi_client.py tree PID               the application's tree, once it is on the bus
    atspi_client.py do PID NAME ACTION     does the action named ACTION of the object NAME
    atspi_client.py focus PID NAME         asks the object NAME for the focus
    atspi_client.py caret PID NAME OFFSET  moves the caret of the text object NAME
    atspi_client.py listen PID SECONDS     announcements heard from the application
    atspi_client.py events PID SECONDS TYPE...
                                           after reading the tree once, the events of
                                           these types from the application
    atspi_client.py status PROPERTY BOOL   sets a property of the bus's status object
"""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402


def application(pid, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except GLib.Error:
                pass
        if time.monotonic() > deadline:
            raise SystemExit("no application with pid %d on the accessibility bus" % pid)
        time.sleep(0.1)


def describe(acc):
    acc.clear_cache()
    out = {"role": acc.get_role_name(), "name": acc.get_name(),
           "description": acc.get_description(), "attributes": acc.get_attributes() or {},
           "accessible_id": acc.get_accessible_id()}
    states = acc.get_state_set()
    out["states"] = sorted(Atspi.StateType(s).value_nick for s in states.get_states())
    component = acc.get_component_iface()
    if component is not None:
        r = component.get_extents(Atspi.CoordType.SCREEN)
        out["extents"] = [r.x, r.y, r.width, r.height]
    action = acc.get_action_iface()
    if action is not None:
        out["actions"] = [action.get_action_name(i) for i in range(action.get_n_actions())]
    text = acc.get_text_iface()
    if text is not None:
        out["text"] = text.get_text(0, -1)
        out["caret"] = text.get_caret_offset()
    out["children"] = [describe(acc.get_child_at_index(i)) for i in range(acc.get_child_count())]
    return out


def find(acc, name):
    acc.clear_cache()
    if acc.get_name() == name:
        return acc
    for i in range(acc.get_child_count()):
        hit = find(acc.get_child_at_index(i), name)
        if hit is not None:
            return hit
    return None


def found(pid, name, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        hit = find(application(pid), name)
        if hit is not None:
            return hit
        if time.monotonic() > deadline:
            raise SystemExit("no object named %r" % name)
        time.sleep(0.1)


def main(argv):
    command = argv[1]
    if command == "tree":
        print(json.dumps(describe(application(int(argv[2])))))
    elif command == "do":
        acc = found(int(argv[2]), argv[3])
        action = acc.get_action_iface()
        names = [action.get_action_name(i) for i in range(action.get_n_actions())]
        print(json.dumps({"done": action.do_action(names.index(argv[4]))}))
    elif command == "focus":
        print(json.dumps({"done": found(int(argv[2]), argv[3]).get_component_iface().grab_focus()}))
    elif command == "caret":
        text = found(int(argv[2]), argv[3]).get_text_iface()
        print(json.dumps({"done": text.set_caret_offset(int(argv[4]))}))
    elif command in ("listen", "events"):
        pid, seconds = int(argv[2]), float(argv[3])
        types = argv[4:] if command == "events" else ["object:announcement"]
        heard = []

        def on_event(event):
            try:
                if event.source.get_process_id() != pid:
                    return
            except GLib.Error:
                return
            heard.append({"type": event.type, "detail": str(event.any_data)})

        listener = Atspi.EventListener.new(on_event)
        for event_type in types:
            listener.register(event_type)
        app = application(pid)
        if command == "events":
            describe(app)  # as a reader does before it follows changes
        print(json.dumps({"listening": True}), flush=True)
        GLib.timeout_add(int(seconds * 1000), lambda: Atspi.event_quit() or False)
        Atspi.event_main()
        print(json.dumps({"heard": heard}))
    elif command == "status":
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", argv[2],
                                             GLib.Variant("b", argv[3] == "true"))),
                      None, Gio.DBusCallFlags.NONE, 10000, None)
        print(json.dumps({"set": argv[2]}))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
