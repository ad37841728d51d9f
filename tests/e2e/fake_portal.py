"""A stand-in for the desktop portal's settings service on the session bus named by
DBUS_SESSION_BUS_ADDRESS: it owns org.freedesktop.portal.Desktop, answers Read (a variant in
a variant, as Debian's portal does) and ReadAll for the appearance colour scheme, prints
"ready" once it owns its name, and for each line "SCHEME" read from standard input changes
the scheme and emits SettingChanged."""

import sys

from gi.repository import Gio, GLib

XML = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <method name="ReadAll"><arg type="as" direction="in"/>
    <arg type="a{sa{sv}}" direction="out"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface></node>"""
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"

scheme = int(sys.argv[1]) if len(sys.argv) > 1 else 0


def on_call(connection, sender, path, interface, method, params, invocation):
    value = GLib.Variant("u", scheme)
    if method == "Read":
        namespace, key = params.unpack()
        if (namespace, key) != (APPEARANCE, "color-scheme"):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "not found")
            return
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value),)))
    else:
        invocation.return_value(GLib.Variant("(a{sa{sv}})",
                                             ({APPEARANCE: {"color-scheme": value}},)))


def main():
    global scheme
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object(PATH, node.interfaces[0], on_call, None, None)

    def on_name(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop",
                                   Gio.BusNameOwnerFlags.NONE, on_name, lambda *_: loop.quit())

    def on_line(channel, condition):
        global scheme
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        scheme = int(line)
        bus.emit_signal(None, PATH, INTERFACE, "SettingChanged",
                        GLib.Variant("(ssv)", (APPEARANCE, "color-scheme",
                                               GLib.Variant("u", scheme))))
        bus.flush_sync(None)
        print("changed", flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_line)
    loop.run()


if __name__ == "__main__":
    main()
