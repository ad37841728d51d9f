"""The Flutter tool's dev loop against the real bundle: the engine switches it passes (in the
environment and as arguments, the way a custom device passes `${engineOptions}`), the lines it
reads from the host's standard output through a pipe (the VM service's address, the
application's print()), a hot restart while a key is held and a text field is attached, and
the custom device entry the bundle ships."""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import harness
from harness import Host
from plugin_calls import call, method_call
from test_framework_traffic import cursor_call, cursor_image

VM_SERVICE = re.compile(r"The Dart VM service is listening on ((http|//)[a-zA-Z0-9:/=_\-\.\[\]]+)")
GLFW_KEY_LEFT_SHIFT = 340


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=30)


def aot_bundle(testcase):
    """A private copy of the bundle with an application library, run in ahead-of-time mode."""
    tmp = tempfile.mkdtemp(prefix="ferrowind-e2e-aot-")
    testcase.addCleanup(shutil.rmtree, tmp, True)
    bundle = harness.copy_bundle(tmp)
    with open(os.path.join(bundle, "libapp.so"), "wb") as f:
        f.write(b"\x7fELF")
    return bundle


class Switches(unittest.TestCase):
    """The engine's command line: the environment's switches, then the arguments'."""

    def test_environment_and_arguments_in_order(self):
        cases = [
            ("split arguments after the environment's",
             {"FLUTTER_ENGINE_SWITCHES": "2", "FLUTTER_ENGINE_SWITCH_1": "vm-service-port=0",
              "FLUTTER_ENGINE_SWITCH_2": "enable-dart-profiling=true"},
             ["--trace-startup  --vm-service-port=8181", "", "  ", "--verbose-logging"],
             ["ferrowind", "--vm-service-port=0", "--enable-dart-profiling=true",
              "--trace-startup", "--vm-service-port=8181", "--verbose-logging"],
             []),
            ("a missing switch is skipped",
             {"FLUTTER_ENGINE_SWITCHES": "3", "FLUTTER_ENGINE_SWITCH_1": "start-paused",
              "FLUTTER_ENGINE_SWITCH_3": "route=/a"},
             [], ["ferrowind", "--start-paused", "--route=/a"],
             ["ferrowind: FLUTTER_ENGINE_SWITCH_2 is not set: skipped\n"]),
            ("a count that is no number",
             {"FLUTTER_ENGINE_SWITCHES": "two", "FLUTTER_ENGINE_SWITCH_1": "start-paused"},
             ["--x"], ["ferrowind", "--x"],
             ['ferrowind: FLUTTER_ENGINE_SWITCHES="two" is no number of switches: '
              "none are read from the environment\n"]),
            ("at most 50",
             dict({"FLUTTER_ENGINE_SWITCHES": "51"},
                  **{"FLUTTER_ENGINE_SWITCH_%d" % i: "s%d" % i for i in range(1, 52)}),
             [], ["ferrowind"] + ["--s%d" % i for i in range(1, 51)],
             ["ferrowind: FLUTTER_ENGINE_SWITCHES=51: only the first 50 are read\n"]),
        ]
        for name, env, args, argv, lines in cases:
            with self.subTest(name), Host(scenario="", env=env, args=args) as host:
                self.assertEqual(host.wait_event("run")["argv"], argv)
                host.close()
                self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
                for line in lines:
                    self.assertIn(line, host.stdout)
                if not lines:
                    self.assertNotIn("FLUTTER_ENGINE_SWITCH", host.stdout)

    def test_help_and_bad_arguments(self):
        with Host(scenario="", args=["--vm-service-port=0", "--help"]) as host:
            self.assertEqual(host.wait(), 0)
            self.assertTrue(host.stdout.startswith("usage: "), host.stdout)
            self.assertIn("[SWITCH...]", host.stdout)
            self.assertEqual(host.events(), [])  # nothing started
        for bad in ["vm-service-port=0", "--vm-service-port=0 -v", "--", "--=1"]:
            with self.subTest(bad), Host(scenario="", args=["--x", bad]) as host:
                self.assertEqual(host.wait(), 2)
                word = bad.split()[-1]
                self.assertEqual(host.stderr, 'ferrowind: not an engine switch: "%s" (switches are '
                                 "--name or --name=value; see --help)\n" % word)
                self.assertEqual(host.stdout, "")
                self.assertEqual(host.events(), [])


