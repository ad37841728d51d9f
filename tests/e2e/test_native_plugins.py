"""Native Linux plugins, built as real plugins are against the plugin API the bundle carries
(tests/native_plugins), loaded from a bundle's lib/ and driven by the application.

The bundle's lib/ also holds what a bundle made by the tool would: a library with the plugin
API's soname (a decoy that ends the process if it is ever loaded), and the native part of a
plugin the host serves itself (which ends the process if it is ever loaded)."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

import harness
from plugin_calls import call, method_call, reply_value

PLUGINS = os.environ.get("FERROWIND_NATIVE_PLUGINS", "")
ALL = ("echo_channel", "pigeon_codec", "event_stream", "pixel_texture", "view_dialog",
       "toplevel_state")


def std(value):
    """The standard codec's bytes of a small value (null, bool, 32-bit int, text, list)."""
    if value is None:
        return b"\x00"
    if value is True or value is False:
        return b"\x01" if value else b"\x02"
    if isinstance(value, int):
        return b"\x03" + struct.pack("<i", value)
    if isinstance(value, str):
        data = value.encode()
        return b"\x07" + bytes([len(data)]) + data
    if isinstance(value, list):
        return b"\x0c" + bytes([len(value)]) + b"".join(std(v) for v in value)
    if isinstance(value, Custom):
        return bytes([value.type]) + std(value.value)
    raise TypeError(value)


class Custom:
    """A value of a custom type of the generated codec: its type byte, then its payload."""

    def __init__(self, type_byte, value):
        self.type, self.value = type_byte, value


def swatch(name, shade, tags):
    return Custom(130, [name, Custom(129, shade), tags])


def bundle_with_plugins(testcase, plugins=ALL, extra=None):
    """A private bundle whose lib/ holds `plugins`, the decoy API, the served plugin and a
    file that is no library; `extra` maps further file names of the bundle to contents."""
    tmp = tempfile.mkdtemp(prefix="ferrowind-e2e-native-")
    testcase.addCleanup(shutil.rmtree, tmp, True)
    bundle = harness.copy_bundle(tmp)
    lib = os.path.join(bundle, "lib")
    os.makedirs(lib, exist_ok=True)
    for name in plugins:
        shutil.copy(os.path.join(PLUGINS, "lib%s_plugin.so" % name), lib)
    shutil.copy(os.path.join(PLUGINS, "decoy", "libflutter_linux_gtk.so"), lib)
    shutil.copy(os.path.join(PLUGINS, "liburl_launcher_linux_plugin.so"), lib)
    with open(os.path.join(lib, "libbroken_plugin.so"), "w") as f:
        f.write("not a library\n")
    for name, text in (extra or {}).items():
        with open(os.path.join(bundle, name), "w") as f:
            f.write(text)
    return bundle


def host_of(bundle, scenario):
    return harness.Host(scenario=scenario, bundle=bundle,
                        executable=os.path.join(bundle, "ferrowind"))


def messages(host, channel):
    return [r for r in host.events("message") if r["channel"] == channel]


