"""The image picker and file picker plugins through the real bundle, with each dialog: the
macOS AppleScript dialogs (FERROWIND_FILE_DIALOG=osascript), the GTK file chooser through
zenity (FERROWIND_FILE_DIALOG=zenity; a Linux build's default without a portal) and the
desktop portal's file chooser (FERROWIND_FILE_DIALOG=portal; a Linux build's default when
one runs), a stand-in of the test's own on a private session bus. The stand-in commands
record the exact arguments and answer like a user who picks, cancels, or whose dialog gets
killed."""

import json
import os
import re
import shutil
import tempfile
import time
import unittest

from harness import Host
from plugin_calls import FakeCommands, call, wait_replies
from portal_bus import PrivateSessionBus

ZENITY = {"FERROWIND_FILE_DIALOG": "zenity"}

IMAGES = "plugins.flutter.io/image_picker"
FILES = "miguelruivo.flutter.plugins.filepicker"

IMAGE_SCRIPT = ('choose file of type {"PNG", "public.png", "JPEG", "jpg", "public.jpeg"} '
                'with prompt "Select an image"')
VIDEO_SCRIPT = ('choose file of type {"MOV","mov","MP4","mp4","AVI","avi","MKV","mkv"} '
                'with prompt "Select a video"')
CAMERA = "source camera is not yet supported by image_picker desktop plugin"
SIZES = "maxWidth and maxHeight are not yet supported by image_picker desktop plugin"
IMAGE_LOG = "ferrowind/plugins/image_picker: file dialog exited with code %d and output `%s`\n"
FILE_LOG = "ferrowind/plugins/file_picker: file dialog exited with code %d and output `%s`\n"

SINGLE_TYPES = {"any": '"public.item"', "audio": '"public.audio"', "image": '"public.image"',
                "video": '"public.movie"', "media": '"public.audiovisual-content"',
                "custom": '"pdf", "txt"'}
MULTI_TYPES = {
    "any": None,  # "*" leaves no type: every file may be chosen
    "audio": '"mp3", "wav", "midi", "ogg", "aac"',
    "image": '"jpg", "jpeg", "bmp", "gif", "png"',
    "video": '"webm", "mpeg", "mkv", "mp4", "avi", "mov", "flv"',
    "media": ('"webm", "mpeg", "mkv", "mp4", "avi", "mov", "flv", '
              '"jpg", "jpeg", "bmp", "gif", "png"'),
    "custom": '"pdf", "txt"',
}
EVIL = 'pdf"} with prompt "x"\ndo shell script "touch marker"'

PICKED = {"stdout": "alias Macintosh HD:Users:me:My Pictures:a.png\n"}
PICKED_TWO = {"stdout": "alias Macintosh HD:Users:me:a.pdf, alias Macintosh HD:Users:me:b.txt\n"}
CANCELLED = {"status": 1}
KILLED = {"signal": 9, "stdout": "half"}


def single_script(types):
    return 'choose file of type {%s} with prompt "Select a file"' % types


def multi_script(types):
    clause = " of type {%s}" % types if types is not None else ""
    return ("choose file %s with multiple selections allowed with prompt "
            '"Select one or more files"' % clause)


def file_args(kind, multiple, extensions=None):
    args = {"allowMultipleSelection": multiple}
    if extensions is not None:
        args["allowedExtensions"] = extensions
    return args


def applescript_literals(script):
    """The script with each string literal replaced by "$", and the literals' values."""
    skeleton, values, i = [], [], 0
    while i < len(script):
        if script[i] != '"':
            skeleton.append(script[i])
            i += 1
            continue
        value, i = [], i + 1
        while i < len(script) and script[i] != '"':
            if script[i] == "\\":
                i += 1
            value.append(script[i:i + 1])
            i += 1
        if i >= len(script):
            raise AssertionError("string literal not closed in %r" % script)
        i += 1
        skeleton.append("$")
        values.append("".join(value))
    return "".join(skeleton), values


class DialogRun(unittest.TestCase):
    """Runs the host over a table of calls, each awaited before the next, and checks every
    reply, the dialog command's arguments in order, and the log lines."""

    def run_table(self, rows, command, env=None, answers_key=None):
        # row: (channel, method, arguments, answer or None for no dialog, expected dialog
        # arguments, expected reply, expected log line or None)
        answers = [row[3] for row in rows if row[3] is not None]
        commands = FakeCommands({command: answers})
        lines = []
        for row in rows:
            lines += [call(row[0], row[1], row[2]), "await"]
        with Host(scenario="\n".join(lines) + "\n", env=commands.env(**(env or {}))) as host:
            got = wait_replies(host, len(rows))
            for n, row in enumerate(rows, start=1):
                self.assertEqual(got[n], row[5], row[:3])
            dialogs = [c["args"] for c in commands.calls(command)]
            expected = [row[4] for row in rows if row[3] is not None]
            self.assertEqual(len(dialogs), len(expected), dialogs)
            for seen, wanted in zip(dialogs, expected):
                if wanted is not None:  # None: the caller checks these arguments itself
                    self.assertEqual(seen, wanted)
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            logs = [line + "\n" for line in host.stdout.splitlines()
                    if "file dialog exited" in line]
            self.assertEqual(logs, [row[6] for row in rows if row[6] is not None])
            self.assertEqual(host.events("violation"), [])
            self.assertFalse(os.path.exists(os.path.join(host.tmp, "marker")))
            return dialogs