class VmService(unittest.TestCase):
    """The tool finds the VM service by its line on standard output, a pipe, while the
    application runs."""

    def test_on_in_a_debug_bundle(self):
        cases = [
            ("default", [], None),
            ("port and no auth codes", ["--vm-service-port=39555 --disable-service-auth-codes"],
             "http://127.0.0.1:39555/"),
        ]
        for name, args, url in cases:
            with self.subTest(name), Host(scenario="", args=args) as host:
                found = harness._poll("the VM service line",
                                      lambda: VM_SERVICE.search(host.stdout), 10)
                self.assertIsNone(host.proc.poll())
                self.assertTrue(host.stdout[found.end():].startswith("\n"), host.stdout)
                if url is None:
                    self.assertRegex(found.group(1), r"^http://127\.0\.0\.1:\d+/[A-Za-z0-9_\-]+=/$")
                else:
                    self.assertEqual(found.group(1), url)
                host.close()
                self.assertEqual(host.wait(), 0, host.stderr)

    def test_off_when_asked_and_by_default_ahead_of_time(self):
        cases = [
            ("debug, switched off", None, ["--disable-vm-service"]),
            ("ahead of time", aot_bundle(self), []),
        ]
        for name, bundle, args in cases:
            env = {"STANDIN_ENGINE_AOT": "1"} if bundle else {}
            with self.subTest(name), Host(scenario="print up\n", bundle=bundle, env=env,
                                          args=args) as host:
                host.wait_output("flutter: up\n")
                host.close()
                self.assertEqual(host.wait(), 0, host.stderr)
                self.assertNotIn("The Dart VM service", host.stdout)


class Printing(unittest.TestCase):
    """Dart's print() as the tool's log reader expects it: `flutter: ` and the text, each
    line at once."""

    def test_printed_lines_reach_the_pipe_while_the_app_runs(self):
        scenario = "print hello from dart\nsleep 200\nprint  with blanks  \nsleep 60000\n"
        with Host(scenario=scenario) as host:
            host.wait_output("flutter: hello from dart\n")
            host.wait_output("flutter:  with blanks  \n")
            self.assertIsNone(host.proc.poll(), "the lines came only when the host ended")
            host.close()
            self.assertEqual(host.wait(), 0, host.stderr)
            self.assertEqual(host.events("violation"), [])


SET_CLIENT = ('send flutter/textinput jsonmethod:TextInput.setClient [{client},'
              '{{"inputType":{{"name":"TextInputType.text"}},"inputAction":"TextInputAction.done"}}]')
SET_STATE = ('send flutter/textinput jsonmethod:TextInput.setEditingState '
             '{{"text":"{text}","selectionBase":{n},"selectionExtent":{n}}}')


