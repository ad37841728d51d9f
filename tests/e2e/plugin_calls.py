"""Calling the application plugins of the real bundle the way an application does, and
watching the commands they start.

Method calls go through stand-in scenario steps (`send CHANNEL stdmethod:METHOD VALUE`);
their replies come back as standard-codec envelopes in the transcript, which
`reply_value` decodes. The commands the plugins start (open, xdg-open, osascript, zenity)
are the stand-ins in fake_commands/, put first on PATH by `FakeCommands.env`; each records
its arguments and answers as the test scripts it.
"""

import json
import os
import struct
import tempfile

FAKE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_commands")


def call(channel, method, value=None):
    """The scenario line that sends a standard-codec method call (numbered by the stand-in)."""
    line = "send %s stdmethod:%s" % (channel, method)
    if value is not None:
        line += " " + json.dumps(value)
    return line


class FakeCommands:
    """The stand-in commands of one host run: their answers, their PATH and their log."""

    def __init__(self, answers=None, on_path=True):
        self.dir = tempfile.mkdtemp(prefix="ferrowind-commands-")
        self.log = os.path.join(self.dir, "calls.jsonl")
        self.answers = os.path.join(self.dir, "answers.json")
        with open(self.answers, "w") as f:
            json.dump(answers or {}, f)
        # Without the stand-ins, PATH is an empty directory: no dialog command can be found.
        empty = os.path.join(self.dir, "empty")
        os.mkdir(empty)
        self.path = FAKE_DIR + os.pathsep + os.environ.get("PATH", "") if on_path else empty

    def env(self, **extra):
        env = {"PATH": self.path, "FERROWIND_FAKE_LOG": self.log,
               "FERROWIND_FAKE_ANSWERS": self.answers}
        env.update(extra)
        return env

    def calls(self, command=None, phase="start"):
        """The recorded calls, in the order they started (or ended)."""
        try:
            with open(self.log) as f:
                records = [json.loads(line) for line in f.read().splitlines()]
        except FileNotFoundError:
            return []
        return [r for r in records
                if r["phase"] == phase and (command is None or r["command"] == command)]


class _Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("envelope ends early")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def size(self):
        first = self.take(1)[0]
        if first < 254:
            return first
        if first == 254:
            return struct.unpack("<H", self.take(2))[0]
        return struct.unpack("<I", self.take(4))[0]

    def value(self):
        kind = self.take(1)[0]
        if kind == 0:
            return None
        if kind in (1, 2):
            return kind == 1
        if kind == 3:
            return struct.unpack("<i", self.take(4))[0]
        if kind == 4:
            return struct.unpack("<q", self.take(8))[0]
        if kind == 6:
            self.take(-self.pos % 8)
            return struct.unpack("<d", self.take(8))[0]
        if kind == 7:
            return self.take(self.size()).decode("utf-8")
        if kind == 12:
            return [self.value() for _ in range(self.size())]
        if kind == 13:
            return {self.value(): self.value() for _ in range(self.size())}
        raise ValueError("value kind %d is not read by these tests" % kind)


def reply_value(record):
    """A transcript reply as ("ok", value), ("error", code, message, details) or ("empty",)."""
    data = bytes.fromhex(record["hex"])
    if not data:
        return ("empty",)
    reader = _Reader(data)
    flag = reader.take(1)[0]
    if flag == 0:
        result = ("ok", reader.value())
    else:
        result = ("error", reader.value(), reader.value(), reader.value())
    if reader.pos != len(data):
        raise ValueError("envelope has %d bytes left over" % (len(data) - reader.pos))
    return result


def replies(host):
    """The decoded replies received so far, by scenario send number."""
    return {r["seq"]: reply_value(r) for r in host.events("reply")}


def wait_replies(host, count, timeout=60):
    """Waits until sends 1..count have their replies; returns all decoded replies. Each
    dialog call starts a stand-in command, which takes a while in a sanitizer build on a busy
    machine: hence the generous time-out."""
    host.wait_event("reply", lambda r: set(range(1, count + 1)) <= set(replies(host)),
                    timeout=timeout)
    return replies(host)


def method_call(record):
    """A standard-codec method call the host sent (a transcript message) as (method, args)."""
    reader = _Reader(bytes.fromhex(record["hex"]))
    call = (reader.value(), reader.value())
    if reader.pos != len(reader.data):
        raise ValueError("method call has %d bytes left over" % (len(reader.data) - reader.pos))
    return call


class Custom:
    """A generated-API ("Pigeon") custom value: its type byte, then the value."""

    def __init__(self, type_byte, value):
        self.type_byte = type_byte
        self.value = value


def _size(n):
    if n < 254:
        return bytes([n])
    if n <= 0xFFFF:
        return b"\xfe" + struct.pack("<H", n)
    return b"\xff" + struct.pack("<I", n)


def encode_value(value, out=None):
    """The standard-codec bytes of `value`, with Custom values as the generated code writes
    them, and every int as a 64-bit one, as the generated Dart code does. Floats are not
    needed by these tests."""
    out = bytearray() if out is None else out
    if isinstance(value, Custom):
        out.append(value.type_byte)
        encode_value(value.value, out)
    elif value is None:
        out.append(0)
    elif value is True or value is False:
        out.append(1 if value else 2)
    elif isinstance(value, int):
        out.append(4)
        out += struct.pack("<q", value)
    elif isinstance(value, (str, bytes)):
        # bytes: a text whose bytes are given as they are (maybe not UTF-8)
        data = value.encode("utf-8") if isinstance(value, str) else value
        out.append(7)
        out += _size(len(data)) + data
    elif isinstance(value, list):
        out.append(12)
        out += _size(len(value))
        for item in value:
            encode_value(item, out)
    else:
        raise ValueError("not encoded by these tests: %r" % (value,))
    return bytes(out)


def pigeon_send(channel, arguments):
    """The scenario line that sends a generated-API request: the argument list, by hand."""
    return "send %s hex:%s" % (channel, encode_value(arguments).hex())


def pigeon_replies(host):
    """The decoded generated-API replies (lists) received so far, by scenario send number."""
    out = {}
    for record in host.events("reply"):
        reader = _Reader(bytes.fromhex(record["hex"]))
        out[record["seq"]] = reader.value() if reader.data else None
    return out