class Osascript(DialogRun):

    def test_image_picker(self):
        rows = [
            (IMAGES, "pickImage", {"source": 1}, PICKED, ["-e", IMAGE_SCRIPT],
             ("ok", "/Users/me/My Pictures/a.png"), None),
            (IMAGES, "pickImage", {"source": 1, "maxWidth": None}, PICKED, ["-e", IMAGE_SCRIPT],
             ("ok", "/Users/me/My Pictures/a.png"), None),
            (IMAGES, "pickImage", {"source": 1, "maxHeight": 100}, None, None,
             ("error", "error", SIZES, None), None),
            (IMAGES, "pickImage", {"source": 0}, None, None, ("error", "error", CAMERA, None), None),
            (IMAGES, "pickImage", {"source": 2}, None, None, ("ok", None), None),
            (IMAGES, "pickVideo", {"source": 1}, CANCELLED, ["-e", VIDEO_SCRIPT], ("ok", None),
             IMAGE_LOG % (1, "")),
            (IMAGES, "pickVideo", {"source": 1}, KILLED, ["-e", VIDEO_SCRIPT], ("ok", None),
             IMAGE_LOG % (-1, "half")),
            (IMAGES, "pickVideo", {"source": 0}, None, None, ("error", "error", CAMERA, None), None),
            (IMAGES, "retrieve", None, None, None,
             ("error", "error", "retrieve is not supported by desktop image_picker plugin", None),
             None),
        ]
        self.run_table(rows, "osascript", env={"FERROWIND_FILE_DIALOG": "osascript"})

    def test_file_picker(self):
        rows = []
        for kind, types in SINGLE_TYPES.items():
            extensions = ["pdf", "txt"] if kind == "custom" else None
            rows.append((FILES, kind, file_args(kind, False, extensions), PICKED,
                         ["-e", single_script(types)], ("ok", "/Users/me/My Pictures/a.png"), None))
        for kind, types in MULTI_TYPES.items():
            extensions = ["pdf", "txt"] if kind == "custom" else None
            rows.append((FILES, kind, file_args(kind, True, extensions), PICKED_TWO,
                         ["-e", multi_script(types)], ("ok", ["/Users/me/a.pdf", "/Users/me/b.txt"]),
                         None))
        rows += [
            (FILES, "image", file_args("image", False), CANCELLED,
             ["-e", single_script('"public.image"')], ("ok", ""), FILE_LOG % (1, "")),
            (FILES, "image", file_args("image", True), CANCELLED,
             ["-e", multi_script(MULTI_TYPES["image"])], ("ok", []), None),
            (FILES, "document", file_args("document", False), None, None,
             ("error", "error", "failed to get filter: unknown method", None), None),
            (FILES, "image", {"allowedExtensions": None}, None, None,
             ("error", "error", "invalid format for argument, not a bool", None), None),
            (FILES, "custom", file_args("custom", False, [EVIL]), PICKED, None,
             ("ok", "/Users/me/My Pictures/a.png"), None),
            (FILES, "custom", file_args("custom", True, ["pdf", EVIL]), PICKED_TWO, None,
             ("ok", ["/Users/me/a.pdf", "/Users/me/b.txt"]), None),
        ]
        dialogs = self.run_table(rows, "osascript", env={"FERROWIND_FILE_DIALOG": "osascript"})

        # The application's extension stays inside string literals, whatever it holds: the
        # script means what it says for ordinary extensions, and nothing more.
        flag, script = dialogs[-2]
        self.assertEqual(flag, "-e")
        self.assertEqual(applescript_literals(script),
                         ("choose file of type {$} with prompt $", [EVIL, "Select a file"]))
        flag, script = dialogs[-1]
        self.assertEqual(flag, "-e")
        skeleton, values = applescript_literals(script)
        self.assertRegex(skeleton, r"^choose file  of type \{\$(, \$)*\} with multiple "
                                   r"selections allowed with prompt \$$")
        self.assertEqual(" ".join(values[:-1]), 'pdf pdf"} with prompt "x"\ndo shell script '
                                                '"touch marker"')