class HotRestart(unittest.TestCase):
    def test_a_key_held_across_a_restart_and_the_old_client(self):
        scenario = "\n".join([
            "framework-keys legacy",
            SET_CLIENT.format(client=1),
            SET_STATE.format(text="ab", n=2),
            "await",
            # x down and up, then Shift down, which is held across the restart
            "wait-message flutter/keyevent 60000",
            "wait-message flutter/keyevent 60000",
            "wait-message flutter/keyevent 60000",
            "restart",
            "# the restarted application",
            "wait-message flutter/keyevent 60000",
            "wait-message flutter/keyevent 60000",
            SET_CLIENT.format(client=2),
            SET_STATE.format(text="", n=0),
            "await",
        ]) + "\n"
        host = Host(scenario=scenario)
        host.start()
        self.addCleanup(host.stop)
        host.wait_event("window_metrics")
        xdotool("windowactivate", "--sync", host.window())
        host.wait_event("reply", lambda r: r["seq"] == 2)

        def states(client, after_restart=False):
            events = host.events()
            if after_restart:
                # The first step of the restarted application (Shift's press, before it, may
                # still be settled on the way).
                restart = next(i for i, r in enumerate(events)
                               if r["event"] == "scenario" and r["line"] == 10)
                events = events[restart:]
            out = []
            for m in events:
                if m["event"] != "message" or m["channel"] != "flutter/textinput":
                    continue
                call = json.loads(m["text"])
                if call["method"] == "TextInputClient.updateEditingState" and \
                        call["args"][0] == client:
                    out.append(call["args"][1]["text"])
            return out

        xdotool("key", "x")
        host.wait_event("message", lambda r: "abx" in states(1))
        xdotool("keydown", "shift")
        # The step after the restart begins once the restarted application runs.
        host.wait_event("scenario", lambda r: r["line"] == 10)
        xdotool("keyup", "shift")
        xdotool("key", "y")
        host.wait_event("reply", lambda r: r["seq"] == 4)
        xdotool("key", "z")
        host.wait_event("message", lambda r: "z" in states(2))

        raw = [json.loads(m["text"]) for m in host.events("message")
               if m["channel"] == "flutter/keyevent"]
        host.close()
        self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
        # Neither key data nor a raw key event told the restarted framework of Shift's release.
        self.assertEqual(host.events("violation"), [])
        self.assertEqual([(k["keyCode"], k["type"]) for k in raw
                          if k["keyCode"] == GLFW_KEY_LEFT_SHIFT],
                         [(GLFW_KEY_LEFT_SHIFT, "keydown")])
        self.assertEqual(states(1, after_restart=True), [],
                         "the old client was edited after the restart")
        self.assertEqual(states(2), ["", "z"])

    def test_the_applications_plugin_state_starts_afresh(self):
        def title(label):
            return ('send flutter/platform jsonmethod:SystemChrome.setApplicationSwitcherDescription '
                    '{"label":"%s","primaryColor":4282549748}' % label)
        scenario = "\n".join([
            "send flutter/platform jsonmethod:System.initializationComplete",
            call("window_manager", "setPreventClose", {"isPreventClose": True}),
            title("before"), title("before again"),
            "await",
            "restart",
            # The restarted application names its window again, and does nothing else.
            title("after"),
            "await",
        ]) + "\n"
        with Host(scenario=scenario, env={"FERROWIND_ROUTE": "/settings"}) as host:
            host.window("after")
            host.close("after")
            # Neither the old prevent-close flag nor the old readiness keeps the window.
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            messages = [(m["channel"], m.get("text", "")) for m in host.events("message")]
            # The initial route again for the restarted application, once each.
            self.assertEqual([t for c, t in messages if c == "flutter/navigation"],
                             ['{"method":"pushRoute","args":"/settings"}'] * 2)
            self.assertNotIn("System.requestAppExit", "".join(t for _, t in messages))
            # Nobody listens for the window's events after the restart: no "close" event.
            self.assertNotIn("close", [method_call(r)[1]["eventName"] for r in host.events("message")
                                       if r["channel"] == "window_manager"])
            self.assertEqual(host.events("violation"), [])

    def test_the_pointer_is_the_default_again_after_a_restart(self):
        """A shape and a hidden pointer of the old application, each undone by a restart. The
        gates wait for Shift going down or up (one message each; a release after a restart
        is swallowed, so each restart is followed by a press)."""
        gate = "wait-message flutter/keyevent 30000"
        lines = [gate, cursor_call("text"), "await", gate, "restart",
                 gate, cursor_call("none"), "await", gate, "restart", gate]
        restarted = [n + 2 for n, line in enumerate(lines) if line == "restart"]
        with Host(scenario="\n".join(lines) + "\n") as host:
            wid = host.window()
            xdotool("windowactivate", "--sync", wid)
            xdotool("mousemove", "--window", wid, 40, 40)
            host.wait_event("pointer")
            default = cursor_image()

            def shown(changed):
                image = None
                for _ in range(100):
                    image = cursor_image()
                    if changed(image):
                        break
                    subprocess.run(["sleep", "0.05"])
                return image

            for seq, (asked, after) in enumerate(zip(("text", "none"), restarted), start=1):
                with self.subTest(asked=asked):
                    xdotool("keydown", "shift")
                    host.wait_event("reply", lambda r: r["seq"] == seq)
                    image = shown(lambda i: i != default)
                    self.assertNotEqual(image, default)
                    if asked == "none":
                        self.assertEqual(image[2], 0, image)
                    xdotool("keyup", "shift")
                    host.wait_event("scenario", lambda r: r["line"] == after)
                    self.assertEqual(shown(lambda i: i == default), default)
            xdotool("keydown", "shift")
            xdotool("keyup", "shift")
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])

    def test_late_key_answers_are_waited_for(self):
        # A busy UI thread: the framework deletes the character itself and answers "handled"
        # after 1.5 s; the host must not delete another one at its 1 s bound. The marker key
        # after it is left to the host, which types it where the framework's edit left the
        # caret.
        scenario = "\n".join([
            "key-answer-delay 1500",
            SET_CLIENT.format(client=1),
            SET_STATE.format(text="abc", n=3),
            "await",
        ]) + "\n"
        with Host(scenario=scenario, env={"FERROWIND_KEY_BINDINGS": "linux"}) as host:
            host.wait_event("window_metrics")
            xdotool("windowactivate", "--sync", host.window())
            host.wait_event("reply", lambda r: r["seq"] == 2)
            xdotool("key", "BackSpace")
            host.wait_output("ferrowind: no answer to a key event within 1 s: still waiting\n")
            xdotool("key", "x")

            def texts():
                out = []
                for m in host.events("message"):
                    if m["channel"] == "flutter/textinput":
                        call = json.loads(m["text"])
                        if call["method"] == "TextInputClient.updateEditingState":
                            out.append(call["args"][1]["text"])
                return out
            host.wait_event("message", lambda r: "abx" in texts(), timeout=20)
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            # (A key the host edits for reports the state before its edit too.)
            self.assertEqual(texts(), ["ab", "abx"])
            self.assertEqual(host.stdout.count("still waiting"), 1, host.stdout)
            self.assertEqual(host.events("violation"), [])


