"""A stand-in for the desktop portal on the session bus named by DBUS_SESSION_BUS_ADDRESS: it
owns org.freedesktop.portal.Desktop and prints "ready" once it owns the name.

Settings: answers Read (a variant in a variant, as Debian's portal does) and ReadAll for the
appearance colour scheme (the first argument, 0 by default); each line "SCHEME" read from
standard input changes the scheme and emits SettingChanged, then prints "changed"; a line
"KEY VALUE" does the same for another appearance key (contrast, reduced-motion), which the
portal lacks until then.

FileChooser (only when FAKE_PORTAL_FILE_CHOOSER_VERSION is set, that being its "version")
and OpenURI (only when FAKE_PORTAL_OPEN_URI is set): each call is written as one JSON line to
the file FAKE_PORTAL_LOG (interface, method, the two text arguments, the options), answered
with its request object, and then answered by the Response signal on that object, as the
real portal does: the next entry of the JSON list in the file FAKE_PORTAL_ANSWERS
({"response": N, "uris": [...]}), or response 0 without results when the list is used up."""

import json
import os
import sys

from gi.repository import Gio, GLib

SETTINGS_XML = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <method name="ReadAll"><arg type="as" direction="in"/>
    <arg type="a{sa{sv}}" direction="out"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface></node>"""
REQUEST_XML = """<node>
<interface name="org.freedesktop.portal.FileChooser">
  <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  <property name="version" type="u" access="read"/>
</interface>
<interface name="org.freedesktop.portal.OpenURI">
  <method name="OpenURI"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  <property name="version" type="u" access="read"/>
</interface></node>"""
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"

settings = {"color-scheme": int(sys.argv[1]) if len(sys.argv) > 1 else 0}
answers = []


def on_settings_call(connection, sender, path, interface, method, params, invocation):
    values = {key: GLib.Variant("u", value) for key, value in settings.items()}
    if method == "Read":
        namespace, key = params.unpack()
        if namespace != APPEARANCE or key not in values:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "not found")
            return
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", values[key]),)))
    else:
        invocation.return_value(GLib.Variant("(a{sa{sv}})", ({APPEARANCE: values},)))


def plain(value):
    """A D-Bus value as JSON: byte strings ("ay") as text without their final 0."""
    if isinstance(value, GLib.Variant):
        if value.get_type_string() == "ay":
            return bytes(value.unpack()).rstrip(b"\0").decode("utf-8", "replace")
        return plain(value.unpack())
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


def on_request_call(connection, sender, path, interface, method, params, invocation):
    first, second, options = params.unpack()
    raw_options = params.get_child_value(2)
    logged = {"interface": interface, "method": method, "args": [first, second],
              "options": {k: plain(raw_options.lookup_value(k, None)) for k in options}}
    with open(os.environ["FAKE_PORTAL_LOG"], "a") as f:
        f.write(json.dumps(logged) + "\n")
    token = options.get("handle_token", "t")
    request = "%s/request/%s/%s" % (PATH, sender[1:].replace(".", "_"), token)
    invocation.return_value(GLib.Variant("(o)", (request,)))
    answer = answers.pop(0) if answers else {"response": 0}
    results = {}
    if "uris" in answer:
        results["uris"] = GLib.Variant("as", answer["uris"])

    def respond():
        connection.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (answer["response"], results)))
        return False
    GLib.idle_add(respond)


def main():
    global answers
    if os.environ.get("FAKE_PORTAL_ANSWERS"):
        with open(os.environ["FAKE_PORTAL_ANSWERS"]) as f:
            answers = json.load(f)
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.register_object(PATH, Gio.DBusNodeInfo.new_for_xml(SETTINGS_XML).interfaces[0],
                        on_settings_call, None, None)
    offered = Gio.DBusNodeInfo.new_for_xml(REQUEST_XML).interfaces
    versions = {"org.freedesktop.portal.FileChooser":
                os.environ.get("FAKE_PORTAL_FILE_CHOOSER_VERSION"),
                "org.freedesktop.portal.OpenURI":
                "3" if os.environ.get("FAKE_PORTAL_OPEN_URI") else None}
    for info in offered:
        version = versions[info.name]
        if version is None:
            continue
        bus.register_object(PATH, info, on_request_call,
                            lambda *_a, v=int(version): GLib.Variant("u", v), None)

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