class NativePluginsTest(unittest.TestCase):
    def test_plugins_answer_their_channels(self):
        lighten = "dev.flutter.pigeon.pigeon_codec.PaletteApi.lighten"
        listener = "dev.flutter.pigeon.pigeon_codec.PaletteListener.lightened"
        request = std([swatch("teal", 1, ["a"])]).hex()
        sends = [
            # 1-5: a method channel, its errors, a late answer and a call never answered
            call("ferrowind_test/echo", "echo", {"a": [1, "x"]}),
            call("ferrowind_test/echo", "fail", "why"),
            call("ferrowind_test/echo", "nothing"),
            call("ferrowind_test/echo", "later", "x"),
            call("ferrowind_test/echo", "drop"),
            # 6: raw bytes, answered twice by the plugin
            "send ferrowind_test/raw hex:010203",
            # 7-8: the plugin calls the application, with and without awaiting it
            call("ferrowind_test/echo", "ask", "q"),
            call("ferrowind_test/echo", "notify", "n"),
            # 9-11: generated-style codec with custom types, on a basic and a method channel
            "send %s hex:%s" % (lighten, request),
            "send %s stdmessage:[1]" % lighten,
            call("pigeon_codec/method", "shades"),
            # 12-16: event channels, with and without stream handlers
            call("event_stream/events", "listen"),
            call("event_stream/events", "listen", "refuse"),
            call("event_stream/events", "cancel"),
            call("event_stream/ticks", "listen"),
            call("event_stream/ticks", "cancel"),
            # 17: a pixel-buffer texture
            call("pixel_texture/control", "create"),
            # 18-19: the view and a dialog on its toplevel
            call("view_dialog/control", "describe"),
            call("view_dialog/control", "open"),
        ]
        scenario = "\n".join(
            ["reply ferrowind_test/echo hex:" + ("00" + std("yes").hex()),
             "reply %s hex:%s" % (listener, std(["thanks"]).hex())] + sends + [
                "await",
                # The application shows the textures under the ids the plugin answered.
                "texture reply:17 5 7",
                # 20-21: the frame was asked of the plugin; then the texture goes away
                call("pixel_texture/control", "stats"),
                call("pixel_texture/control", "remove"),
                "await",
                "texture reply:17 5 7",
                # 22: an OpenGL texture of the plugin's own
                call("pixel_texture/control", "createGL"),
                "await",
                "texture reply:22 5 7",
                # 23-24: a fresh channel object of the name removes the handler
                call("ferrowind_test/echo", "unregister"),
                "await",
                call("ferrowind_test/echo", "echo", "gone"),
                "await",
                # 25: what the getters of the host's objects hand out
                call("view_dialog/control", "ownership"),
                "await",
            ]) + "\n"
        bundle = bundle_with_plugins(self)
        with host_of(bundle, scenario) as host:
            done = lambda r: r["seq"] == 25
            host.wait_event("reply", done, timeout=60)
            got = {r["seq"]: r for r in host.events("reply")}
            value = lambda n: reply_value(got[n])

            # The replaced handler's user data went, once; the one replacing it stayed.
            self.assertEqual(host.stdout.count("echo_channel: placeholder handler released\n"),
                             1)
            self.assertEqual(value(1), ("ok", {"a": [1, "x"]}))
            self.assertEqual(value(2), ("error", "bad", "it failed", "why"))
            self.assertEqual(value(3), ("empty",))
            self.assertEqual(value(4), ("ok", "x"))
            self.assertEqual(value(5), ("empty",))
            self.assertEqual(got[6]["hex"], "030201")
            host.wait_output("echo_channel: second response refused: already responded\n")

            self.assertEqual(value(7), ("ok", ["success", "yes"]))
            asked = [method_call(m) for m in messages(host, "ferrowind_test/echo")]
            self.assertIn(("question", "q"), asked)
            self.assertIn(("note", "n"), asked)
            self.assertEqual(value(8), ("ok", None))
            buffers = [method_call(m) for m in messages(host, "dev.flutter/channel-buffers")]
            self.assertEqual(buffers, [("resize", ["ferrowind_test/echo", 3]),
                                       ("overflow", ["ferrowind_test/echo", True])])

            self.assertEqual(got[9]["hex"],
                             std([swatch("teal", 2, ["a", "lightened"])]).hex())
            told = messages(host, listener)
            self.assertEqual([m["hex"] for m in told],
                             [std([swatch("teal", 2, ["a", "lightened"])]).hex()])
            host.wait_output("pigeon_codec: listener answered [thanks]\n")
            self.assertEqual(got[10]["hex"], std(["argument", "expected [Swatch]", None]).hex())
            self.assertEqual(got[11]["hex"],
                             "00" + std([Custom(129, 0), Custom(129, 1), Custom(129, 2)]).hex())

            self.assertEqual(value(12), ("ok", None))
            self.assertEqual(value(13), ("error", "refused", "not now", None))
            self.assertEqual(value(14), ("ok", None))
            host.wait_output("event_stream: cancelled\n")
            stream = [m["hex"] for m in messages(host, "event_stream/events")]
            self.assertEqual(stream, ["00" + std(1).hex(), "00" + std("two").hex(),
                                      "01" + (std("oops") + std("stream trouble")
                                              + std(True)).hex(), ""])
            self.assertEqual([m["hex"] for m in messages(host, "event_stream/ticks")],
                             ["00" + std("early").hex()])
            self.assertEqual((value(15), value(16)), (("ok", None), ("ok", None)))

            # Each texture is known by its address, which the plugin sent as its id.
            pixels, gl = value(17)[1], value(22)[1]
            self.assertGreater(pixels, 0xffff)
            self.assertNotEqual(pixels, gl)
            frames = host.events("texture")
            self.assertEqual([(t["id"], t["result"]) for t in frames],
                             [(pixels, True), (pixels, False), (gl, True)])
            self.assertEqual((frames[0]["target"], frames[0]["format"]), (0x0DE1, 0x8058))
            self.assertEqual((frames[2]["target"], frames[2]["name"], frames[2]["format"]),
                             (0x0DE1, 7, 0x8058))
            self.assertEqual(value(20), ("ok", [1, 5, 7]))
            self.assertEqual(value(21), ("ok", True))
            host.wait_output("ferrowind: no texture handler found for Texture ID: %d\n" % pixels)

            # The host's accessibility utility, not GTK's, and NO_AT_BRIDGE as it was.
            self.assertEqual(value(18), ("ok", [True, True, 0, True, "Ferrowind", True]))
            self.assertEqual(value(19), ("ok", None))
            dialog = host.window("view_dialog test dialog")
            transient = harness.xprop(dialog, "WM_TRANSIENT_FOR")
            self.assertEqual(int(transient.split("#")[-1].strip(), 16), host.window())

            self.assertEqual(value(23), ("ok", None))
            host.wait_output("echo_channel: plugin released\n")
            self.assertEqual(value(24), ("empty",))
            # Lent (transfer none) but for the registry's new registrar (transfer full).
            self.assertEqual(value(25), ("ok", {
                "fl_plugin_registrar_get_messenger": 0,
                "fl_plugin_registrar_get_texture_registrar": 0,
                "fl_plugin_registrar_get_view": 0,
                "fl_view_get_engine": 0,
                "fl_engine_get_binary_messenger": 0,
                "fl_engine_get_texture_registrar": 0,
                "fl_engine_for_id": 0,
                "fl_plugin_registry_get_registrar_for_plugin": 1,
            }))
            host.wait_output("ferrowind: no handler found for channel ferrowind_test/echo\n")

            host.close()
            self.assertEqual(host.wait(), 0)
            out = host.stdout
            self.assertIn("ferrowind: native plugin UrlLauncherPlugin "
                          "(lib/liburl_launcher_linux_plugin.so) skipped: the host serves it "
                          "itself\n", out)
            self.assertIn("ferrowind: native plugin lib/libbroken_plugin.so not loaded: ", out)
            self.assertNotIn("decoy plugin API loaded", out)
            self.assertNotIn("served plugin loaded", out)
            # The handlers were dropped as the engine stopped, releasing the plugin.
            self.assertIn("view_dialog: plugin released\n", out)
            self.assertEqual(host.events("violation"), [])

    def test_the_views_toplevel_is_the_hosts_window(self):
        # What a plugin does to its view's toplevel happens to the host's window, and the
        # toplevel's state is the host window's: each answer is the state GTK reports once
        # its "window-state-event" came, which the window manager's _NET_WM_STATE drives.
        # Each answer is [maximized, fullscreen, iconified]; a step checks what it changed
        # (a window manager may pass through other states on the way).
        MAX, FULL, ICON = 0, 1, 2
        steps = [
            ("state", {MAX: False, FULL: False, ICON: False}),
            ("maximize", {MAX: True}),
            ("unmaximize", {MAX: False}),
            ("fullscreen", {FULL: True}),
            ("unfullscreen", {FULL: False}),
            ("iconify", {ICON: True}),
            ("deiconify", {ICON: False}),
            ("iconify", {ICON: True}),
            ("present", {ICON: False}),
            ("maximize", {MAX: True}),
            ("fullscreen", {FULL: True, ICON: False}),
            ("state", {}),  # the state GTK reports at the end, compared with the X server's
        ]
        # The window is on screen from the application's first frame on, which the lifecycle
        # tells; the window manager keeps no state for a window it has not mapped yet.
        scenario = "frame\nwait-message flutter/lifecycle 10000\n" + "".join(
            "%s\nawait\n" % call("toplevel_state/control", method) for method, _ in steps)
        bundle = bundle_with_plugins(self, plugins=("toplevel_state",))
        with host_of(bundle, scenario) as host:
            host.wait_event("reply", lambda r: r["seq"] == len(steps), timeout=60)
            got = {r["seq"]: reply_value(r) for r in host.events("reply")}
            for seq, (method, wanted) in enumerate(steps, start=1):
                self.assertEqual(got[seq][0], "ok", "%d: %s" % (seq, method))
                state = got[seq][1]
                self.assertEqual({i: state[i] for i in wanted}, wanted, "%d: %s" % (seq, method))
            # The window manager holds the host's window as GTK says, and it was minimised
            # meanwhile (whether a maximized window stays so when it goes fullscreen is the
            # window manager's choice).
            wm_state = harness.xprop(host.window(), "_NET_WM_STATE")
            self.assertEqual(got[len(steps)][1],
                             ["_NET_WM_STATE_MAXIMIZED_VERT" in wm_state,
                              "_NET_WM_STATE_FULLSCREEN" in wm_state,
                              "_NET_WM_STATE_HIDDEN" in wm_state])
            self.assertIn("_NET_WM_STATE_FULLSCREEN", wm_state)
            lifecycle = [m.get("text") for m in messages(host, "flutter/lifecycle")]
            self.assertIn("AppLifecycleState.paused", lifecycle)
            host.close()
            self.assertEqual(host.wait(), 0)
            self.assertEqual(host.events("violation"), [])

    def test_plugins_list_chooses_the_plugins(self):
        # Only the listed plugins load; a class whose name does not give the function falls
        # back to the library's one registration function; a served class is skipped unread.
        listing = ("# plugins of this bundle\n"
                   "lib/libecho_channel_plugin.so EchoChannelPlugin\n"
                   "\n"
                   "lib/libpixel_texture_plugin.so TexturesOfMine\n"
                   "lib/libwindow_manager_plugin.so WindowManagerPlugin\n")
        scenario = "\n".join([call("ferrowind_test/echo", "echo", 5),
                              call("pixel_texture/control", "create"),
                              call("event_stream/events", "listen"), "await"]) + "\n"
        bundle = bundle_with_plugins(self, extra={"plugins.list": listing})
        with host_of(bundle, scenario) as host:
            host.wait_event("reply", lambda r: r["seq"] == 3, timeout=60)
            got = {r["seq"]: reply_value(r) for r in host.events("reply")}
            self.assertEqual(got[2][0], "ok")  # the texture's address
            del got[2]
            self.assertEqual(got, {1: ("ok", 5), 3: ("empty",)})
            host.close()
            self.assertEqual(host.wait(), 0)
            self.assertIn("ferrowind: native plugin WindowManagerPlugin "
                          "(lib/libwindow_manager_plugin.so) skipped: the host serves it "
                          "itself\n", host.stdout)
            self.assertNotIn("libbroken_plugin.so", host.stdout)

    def test_bad_plugins_and_lines_are_named_and_the_rest_load(self):
        # A registration that throws, a plugin taking a channel the host answers, lines that
        # cannot be used and paths leaving the bundle: each said in one line, the host goes on.
        listing = ("lib/libhostile_plugin.so HostilePlugin\n"
                   "lib/libecho_channel_plugin.so EchoChannelPlugin\n"
                   "lib/libpixel_texture_plugin.so\n"
                   "%s/lib/libevent_stream_plugin.so EventStreamPlugin\n"
                   "lib/../lib/libevent_stream_plugin.so EventStreamPlugin\n")
        bundle = bundle_with_plugins(self, plugins=ALL + ("hostile",))
        with open(os.path.join(bundle, "plugins.list"), "w") as f:
            f.write(listing % bundle)
        scenario = call("ferrowind_test/echo", "echo", 7) + "\n"
        with harness.Host(scenario=scenario, bundle=bundle, env={"FERROWIND_DEBUG_PLUGINS": "1"},
                          executable=os.path.join(bundle, "ferrowind")) as host:
            host.wait_event("reply", lambda r: r["seq"] == 1, timeout=60)
            self.assertEqual(reply_value(host.events("reply")[0]), ("ok", 7))
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            out = host.stdout
            hostile = "HostilePlugin (lib/libhostile_plugin.so)"
            expected = [
                "ferrowind: plugins.list line 3: expected a library file and a plugin class "
                "name; line skipped\n",
                "ferrowind: plugins.list line 4: the library path %s/lib/libevent_stream_plugin.so"
                " is absolute; it must lie inside the bundle; line skipped\n" % bundle,
                "ferrowind: plugins.list line 5: the library path "
                "lib/../lib/libevent_stream_plugin.so has a \"..\" part; it must lie inside the "
                "bundle; line skipped\n",
                "ferrowind: registering native plugin %s "
                "(hostile_plugin_register_with_registrar)\n" % hostile,
                "ferrowind: native plugin %s replaces the host's handler of channel "
                "flutter/mousecursor\n" % hostile,
                "ferrowind: native plugin %s not loaded: its registration threw: hostile plugin "
                "refuses to register\n" % hostile,
                "ferrowind: registering native plugin EchoChannelPlugin "
                "(lib/libecho_channel_plugin.so) (echo_channel_plugin_register_with_registrar)\n",
            ]
            at = 0
            for line in expected:
                found = out.find(line, at)
                self.assertGreaterEqual(found, 0, line + "\n--- in ---\n" + out)
                self.assertEqual(out.count(line), 1, line)
                at = found + len(line)
            # GTK starts for the plugins without a critical of its own.
            self.assertNotIn("CRITICAL", host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])

    def test_a_bundle_without_native_plugins_loads_neither_the_api_nor_gtk(self):
        with harness.Host(scenario="frame\n") as host:
            host.wait_event("frame")
            with open("/proc/%d/maps" % host.proc.pid) as f:
                maps = f.read()
            self.assertNotIn("libflutter_linux_gtk", maps)
            self.assertNotIn("libgtk-3", maps)
            host.close()
            self.assertEqual(host.wait(), 0)
            self.assertNotIn("native plugin", host.stdout)


if __name__ == "__main__":
    unittest.main()