class CustomDevice(unittest.TestCase):
    """The bundle's custom device entry, its commands run the way the tool runs them: each
    placeholder replaced, each list started as a command."""

    def setUp(self):
        with open(os.path.join(harness.BUNDLE, "custom-device.json")) as f:
            self.device = json.load(f)

    def test_fields_and_placeholders(self):
        d = self.device
        self.assertEqual(d["platform"], "linux-x64")
        self.assertTrue(d["enabled"])
        for field in ("id", "label", "sdkNameAndVersion"):
            self.assertIsInstance(d[field], str)
        for field in ("ping", "install", "uninstall", "runDebug", "screenshot"):
            self.assertIsInstance(d[field], list, field)
            self.assertTrue(all(isinstance(s, str) for s in d[field]), field)
        self.assertEqual(d["screenshot"], ["sh", "-c", "import -window root png:- | base64 -w0"])

        def placeholders(field):
            return set(re.findall(r"\$\{(\w+)\}", " ".join(d[field])))
        self.assertEqual(placeholders("install"), {"localPath", "appName"})
        self.assertEqual(placeholders("runDebug"), {"appName", "engineOptions"})
        self.assertEqual(placeholders("uninstall"), {"appName"})
        # The engine options arrive as one argument, which the host splits.
        self.assertIn("${engineOptions}", d["runDebug"])

    def test_commands_install_run_and_uninstall(self):
        home = tempfile.mkdtemp(prefix="ferrowind-e2e-home-")
        self.addCleanup(shutil.rmtree, home, True)
        assets = os.path.join(home, "app", "build", "flutter_assets")
        os.makedirs(assets)
        for name in ("kernel_blob.bin", "AssetManifest.bin"):
            with open(os.path.join(assets, name), "wb") as f:
                f.write(b"app")
        values = {"localPath": assets, "appName": "hello_app",
                  "engineOptions": "--vm-service-port=39556 --disable-service-auth-codes"}

        def command(field):
            return [re.sub(r"\$\{(\w+)\}", lambda m: values[m.group(1)], s)
                    for s in self.device[field]]
        env = dict(os.environ, HOME=home)
        subprocess.run(command("ping"), env=env, check=True, timeout=10)
        subprocess.run(command("install"), env=env, check=True, timeout=60)
        installed = os.path.join(home, ".cache", "ferrowind-devices", "hello_app")
        self.assertTrue(os.path.isfile(os.path.join(installed, "ferrowind")))
        with open(os.path.join(installed, "flutter_assets", "AssetManifest.bin"), "rb") as f:
            self.assertEqual(f.read(), b"app")

        # runDebug as the host's executable: the Host runs the device's command line.
        run = command("runDebug")
        with Host(scenario="print from the device\n", env={"HOME": home},
                  executable=run[0], args=run[1:]) as host:
            host.wait_output("The Dart VM service is listening on http://127.0.0.1:39556/\n")
            host.wait_output("flutter: from the device\n")
            self.assertEqual(host.wait_event("run")["argv"],
                             ["ferrowind", "--vm-service-port=39556",
                              "--disable-service-auth-codes"])
            self.assertEqual(host.wait_event("run")["assets_path"],
                             os.path.join(installed, "flutter_assets"))
            shot = subprocess.run(command("screenshot"), env=env, capture_output=True,
                                  check=True, timeout=30).stdout
            self.assertTrue(base64.b64decode(shot).startswith(b"\x89PNG"))
            host.close()
            self.assertEqual(host.wait(), 0, host.stderr)

        subprocess.run(command("uninstall"), env=env, check=True, timeout=10)
        self.assertFalse(os.path.exists(installed))


if __name__ == "__main__":
    unittest.main()