class Zenity(DialogRun):
    """The default dialog of a Linux build."""

    def test_both_pickers(self):
        rows = [
            (IMAGES, "pickImage", {"source": 1}, {"stdout": "/home/me/a b.png\n"},
             ["--file-selection", "--title=Select an image",
              "--file-filter=Images | *.[pP][nN][gG] *.[jJ][pP][gG] *.[jJ][pP][eE][gG]"],
             ("ok", "/home/me/a b.png"), None),
            (IMAGES, "pickVideo", {"source": 1}, CANCELLED,
             ["--file-selection", "--title=Select a video",
              "--file-filter=Videos | *.[mM][oO][vV] *.[mM][pP]4 *.[aA][vV][iI] *.[mM][kK][vV]"],
             ("ok", None), IMAGE_LOG % (1, "")),
            (FILES, "any", file_args("any", False), {"stdout": "/tmp/x\n"},
             ["--file-selection", "--title=Select a file"], ("ok", "/tmp/x"), None),
            (FILES, "custom", file_args("custom", True, ["pdf", ".txt"]),
             {"stdout": "/home/me/a.pdf///home/me/b, c.txt\n"},
             ["--file-selection", "--title=Select one or more files", "--multiple",
              "--separator=//", "--file-filter=Files | *.[pP][dD][fF] *.[tT][xX][tT]"],
             ("ok", ["/home/me/a.pdf", "/home/me/b, c.txt"]), None),
            (FILES, "audio", file_args("audio", False), CANCELLED,
             ["--file-selection", "--title=Select a file",
              "--file-filter=Audio | *.[mM][pP]3 *.[wW][aA][vV] *.[mM][iI][dD][iI] *.[oO][gG][gG] "
              "*.[aA][aA][cC]"],
             ("ok", ""), FILE_LOG % (1, "")),
            (FILES, "image", file_args("image", True), CANCELLED,
             ["--file-selection", "--title=Select one or more files", "--multiple",
              "--separator=//",
              "--file-filter=Images | *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[bB][mM][pP] "
              "*.[gG][iI][fF] *.[pP][nN][gG]"],
             ("ok", []), None),
            (FILES, "custom", file_args("custom", False, ["pdf *"]), None, None,
             ("error", "error", 'failed to open dialog picker: unsupported extension "pdf *"', None),
             None),
        ]
        self.run_table(rows, "zenity", env=ZENITY)


class Portal(unittest.TestCase):
    """The desktop portal's file chooser, chosen by FERROWIND_FILE_DIALOG=portal and, with the
    variable unset, because a portal with a file chooser runs."""

    def test_both_pickers(self):
        # (environment, channel, method, arguments, the portal's answer, the title and
        # options it gets, the reply)
        images = ["Images", [[0, "*.png"], [0, "*.jpg"], [0, "*.jpeg"]]]
        rows = [
            ({"FERROWIND_FILE_DIALOG": "portal"}, IMAGES, "pickImage", {"source": 1},
             {"response": 0, "uris": ["file:///home/me/a%20b.png"]},
             ("Select an image", {"multiple": False, "filters": [images],
                                  "current_filter": images}),
             ("ok", "/home/me/a b.png")),
            ({"FERROWIND_FILE_DIALOG": None}, FILES, "any", file_args("any", True),
             {"response": 0, "uris": ["file:///tmp/x", "file:///tmp/y"]},
             ("Select one or more files", {"multiple": True}), ("ok", ["/tmp/x", "/tmp/y"])),
            ({"FERROWIND_FILE_DIALOG": None}, FILES, "custom",
             file_args("custom", False, ["pdf"]), {"response": 1},
             ("Select a file", {"multiple": False,
                                "filters": [["Files", [[0, "*.pdf"]]]],
                                "current_filter": ["Files", [[0, "*.pdf"]]]}),
             ("ok", "")),
        ]
        for env, channel, method, args, answer, (title, options), reply in rows:
            with self.subTest(method=method):
                tmp = tempfile.mkdtemp(prefix="ferrowind-portal-")
                self.addCleanup(shutil.rmtree, tmp, True)
                log, answers = os.path.join(tmp, "calls.jsonl"), os.path.join(tmp, "answers.json")
                with open(answers, "w") as f:
                    f.write(json.dumps([answer]))
                bus = PrivateSessionBus(env={"FAKE_PORTAL_FILE_CHOOSER_VERSION": "4",
                                             "FAKE_PORTAL_LOG": log,
                                             "FAKE_PORTAL_ANSWERS": answers})
                self.addCleanup(bus.close)
                commands = FakeCommands()
                with Host(scenario=call(channel, method, args) + "\n",
                          env=commands.env(DBUS_SESSION_BUS_ADDRESS=bus.address, **env)) as host:
                    self.assertEqual(wait_replies(host, 1)[1], reply)
                    host.close()
                    self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
                with open(log) as f:
                    made = [json.loads(line) for line in f]
                self.assertEqual([(m["method"], m["args"]) for m in made],
                                 [("OpenFile", ["", title])])
                got = made[0]["options"]
                del got["handle_token"]
                self.assertEqual(got, dict({"accept_label": "_Open", "modal": True}, **options))
                self.assertEqual(commands.calls(), [])


