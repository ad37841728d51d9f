"""A tiny IBus engine for the end-to-end tests: lower-case letters build a preedit, space
commits it (a few words turn into other scripts, the rest into upper case), BackSpace shortens
the preedit and Escape drops it. Outside a preedit, 'q' is consumed and sent back to the
application as a BackSpace (a forwarded key). Everything the daemon tells the engine is written as JSON
lines to the file named by FERROWIND_TEST_IME_LOG, so that a test can see where the candidate
window was asked to go.

Run with IBUS_ADDRESS naming the daemon; it registers itself, becomes the global engine and
writes {"event": "ready"}.
"""

import json
import os
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, GObject, IBus  # noqa: E402

ENGINE = "ferrowind-test"
WORDS = {"ni": "\u4f60", "hao": "\u597d", "ok": "\U0001F44D\U0001F3FD"}

_log = open(os.environ["FERROWIND_TEST_IME_LOG"], "a", buffering=1)


def log(**record):
    _log.write(json.dumps(record) + "\n")


class TestEngine(IBus.Engine):
    __gtype_name__ = "FerrowindTestEngine"

    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.preedit = ""

    def show(self):
        if self.preedit:
            text = IBus.Text.new_from_string(self.preedit)
            self.update_preedit_text(text, len(self.preedit), True)
        else:
            self.hide_preedit_text()

    def do_process_key_event(self, keyval, keycode, state):
        release = bool(state & IBus.ModifierType.RELEASE_MASK)
        log(event="key", keyval=keyval, keycode=keycode, state=state)
        if release:
            return False
        if keyval == ord("q") and not self.preedit:
            self.forward_key_event(IBus.KEY_BackSpace, 14, 0)
            self.forward_key_event(IBus.KEY_BackSpace, 14, IBus.ModifierType.RELEASE_MASK)
            return True
        if ord("a") <= keyval <= ord("z") and not state & IBus.ModifierType.CONTROL_MASK:
            self.preedit += chr(keyval)
            self.show()
            return True
        if not self.preedit:
            return False
        if keyval == IBus.KEY_space:
            word = WORDS.get(self.preedit, self.preedit.upper())
            self.preedit = ""
            self.commit_text(IBus.Text.new_from_string(word))
            self.hide_preedit_text()
            return True
        if keyval == IBus.KEY_BackSpace:
            self.preedit = self.preedit[:-1]
            self.show()
            return True
        if keyval == IBus.KEY_Escape:
            self.preedit = ""
            self.show()
            return True
        return True

    def do_focus_in(self):
        log(event="focus_in")

    def do_focus_out(self):
        log(event="focus_out")

    def do_reset(self):
        log(event="reset")
        self.preedit = ""

    def do_set_cursor_location(self, x, y, w, h):
        log(event="cursor_location", x=x, y=y, w=w, h=h)


def main():
    bus = IBus.Bus()
    if not bus.is_connected():
        log(event="no_daemon")
        return 1
    loop = GLib.MainLoop()
    bus.connect("disconnected", lambda _bus: loop.quit())
    factory = IBus.Factory.new(bus.get_connection())
    factory.add_engine(ENGINE, GObject.type_from_name("FerrowindTestEngine"))
    component = IBus.Component.new("org.ferrowind.TestEngine", "test engine", "1.0", "MIT",
                                   "ferrowind", "", "", "ferrowind-test")
    component.add_engine(IBus.EngineDesc.new(ENGINE, "Ferrowind test", "test engine", "en",
                                             "MIT", "ferrowind", "", "us"))
    bus.register_component(component)

    # Asynchronously: the daemon creates the engine through this process's factory before it
    # answers, so a synchronous call would wait for itself.
    def engine_set(bus, result):
        try:
            ok = bus.set_global_engine_async_finish(result)
        except GLib.Error as error:
            ok = False
            log(event="error", message=error.message)
        log(event="ready" if ok else "no_global_engine")
        if not ok:
            loop.quit()

    bus.set_global_engine_async(ENGINE, -1, None, engine_set)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
