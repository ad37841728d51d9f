"""The preferences plugin through the real bundle: what the application gets back, and what
lies in the user's files, read with an independent LevelDB reader while no host runs."""

import json
import os
import subprocess
import tempfile
import time
import unittest

from harness import Host

CHANNEL = "plugins.flutter.io/shared_preferences"
STORE = os.path.join("quennory", "tolvarine", "shared_preferences.leveldb")
PLUGIN_FAILURE = "failed to initialize plugin *shared_preferences.SharedPreferencesPlugin: "
TRUE = "0001"  # success envelope of true

# Debian's python3-plyvel is importable only by the system's interpreter, which is not the
# one running the tests: the reader runs there, as a child process.
READER = "/usr/bin/python3"
_READER_SCRIPT = r"""
import json, sys, plyvel
request = json.load(sys.stdin)
db = plyvel.DB(request["path"], create_if_missing=bool(request["put"]))
try:
    for key, value in request["put"]:
        db.put(bytes.fromhex(key), bytes.fromhex(value), sync=True)
    json.dump([[key.hex(), value.hex()] for key, value in db], sys.stdout)
finally:
    db.close()
"""


def store_entries(path, put=()):
    """Every entry of the store at `path` as {key bytes: value hex}, after writing the
    (key bytes, value bytes) pairs of `put` (which creates the store when it is missing)."""
    request = {"path": path, "put": [[k.hex(), v.hex()] for k, v in put]}
    r = subprocess.run([READER, "-c", _READER_SCRIPT], input=json.dumps(request),
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError("LevelDB reader failed (is python3-plyvel installed?):\n" + r.stderr)
    return {bytes.fromhex(k): v for k, v in json.loads(r.stdout)}


def call(method, arguments=None):
    """A scenario step: the application calls `method` on the preferences channel."""
    step = "send %s stdmethod:%s" % (CHANNEL, method)
    return step if arguments is None else step + " " + json.dumps(arguments)


def scenario(*steps):
    return "\n".join(steps) + "\n"


def reply(host, seq, timeout=15):
    """The hex of the host's reply to scenario send `seq`."""
    return host.wait_event("reply", lambda r: r["seq"] == seq, timeout=timeout)["hex"]


def text_hex(text):
    data = text.encode()
    assert len(data) < 254
    return "07%02x%s" % (len(data), data.hex())


def map_reply(entries):
    """The success envelope of a map from text keys to values given as their bytes, pairs in
    key order (the host's map order of texts). No value may need alignment."""
    assert len(entries) < 254
    body = "".join(text_hex(k) + v for k, v in sorted(entries.items(), key=lambda kv: kv[0].encode()))
    return "000d%02x%s" % (len(entries), body)


def error_reply(message):
    return "01" + text_hex("error") + text_hex(message) + "00"


class Store(unittest.TestCase):

    def setUp(self):
        self._config = tempfile.TemporaryDirectory(prefix="ferrowind-prefs-")
        self.config = self._config.name
        self.store = os.path.join(self.config, STORE)
        self.env = {"XDG_CONFIG_HOME": self.config}

    def tearDown(self):
        self._config.cleanup()

    def run_host(self, *steps, sends):
        """Runs the host on this test's store until the replies to sends 1..`sends` are in,
        closes it and returns their hex."""
        with Host(scenario=scenario(*steps), env=self.env) as host:
            replies = [reply(host, seq) for seq in range(1, sends + 1)]
            host.close()
            self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
            self.assertEqual(host.events("violation"), [])
        return replies

    # setter, key, value (None: the call has no "value"), stored bytes
    STORED = [
        ("setBool", "flutter.bool", True, "01"),
        ("setInt", "flutter.int32", 42, "032a000000"),
        ("setInt", "flutter.int64", {"$int64": 42}, "042a00000000000000"),
        ("setDouble", "flutter.double", 0.5, "06" + "00" * 7 + "000000000000e03f"),
        ("setString", "flutter.text", "hi", "07026869"),
        ("setStringList", "flutter.list", ["a", "b"], "0c02070161070162"),
        ("setString", "flutter.absent", None, "00"),
        # The kind is the value's own, whatever the setter's name.
        ("setBool", "flutter.text by setBool", "hi", "07026869"),
        # Alignment counts from the stored value's first byte, not from the call's.
        ("setStringList", "flutter.nested float", [1.0], "0c0106" + "00" * 5 + "000000000000f03f"),
        ("setString", "flutter.\u043a\u043b\u044e\u0447", "hi", "07026869"),
    ]

    def test_first_run_stored_bytes_and_restart(self):
        steps = [call("getAll"), "await"]
        for setter, key, value, _ in self.STORED:
            steps.append(call(setter, {"key": key} if value is None else {"key": key, "value": value}))
        steps += ["await",
                  # a later setter replaces the value and its kind
                  call("setInt", {"key": "flutter.replaced", "value": 1}), "await",
                  call("setString", {"key": "flutter.replaced", "value": "x"}), "await",
                  call("getAll"), "await"]
        sends = len(self.STORED) + 4
        replies = self.run_host(*steps, sends=sends)
        self.assertEqual(replies[0], "000d00")  # a first run starts with an empty store
        self.assertEqual(replies[1:-1], [TRUE] * (sends - 2))
        everything = replies[-1]
        self.assertTrue(everything.startswith("000d%02x" % (len(self.STORED) + 1)), everything)

        want = {key.encode(): stored for _, key, _, stored in self.STORED}
        want[b"flutter.replaced"] = "070178"
        self.assertEqual(store_entries(self.store), want)

        # A restart reads back the same values, and the files still hold the same bytes.
        self.assertEqual(self.run_host(call("getAll"), "await", sends=1), [everything])
        self.assertEqual(store_entries(self.store), want)

    def test_remove_clear_commit(self):
        a, b = "flutter.a", "flutter.b"
        replies = self.run_host(
            call("setInt", {"key": a, "value": 1}), call("setString", {"key": b, "value": "x"}),
            "await", call("commit"), "await", call("getAll"), "await",
            call("remove", {"key": a}), call("remove", {"key": "flutter.never set"}), "await",
            call("getAll"), "await", call("clear"), "await", call("getAll"), "await", sends=9)
        self.assertEqual(replies, [
            TRUE, TRUE, TRUE,
            map_reply({a: "0301000000", b: "070178"}),  # commit changed nothing
            TRUE, TRUE,  # removing a key that is not there succeeds
            map_reply({b: "070178"}),
            TRUE,
            "000d00",
        ])
        self.assertEqual(store_entries(self.store), {})

    def test_fifty_setters_in_flight(self):
        keys = ["flutter.k%02d" % n for n in range(50)]
        replies = self.run_host(*[call("setInt", {"key": k, "value": n}) for n, k in enumerate(keys)],
                                "await", call("getAll"), "await", sends=51)
        self.assertEqual(replies[:50], [TRUE] * 50)
        self.assertEqual(replies[50], map_reply({k: "03%02x000000" % n for n, k in enumerate(keys)}))

    def test_sigkill_right_after_replies_loses_nothing(self):
        with Host(scenario=scenario(
                call("setInt", {"key": "flutter.gone", "value": 1}), "await",
                call("setInt", {"key": "flutter.kept", "value": 7}),
                call("setString", {"key": "flutter.text", "value": "hi"}),
                call("remove", {"key": "flutter.gone"}), "await", "sleep 60000"),
                env=self.env) as host:
            for seq in (2, 3, 4):
                self.assertEqual(reply(host, seq), TRUE)
            host.proc.kill()
            host.proc.wait(timeout=10)
        self.assertEqual(store_entries(self.store),
                         {b"flutter.kept": "0307000000", b"flutter.text": "07026869"})

    def test_second_host_on_the_same_store(self):
        first_steps = scenario(call("setInt", {"key": "flutter.a", "value": 1}), "await",
                               # time for the second host to start and fail
                               "sleep 6000",
                               call("setInt", {"key": "flutter.b", "value": 2}), "await",
                               call("getAll"), "await")
        with Host(scenario=first_steps, env=self.env) as first:
            self.assertEqual(reply(first, 1), TRUE)
            with Host(scenario="", env=self.env) as second:
                self.assertEqual(second.wait(), 1)
                second_ended_ns = time.monotonic_ns()
                failure = (PLUGIN_FAILURE + "failed to open leveldb for shared_preferences: "
                           "IO error: lock " + os.path.join(self.store, "LOCK") + ": ")
                self.assertIn(failure, second.stdout)
                self.assertTrue(second.stdout.endswith("\n"), second.stdout)
            everything = first.wait_event("reply", lambda r: r["seq"] == 3, timeout=20)
            self.assertLess(second_ended_ns, everything["t_ns"],
                            "the second host failed only after the first had finished")
            self.assertEqual(reply(first, 2), TRUE)
            self.assertEqual(everything["hex"], map_reply({"flutter.a": "0301000000",
                                                           "flutter.b": "0302000000"}))
            first.close()
            self.assertEqual(first.wait(), 0, first.stdout + first.stderr)

    def test_damaged_entry_fails_get_all_until_healed(self):
        damaged = ("failed to get value from db: failed to decode data to message: "
                   "invalid message value type")
        heals = [
            ("overwritten", call("setInt", {"key": "flutter.bad", "value": 3}),
             {"flutter.bad": "0303000000", "flutter.other": "0302000000"}),
            ("removed", call("remove", {"key": "flutter.bad"}), {"flutter.other": "0302000000"}),
        ]
        for name, heal, healed in heals:
            with self.subTest(name):
                os.makedirs(os.path.dirname(self.store), exist_ok=True)
                store_entries(self.store, put=[(b"flutter.bad", b"\x0e"),
                                               (b"flutter.good", bytes.fromhex("0301000000"))])
                with Host(scenario=scenario(
                        call("getAll"), "await",
                        call("setInt", {"key": "flutter.other", "value": 2}),
                        call("remove", {"key": "flutter.good"}), "await",
                        call("getAll"), "await", heal, "await", call("getAll"), "await"),
                        env=self.env) as host:
                    self.assertEqual([reply(host, seq) for seq in range(1, 7)], [
                        error_reply(damaged), TRUE, TRUE, error_reply(damaged), TRUE,
                        map_reply(healed)])
                    host.close()
                    self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
                self.assertEqual(host.stdout.count(
                    "ferrowind: handler for method 'getAll' on channel '%s' returned an error: %s\n"
                    % (CHANNEL, damaged)), 2, host.stdout)
                # The next case starts from a fresh store.
                subprocess.run(["rm", "-rf", self.store], check=True)


class ConfigDirectory(unittest.TestCase):
    """Where the store goes for the user's environment, and start-up without a usable one."""

    def test_home_config_when_xdg_config_home_is_unusable(self):
        for name, xdg in (("unset", None), ("relative", "relative/dir")):
            with self.subTest(name), tempfile.TemporaryDirectory() as home:
                env = {"HOME": home, "XDG_CONFIG_HOME": xdg}
                with Host(scenario=scenario(call("setInt", {"key": "k", "value": 1}), "await"),
                          env=env) as host:
                    self.assertEqual(reply(host, 1), TRUE)
                    host.close()
                    self.assertEqual(host.wait(), 0, host.stdout + host.stderr)
                store = os.path.join(home, ".config", STORE)
                self.assertEqual(store_entries(store), {b"k": "0301000000"})

    def test_no_usable_config_directory_stops_start_up(self):
        with Host(scenario="", env={"HOME": None, "XDG_CONFIG_HOME": None}) as host:
            self.assertEqual(host.wait(), 1)
            self.assertIn(PLUGIN_FAILURE + "failed to resolve user config dir: "
                          "neither $XDG_CONFIG_HOME nor $HOME are defined\n", host.stdout)


if __name__ == "__main__":
    unittest.main()
