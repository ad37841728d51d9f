"""A stand-in for the desktop portal's settings service on the session bus named by
DBUS_SESSION_BUS_ADDRESS: it owns org.freedesktop.portal.Desktop, answers Read (a variant in
a variant, as Debian's portal does) and ReadAll for the appearance colour scheme, prints
"ready" once it owns its name, and for each line "SCHEME" read from standard input changes
the scheme and emits SettingChanged; a line "KEY VALUE" does the same for another appearance
key (contrast, reduced-motion), which the portal lacks until then."""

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

settings = {"color-scheme": int(sys.argv[1]) if len(sys.argv) > 1 else 0}


def on_call(connection, sender, path, interface, method, params, invocation):
    values = {key: GLib.Variant("u", value) for key, value in settings.items()}
    if method == "Read":
        namespace, key = params.unpack()
        if namespace != APPEARANCE or key not in values:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "not found")
            return
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", values[key]),)))
    else:
        invocation.return_value(GLib.Variant("(a{sa{sv}})", ({APPEARANCE: values},)))


def main():
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    bus.register_object(PATH, node.interfaces[0], on_call, None, None)

    def on_name(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop",
                                   Gio.BusNameOwnerFlags.NONE, on_name, lambda *_: loop.quit())

    def on_line(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        key, value = ("color-scheme", words[0]) if len(words) == 1 else words
        settings[key] = int(value)
        bus.emit_signal(None, PATH, INTERFACE, "SettingChanged",
                        GLib.Variant("(ssv)", (APPEARANCE, key,
                                               GLib.Variant("u", settings[key]))))
        bus.flush_sync(None)
        print("changed", flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_line)
    loop.run()


if __name__ == "__main__":
    main()