class NoDialogCommand(DialogRun):
    """Without the commands on PATH (or with a bad choice of dialog) every call gets a clear
    error and the host goes on."""

    def test_errors_reach_the_application(self):
        zenity = 'command "zenity" not found on PATH'
        osascript = 'command "osascript" not found on PATH'
        bogus = 'FERROWIND_FILE_DIALOG must be osascript, zenity or portal, not "bogus"'
        cases = [
            (ZENITY, [
                (IMAGES, "pickImage", {"source": 1}, "failed to pick an image: " + zenity),
                (FILES, "any", file_args("any", False), "failed to open dialog picker: " + zenity),
                (FILES, "any", file_args("any", True), "failed to open dialog picker: " + zenity),
                ("plugins.flutter.io/url_launcher", "launch",
                 {"url": "https://a.example/", "useWebView": False},
                 'command "xdg-open" not found on PATH'),
            ]),
            ({"FERROWIND_FILE_DIALOG": "osascript"}, [
                (IMAGES, "pickVideo", {"source": 1}, "failed to pick a video: " + osascript),
                (FILES, "any", file_args("any", False), "failed to open dialog picker: " + osascript),
            ]),
            ({"FERROWIND_FILE_DIALOG": "bogus"}, [
                (IMAGES, "pickImage", {"source": 1}, "failed to pick an image: " + bogus),
            ]),
        ]
        for env, calls in cases:
            with self.subTest(env=env):
                rows = [(channel, method, args, None, None, ("error", "error", message, None), None)
                        for channel, method, args, message in calls]
                commands = FakeCommands(on_path=False)
                lines = []
                for row in rows:
                    lines += [call(row[0], row[1], row[2]), "await"]
                with Host(scenario="\n".join(lines) + "\n",
                          env=commands.env(**env)) as host:
                    got = wait_replies(host, len(rows))
                    self.assertEqual([got[n] for n in range(1, len(rows) + 1)],
                                     [row[5] for row in rows])
                    host.close()
                    self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
                    self.assertEqual(host.events("violation"), [])


def running(pid):
    """Whether process `pid` still runs (a zombie does not)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except FileNotFoundError:
        return False


class DialogsEndWithTheHost(unittest.TestCase):
    """Closing the window while a file chooser is open closes the chooser too (a dialog must
    not outlive the window); a browser that the URL launcher started goes on."""

    def test_close_with_a_dialog_and_a_browser_open(self):
        gate = tempfile.mkdtemp(prefix="ferrowind-e2e-gate-")
        self.addCleanup(shutil.rmtree, gate, True)
        never, browser_done = os.path.join(gate, "never"), os.path.join(gate, "browser-done")
        commands = FakeCommands({"zenity": [{"wait_for": never}],
                                 "xdg-open": [{"wait_for": browser_done}]})
        scenario = "\n".join([
            call(IMAGES, "pickImage", {"source": 1}),
            call("plugins.flutter.io/url_launcher", "launch",
                 {"url": "https://a.example/", "useWebView": False}),
        ]) + "\n"
        with Host(scenario=scenario, env=commands.env(**ZENITY)) as host:
            host.wait_event("reply", lambda r: r["seq"] == 2, timeout=60)
            started = {}
            for _ in range(600):
                started = {c["command"]: c["pid"] for c in commands.calls()}
                if len(started) == 2:
                    break
                time.sleep(0.05)
            self.assertEqual(sorted(started), ["xdg-open", "zenity"])
            self.addCleanup(lambda: open(browser_done, "w").close())

            host.close()
            self.assertEqual(host.wait(timeout=30), 0, host.stdout + host.stderr)
            self.assertIn("ferrowind: closing application\n", host.stdout)
            # The host reaped its dialog before it ended: no process, not even a zombie.
            self.assertFalse(os.path.exists("/proc/%d" % started["zenity"]))
            self.assertEqual(commands.calls("zenity", phase="end"), [])
            # The call still open got the host's one empty answer before the engine shut
            # down; the dialog's own answer came too late and was dropped.
            self.assertEqual([r["hex"] for r in host.events("reply") if r["seq"] == 1], [""])
            self.assertEqual(host.events("violation"), [])

            self.assertTrue(running(started["xdg-open"]))
            open(browser_done, "w").close()
            for _ in range(600):
                if commands.calls("xdg-open", phase="end"):
                    break
                time.sleep(0.05)
            self.assertEqual(len(commands.calls("xdg-open", phase="end")), 1)


if __name__ == "__main__":
    unittest.main()
